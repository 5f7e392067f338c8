#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/sdl/SdlClipboard.h"
#include "platform/sdl/SdlWindow.h"

namespace Zarvek::Platform {
namespace {

TEST(SdlWindowFitPortrait, OpensAboutNineBySixteenAtNinetyPercentOfTheUsableHeight) {
    // A display's usable area and the window size it must give.
    struct Case {
        PixelSize usable;
        PixelSize expected;
    };
    const Case cases[] = {
        {{1920, 1040}, {527, 936}}, // a landscape desktop: the height decides
        {{1024, 768}, {389, 691}},
        {{400, 1000}, {360, 640}}, // a narrow display: the width decides
        {{1, 1}, {1, 1}},          // never a zero size
    };
    for (const Case& c : cases) {
        const PixelSize size = SdlWindow::FitPortrait(c.usable);
        EXPECT_EQ(size, c.expected) << c.usable.width << "x" << c.usable.height << " gave " << size.width
                                    << "x" << size.height;
    }
}

TEST(SdlWindowOffscreen, GivesAGlContextAndFitsTheDisplayWhenNoSizeIsGiven) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SdlWindow window;
    EXPECT_TRUE(window.IsOffscreen());
    const PixelSize size = window.DrawableSize();
    EXPECT_GT(size.height, size.width) << "opens in portrait";
    EXPECT_NEAR(static_cast<double>(size.width) / size.height, 9.0 / 16.0, 0.01);

    const SdlClipboard clipboard;
    EXPECT_TRUE(clipboard.SetText("Код комнаты: 4821"));
    EXPECT_EQ(clipboard.GetText(), "Код комнаты: 4821");
}

} // namespace
} // namespace Zarvek::Platform
