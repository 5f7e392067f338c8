/*
 * Delegates to a temporary SdlClipboard on each call, keeping no state between calls.
 */
#include "platform/system/SystemClipboard.h"

#include "platform/sdl/SdlClipboard.h"

namespace Zarvek::Platform {

bool SystemClipboard::SetText(const std::string& text) {
    return SdlClipboard{}.SetText(text);
}

} // namespace Zarvek::Platform
