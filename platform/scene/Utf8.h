#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Zarvek::Platform::Utf8 {

// Character counting for text fields: a character is a code point, found by its lead byte.
// Stray continuation bytes of broken input are counted with the character before them,
// so nothing here can split or read past a string.

inline bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

inline std::size_t CountCodePoints(std::string_view text) {
    std::size_t count = 0;
    for (char c : text) {
        count += IsContinuation(c) ? 0 : 1;
    }
    return count;
}

// Byte length of the first `count` characters.
inline std::size_t PrefixBytes(std::string_view text, std::size_t count) {
    std::size_t i = 0;
    std::size_t seen = 0;
    while (i < text.size()) {
        if (!IsContinuation(text[i])) {
            if (seen == count) {
                break;
            }
            ++seen;
        }
        ++i;
    }
    return i;
}

// Removes the last character (all of its bytes); does nothing to an empty string.
inline void RemoveLastCodePoint(std::string& text) {
    while (!text.empty() && IsContinuation(text.back())) {
        text.pop_back();
    }
    if (!text.empty()) {
        text.pop_back();
    }
}

} // namespace Zarvek::Platform::Utf8
