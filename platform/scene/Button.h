#pragma once

#include "platform/scene/CallbackList.h"
#include "platform/scene/IPointerClickHandler.h"
#include "platform/scene/Selectable.h"

namespace Zarvek::Platform {

// A control that runs its click listeners, in the order they were added, when a pointer
// that went down on it is released over it while it is interactable. Every text button,
// board cell, option plate and theme row of the game is one.
class Button : public Selectable, public IPointerClickHandler {
public:
    explicit Button(Node& node) : Selectable(node) {}

    CallbackList<>& OnClick() { return _onClick; }
    // Runs the click listeners as a click would, for a key that stands for this button;
    // nothing happens while the button is inactive or not interactable. True when it ran.
    bool Press();

    void OnPointerClick(const PointerEvent& event) override;

private:
    CallbackList<> _onClick;
};

} // namespace Zarvek::Platform
