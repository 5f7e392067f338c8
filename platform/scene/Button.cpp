/*
 * Sends pointer clicks through Press, so they obey the same checks as a direct call.
 */
#include "platform/scene/Button.h"

namespace Zarvek::Platform {

void Button::OnPointerClick(const PointerEvent&) {
    Press();
}

bool Button::Press() {
    if (!IsActiveAndEnabled() || !IsInteractable()) {
        return false;
    }
    _onClick.Invoke();
    return true;
}

} // namespace Zarvek::Platform
