/*
 * Derives a control's visual state from its flags and fades a graphic's tint to match. The pointer
 * handlers only set flags; UpdateTint compares CurrentState with _shownState each frame and starts
 * a fade when they differ. SnapTint is the shortcut that jumps to the final colour and ends any
 * fade.
 */
#include "platform/scene/Selectable.h"

#include <algorithm>

#include "platform/scene/Graphic.h"
#include "platform/scene/GroupFader.h"
#include "platform/scene/Node.h"

namespace Zarvek::Platform {

bool Selectable::IsInteractable() const {
    if (!_interactable) {
        return false;
    }
    // The walk starts at the control's own node, so a fader placed there counts too; disabled
    // faders are ignored.
    for (const Node* node = &GetNode(); node; node = node->Parent()) {
        for (std::size_t i = 0; i < node->ComponentCount(); ++i) {
            const Component& component = node->ComponentAt(i);
            if (component._fader && component.IsActiveAndEnabled() && !component._fader->Interactable()) {
                return false;
            }
        }
    }
    return true;
}

// The order of the tests is the priority. A control held with the pointer dragged off it is not
// Pressed but Selected or Normal, and a selected one does not show hovering.
Selectable::State Selectable::CurrentState() const {
    if (!IsInteractable()) {
        return State::Disabled;
    }
    if (_pointerDown && _pointerInside) {
        return State::Pressed;
    }
    if (_selected) {
        return State::Selected;
    }
    return _pointerInside ? State::Highlighted : State::Normal;
}

Color Selectable::TintFor(State state) const {
    if (_transition == Transition::None) {
        return Color::White();
    }
    switch (state) {
    case State::Highlighted:
        return _colors.highlighted;
    case State::Pressed:
        return _colors.pressed;
    case State::Selected:
        return _colors.selected;
    case State::Disabled:
        return _colors.disabled;
    default:
        return _colors.normal;
    }
}

// _tint is recorded even without a target, so a later fade starts from the right colour.
void Selectable::ApplyTint(Color tint) {
    _tint = tint;
    if (Graphic* target = _target.Get()) {
        target->SetStateTint(tint);
    }
}

void Selectable::SnapTint() {
    _shownState = CurrentState();
    _tintFading = false;
    ApplyTint(TintFor(_shownState));
}

void Selectable::SetTransition(Transition transition) {
    if (_transition != transition) {
        _transition = transition;
        SnapTint();
    }
}

void Selectable::SetColors(const ColorTints& colors) {
    if (_colors == colors) {
        return;
    }
    _colors = colors;
    _tintFrom = _tint;
    _tintTo = TintFor(_shownState);
    _tintElapsed = 0.0f;
    _tintFading = true;
    // SnapTint cancels the fade just prepared when there is no duration to spread it over or the
    // control is inactive.
    if (_colors.fadeDuration <= 0.0f || !IsActiveAndEnabled()) {
        SnapTint();
    }
}

void Selectable::SetTargetGraphic(Graphic* graphic) {
    if (Graphic* old = _target.Get(); old && old != graphic) {
        old->SetStateTint(Color::White());
    }
    _target = Handle<Graphic>(graphic);
    SnapTint();
}

void Selectable::UpdateTint(float unscaledDelta) {
    const State state = CurrentState();
    if (state != _shownState) {
        _shownState = state;
        // Starting from the tint on show avoids a jump when the state changes in mid-fade.
        _tintFrom = _tint;
        _tintTo = TintFor(state);
        _tintElapsed = 0.0f;
        _tintFading = true;
    }
    if (!_tintFading) {
        return;
    }
    if (_colors.fadeDuration <= 0.0f) {
        _tintFading = false;
        ApplyTint(_tintTo);
        return;
    }
    _tintElapsed += unscaledDelta;
    // With a duration of 0.1 and steps of 0.04, t runs 0.4, 0.8, then 1.2 clamped to 1, which ends
    // the fade.
    const float t = std::clamp(_tintElapsed / _colors.fadeDuration, 0.0f, 1.0f);
    ApplyTint(Color::Lerp(_tintFrom, _tintTo, t));
    _tintFading = t < 1.0f;
}

void Selectable::OnPointerDown(const PointerEvent&) {
    if (IsInteractable()) {
        _pointerDown = true;
    }
}

void Selectable::OnPointerUp(const PointerEvent&) {
    _pointerDown = false;
}

void Selectable::OnPointerEnter(const PointerEvent&) {
    _pointerInside = true;
}

void Selectable::OnPointerExit(const PointerEvent&) {
    _pointerInside = false;
}

void Selectable::OnEnable() {
    SnapTint();
}

void Selectable::OnDisable() {
    _pointerDown = false;
    _pointerInside = false;
    _tintFading = false;
    _shownState = State::Normal;
    // Uses Normal directly because _selected is not cleared here, so CurrentState could still give
    // Selected or Disabled.
    ApplyTint(TintFor(State::Normal));
}

} // namespace Zarvek::Platform
