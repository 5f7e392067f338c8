#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/base/Toolchain.h"

namespace Zarvek::Platform {
namespace {

// Significant digits of a decimal text such as "-1.25e-07" or "0.0070": the mantissa's digits
// from the first non-zero one to the last non-zero one.
int SignificantDigits(const std::string& text) {
    std::string mantissa = text.substr(0, text.find_first_of("eE"));
    std::string digits;
    for (char c : mantissa) {
        if (c >= '0' && c <= '9') {
            digits += c;
        }
    }
    const auto first = digits.find_first_not_of('0');
    if (first == std::string::npos) {
        return 1;
    }
    const auto last = digits.find_last_not_of('0');
    return static_cast<int>(last - first + 1);
}

// The search that stands in for floating-point to_chars where the library lacks it: it must
// read back exactly and be as short as the library's shortest form, for the values settings
// hold (volumes, sizes) and for the edges of the float range.
TEST(ToolchainShortestText, ReadsBackExactlyWithAsFewDigitsAsToChars) {
    const float cases[] = {0.0f,
                           -0.0f,
                           0.7f,
                           0.1f,
                           1.0f / 3.0f,
                           0.85f,
                           1.0f,
                           100.0f,
                           123456.79f,
                           1e-7f,
                           -2.5f,
                           3e38f,
                           1e10f,
                           16777216.0f,
                           0.3f,
                           0.6f,
                           1.17549435e-38f,
                           std::numeric_limits<float>::max(),
                           std::numeric_limits<float>::denorm_min()};
    for (const float value : cases) {
        const std::string text = Toolchain::ShortestTextBySearch(value);
        SCOPED_TRACE(text);
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), value);
        char reference[32];
        const auto written = std::to_chars(std::begin(reference), std::end(reference), value);
        EXPECT_EQ(SignificantDigits(text), SignificantDigits(std::string(reference, written.ptr)));
    }
}

TEST(ToolchainShortestText, ParsesBackToTheSameDoubleAsTheShortestText) {
    EXPECT_EQ(Toolchain::ParseDouble(Toolchain::ShortestText(0.7f)), 0.7);
    EXPECT_EQ(Toolchain::ParseDouble("1e-3"), 0.001);
    EXPECT_EQ(Toolchain::ParseDouble("-2.5"), -2.5);
}

} // namespace
} // namespace Zarvek::Platform
