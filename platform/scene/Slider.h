#pragma once

#include "platform/scene/CallbackList.h"
#include "platform/scene/Handle.h"
#include "platform/scene/IDragHandler.h"
#include "platform/scene/Selectable.h"

namespace Zarvek::Platform {

class Node;

// A value from 0 to 1, left to right. The fill rectangle's right anchor and the handle's
// x anchors follow the value; pressing or dragging anywhere on the slider sets the value
// from the pointer's x across the handle's parent area (the fill's parent when there is no
// handle). Value-changed listeners run on every change, also one made by code, and not
// when the value stays the same. The settings screen's volume rows use it.
class Slider : public Selectable, public IDragHandler {
public:
    explicit Slider(Node& node) : Selectable(node) {}

    float Value() const { return _value; }
    // Clamped into 0..1 (a value that is not a number counts as 0).
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    CallbackList<float>& OnValueChanged() { return _onValueChanged; }

    Node* FillRect() const { return _fill.Get(); }
    void SetFillRect(Node* fill);
    Node* HandleRect() const { return _handle.Get(); }
    void SetHandleRect(Node* handle);

    void OnPointerDown(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;

private:
    bool Set(float value);
    void UpdateVisuals();
    void SetFromPointer(const PointerEvent& event);

    float _value = 0.0f;
    Handle<Node> _fill;
    Handle<Node> _handle;
    CallbackList<float> _onValueChanged;
};

} // namespace Zarvek::Platform
