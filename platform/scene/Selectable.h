#pragma once

#include "platform/scene/ColorTints.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/scene/IPointerDownHandler.h"
#include "platform/scene/IPointerEnterHandler.h"
#include "platform/scene/IPointerExitHandler.h"
#include "platform/scene/IPointerUpHandler.h"

namespace Zarvek::Platform {

class Graphic;

// What buttons, sliders and input fields share: the interactable switch (also off when a
// group fader above says so), the visual state (normal, highlighted while hovered, pressed
// while held over it, selected as the last clicked control, disabled) and the colour-tint
// transition that cross-fades the target graphic's tint to that state's colour over the
// fade time in unscaled seconds. The event system keeps the state up to date each frame.
class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    enum class Transition { None, ColorTint };
    enum class State { Normal, Highlighted, Pressed, Selected, Disabled };

    bool Interactable() const { return _interactable; }
    void SetInteractable(bool interactable) { _interactable = interactable; }
    // The own switch and every group fader above.
    bool IsInteractable() const;

    Transition GetTransition() const { return _transition; }
    void SetTransition(Transition transition);
    const ColorTints& Colors() const { return _colors; }
    void SetColors(const ColorTints& colors);
    Graphic* TargetGraphic() const { return _target.Get(); }
    void SetTargetGraphic(Graphic* graphic);

    State CurrentState() const;
    bool IsSelected() const { return _selected; }
    bool IsPointerInside() const { return _pointerInside; }
    bool IsPointerDown() const { return _pointerDown; }

    // Advances the tint towards the current state's colour (called once per frame).
    void UpdateTint(float unscaledDelta);

    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;
    void OnPointerEnter(const PointerEvent& event) override;
    void OnPointerExit(const PointerEvent& event) override;

protected:
    explicit Selectable(Node& node) : Component(node) {}

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class EventSystem;

    Color TintFor(State state) const;
    void ApplyTint(Color tint);
    void SnapTint();

    bool _interactable = true;
    Transition _transition = Transition::ColorTint;
    ColorTints _colors;
    Handle<Graphic> _target;

    bool _selected = false;
    bool _pointerInside = false;
    bool _pointerDown = false;

    State _shownState = State::Normal;
    Color _tint = Color::White();
    Color _tintFrom = Color::White();
    Color _tintTo = Color::White();
    float _tintElapsed = 0.0f;
    bool _tintFading = false;
};

} // namespace Zarvek::Platform
