#include "platform/scene/Button.h"

namespace Zarvek::Platform {

void Button::OnPointerClick(const PointerEvent&) {
    if (IsActiveAndEnabled() && IsInteractable()) {
        _onClick.Invoke();
    }
}

} // namespace Zarvek::Platform
