/*
 * Forwards a resize notification to onChange, skipping an empty callback.
 */
#include "client/ui/RectResizeRelay.h"

namespace Zarvek::Client::UI {

void RectResizeRelay::OnRectResized() {
    if (onChange) {
        onChange();
    }
}

} // namespace Zarvek::Client::UI
