/*
 * Hands the text to the page as a C string, so an embedded null ends it.
 */
#include "platform/system/SystemClipboard.h"

namespace Zarvek::Platform {

extern "C" int zarvek_clipboard_write(const char* text);

bool SystemClipboard::SetText(const std::string& text) {
    return zarvek_clipboard_write(text.c_str()) != 0;
}

} // namespace Zarvek::Platform
