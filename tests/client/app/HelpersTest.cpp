/*
 * Checks three static text helpers of GameController by calling them directly, with no running
 * game: colour to hexadecimal, the coloured score line and the axis names. The expected strings
 * are written out in full, so a change of wording, markup or theme colour shows up here.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "client/app/GameController.h"
#include "client/services/Themes.h"
#include "core/Axis.h"
#include "platform/base/Color.h"

namespace Zarvek::Client::App {
namespace {

// A colour and the six hexadecimal digits the result card writes for it.
struct HexCase {
    Platform::Color color;
    const char* hex;
};

void PrintTo(const HexCase& c, std::ostream* os) {
    *os << "#" << c.hex;
}

class HexTest : public ::testing::TestWithParam<HexCase> {};

TEST_P(HexTest, ChannelsAreRoundedAndClampedWithoutAlpha) {
    EXPECT_EQ(GameController::Hex(GetParam().color), GetParam().hex);
}

// The first case drops its alpha of 0.2. In the last, 1.7 clamps to FF, -0.3 clamps to 00, and
// 0.999 x 255 = 254.7 rounds up to FF.
INSTANTIATE_TEST_SUITE_P(Colours, HexTest,
                         ::testing::Values(HexCase{{1.0f, 0.0f, 0.0f, 0.2f}, "FF0000"},
                                           // 127.5 rounds away from zero; 0.2 x 255 = 51.
                                           HexCase{{0.5f, 0.2f, 1.0f / 255.0f}, "803301"},
                                           HexCase{{1.7f, -0.3f, 0.999f}, "FF00FF"}));

TEST(ScoreLineTest, ColoursEachSideAndTheColonFromTheTheme) {
    // The expected colours belong to the first theme in the list, so reordering the themes breaks
    // this test.
    const Services::Theme& neon = Services::Themes::All().front();
    EXPECT_EQ(GameController::ScoreLine(neon, 19, 3),
              "<color=#FF2BD6>19</color> <color=#86C1D1>:</color> <color=#1FF0FF>3</color>");
}

TEST(AxisNameTest, NamesEachAxisAndTreatsOtherValuesAsTheAntiDiagonal) {
    EXPECT_EQ(GameController::AxisName(Core::Axis::Horizontal), "горизонталь");
    EXPECT_EQ(GameController::AxisName(Core::Axis::DiagMain), "гл. диагональ");
    EXPECT_EQ(GameController::AxisName(Core::Axis::Vertical), "вертикаль");
    EXPECT_EQ(GameController::AxisName(Core::Axis::DiagAnti), "поб. диагональ");
    // 7 stands for no named axis and must take the fallback.
    EXPECT_EQ(GameController::AxisName(static_cast<Core::Axis>(7)), "поб. диагональ");
}

} // namespace
} // namespace Zarvek::Client::App
