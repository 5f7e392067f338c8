#pragma once

// The one place where the toolchains the game is built with differ: the desktop's g++ with
// libstdc++, and the browser build's clang with an older libc++ that has coroutines only under
// std::experimental and no floating-point std::to_chars or std::from_chars. Everything else in
// the tree uses the names below and stays free of toolchain tests.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <version>

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
#endif

#if defined(__cpp_lib_to_chars)
#include <charconv>
#endif

namespace Zarvek::Platform::Toolchain {

#if __has_include(<coroutine>)
template <class Promise = void> using CoroutineHandle = std::coroutine_handle<Promise>;
using SuspendAlways = std::suspend_always;
#else
template <class Promise = void> using CoroutineHandle = std::experimental::coroutine_handle<Promise>;
using SuspendAlways = std::experimental::suspend_always;
#endif

// The shortest decimal text that reads back as exactly value, found by trying one significant
// digit after another (nine always read back exactly). value must be finite. Slower than
// to_chars but built from C's formatting alone; the browser build has nothing better.
inline std::string ShortestTextBySearch(float value) {
    char text[32];
    for (int digits = 1; digits < 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value) {
            return text;
        }
    }
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

// The shortest decimal text that reads back as exactly value (0.7f gives "0.7", not
// "0.699999988"); value must be finite.
inline std::string ShortestText(float value) {
#if defined(__cpp_lib_to_chars)
    char text[32];
    const auto written = std::to_chars(std::begin(text), std::end(text), value);
    return std::string(text, written.ptr);
#else
    return ShortestTextBySearch(value);
#endif
}

// A decimal number text as a double (the C locale's notation, as ShortestText writes it).
inline double ParseDouble(const std::string& text) {
    return std::strtod(text.c_str(), nullptr);
}

} // namespace Zarvek::Platform::Toolchain
