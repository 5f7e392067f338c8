/*
 * Upper-cases UTF-8 text one code point at a time: each character is decoded, mapped, encoded
 * again and appended to the result.
 */
#include "client/ui/TextCase.h"

#include <utf8proc.h>

namespace Zarvek::Client::UI {

std::string TextCase::Upper(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    const auto size = static_cast<utf8proc_ssize_t>(text.size());
    utf8proc_ssize_t i = 0;
    while (i < size) {
        utf8proc_int32_t codepoint = 0;
        const utf8proc_ssize_t length = utf8proc_iterate(bytes + i, size - i, &codepoint);
        if (length <= 0) {
            // A broken sequence: keep the byte, so nothing the player typed disappears.
            out.push_back(text[static_cast<std::size_t>(i)]);
            ++i;
            continue;
        }
        utf8proc_uint8_t encoded[4];
        const utf8proc_ssize_t written = utf8proc_encode_char(utf8proc_toupper(codepoint), encoded);
        out.append(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(written));
        i += length;
    }
    return out;
}

} // namespace Zarvek::Client::UI
