#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/InputEvent.h"
#include "platform/base/Vector2.h"
#include "platform/scene/CallbackList.h"
#include "platform/scene/Handle.h"
#include "platform/scene/PointerEvent.h"
#include "platform/scene/Transform2D.h"

namespace Zarvek::Platform {

class Graphic;
class InputField;
class Node;
class Scene;
class Selectable;

// Turns the window's input events into pointer notifications on the scene's nodes, and
// keeps what input means between events: the pointers (mouse and every touch) and what
// each is over and pressed on, the selected control, the focused text field, and this
// frame's polling facts (a key or the primary button went down, touches on the screen).
//
// Hit testing finds the topmost drawn graphic with hit testing on, inside its clipping
// ancestors, skipping subtrees under a group fader that does not block input. Each
// notification goes to the nearest node up from the hit graphic that handles it; a click
// fires when the pointer is released over the node that got the down, so a press that
// ends elsewhere gives down, exit and up but no click.
class EventSystem {
public:
    explicit EventSystem(Scene& scene);
    ~EventSystem();
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    // Starts a frame: clears the "went down this frame" facts.
    void BeginFrame();
    // Dispatches one event; handlers run before this returns.
    void Process(const InputEvent& event);
    // Moves every active control's tint towards its state (once per frame). First the
    // mouse's hover is checked again where the mouse rests: a layout change or a screen
    // switch may have moved the hovered control away from under a pointer that stays still.
    void Update(float unscaledDelta);

    // The graphic a pointer at this canvas point would hit, or null.
    Graphic* HitTest(Vector2 canvasPoint) const;
    Vector2 WindowToCanvas(Vector2 windowPixels) const;

    // The last clicked control stays selected until another is pressed or this is cleared.
    Selectable* Selected() const { return _selected.Get(); }
    void SetSelected(Selectable* selectable);
    void ClearSelection() { SetSelected(nullptr); }

    InputField* FocusedField() const { return _focused.Get(); }
    // Used by fields as they begin and end editing.
    void SetFocusedField(InputField* field);

    // Keys that command the screen in front rather than type into a field: Back always
    // (a field being edited stops editing first), Submit (Enter) only while no field is
    // focused, since a focused field takes its Enter itself.
    CallbackList<InputEvent::Kind>& OnKeyCommand() { return _onKeyCommand; }

    // Polling: facts about the current frame's input.
    bool AnyKeyDown() const { return _keyDownThisFrame; }
    bool PrimaryButtonDown() const { return _primaryDownThisFrame; }
    int TouchCount() const;

private:
    struct PointerState {
        std::int64_t id = 0;
        bool pressed = false;
        Vector2 position;
        // Where it is in window pixels, which a resize does not move.
        Vector2 windowPosition;
        Vector2 pressPosition;
        Handle<Node> hovered;
        Handle<Node> upTarget;
        Handle<Node> clickTarget;
        Handle<Node> dragTarget;
    };

    PointerState* FindPointer(std::int64_t id);
    PointerState& AddPointer(std::int64_t id);
    void RemovePointer(std::int64_t id);
    Node* HitNode(Vector2 canvasPoint) const;
    Graphic* HitRecursive(Node& node, const Transform2D& parentToCanvas, Vector2 parentSize,
                          Vector2 parentPivot, Vector2 point) const;
    PointerEvent MakeEvent(const PointerState& state, Vector2 delta) const;
    void UpdateHover(PointerState& state, Node* hit, Vector2 delta);
    void RefreshMouseHover();

    void PointerDown(const InputEvent& event);
    void PointerMove(const InputEvent& event);
    void PointerUp(const InputEvent& event);

    Scene& _scene;
    std::vector<PointerState> _pointers;
    Handle<Selectable> _selected;
    Handle<InputField> _focused;
    CallbackList<InputEvent::Kind> _onKeyCommand;
    bool _keyDownThisFrame = false;
    bool _primaryDownThisFrame = false;
};

} // namespace Zarvek::Platform
