/*
 * Maps a pointer position to a value and the value to anchors. Code and pointer input both end in
 * Set, which clamps, drops unchanged values and moves the visuals; SetValue then notifies
 * listeners if Set reports a change.
 */
#include "platform/scene/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Node.h"

namespace Zarvek::Platform {

void Slider::SetValue(float value) {
    if (Set(value)) {
        _onValueChanged.Invoke(_value);
    }
}

void Slider::SetValueWithoutNotify(float value) {
    Set(value);
}

bool Slider::Set(float value) {
    // NaN is caught first because clamp would let it through, and it never equals itself, so each
    // call would count as a change.
    value = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    if (value == _value) {
        return false;
    }
    _value = value;
    UpdateVisuals();
    return true;
}

void Slider::SetFillRect(Node* fill) {
    _fill = Handle<Node>(fill);
    UpdateVisuals();
}

void Slider::SetHandleRect(Node* handle) {
    _handle = Handle<Node>(handle);
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    if (Node* fill = _fill.Get()) {
        // Only the x anchors are driven; the y anchors keep what the layout gave them.
        fill->SetAnchorMin({0.0f, fill->AnchorMin().y});
        fill->SetAnchorMax({_value, fill->AnchorMax().y});
    }
    if (Node* handle = _handle.Get()) {
        handle->SetAnchorMin({_value, handle->AnchorMin().y});
        handle->SetAnchorMax({_value, handle->AnchorMax().y});
    }
}

void Slider::SetFromPointer(const PointerEvent& event) {
    Node* area = nullptr;
    if (Node* handle = _handle.Get()) {
        area = handle->Parent();
    } else if (Node* fill = _fill.Get()) {
        area = fill->Parent();
    }
    if (!area) {
        return;
    }
    Transform2D toLocal;
    // A transform that cannot be inverted, such as one scaled to zero, leaves the value as it is.
    if (!area->CanvasTransform().Invert(toLocal)) {
        return;
    }
    const Rect rect = area->GetRect();
    if (rect.width <= 0.0f) {
        return;
    }
    const Vector2 local = toLocal.Apply(event.position);
    // With rect.x at -100 and width 200, a local x of 50 gives 0.75; positions beyond the ends are
    // clamped by Set.
    SetValue((local.x - rect.x) / rect.width);
}

void Slider::OnPointerDown(const PointerEvent& event) {
    Selectable::OnPointerDown(event);
    if (IsActiveAndEnabled() && IsInteractable()) {
        SetFromPointer(event);
    }
}

void Slider::OnDrag(const PointerEvent& event) {
    if (IsActiveAndEnabled() && IsInteractable()) {
        SetFromPointer(event);
    }
}

} // namespace Zarvek::Platform
