/*
 * Builds sliders through the kit inside a row of known size and compares the resulting rectangles,
 * components and reported values with figures worked out from that row. The build helper also
 * advances a frame, so that layout has run before a test reads a rectangle. Each value the slider
 * reports is appended to a shared list, which lets a test tell a silent start from a drag.
 */
#include <gtest/gtest.h>

#include <vector>

#include "client/ui/UiKit.h"
#include "platform/scene/Image.h"
#include "platform/scene/Node.h"
#include "platform/scene/Outline.h"
#include "platform/scene/Slider.h"
#include "tests/client/ui/UiFixture.h"

namespace Zarvek::Client::UI::Testing {
namespace {

using Platform::Color;
using Platform::Rect;
using Platform::Vector2;

// A settings-style audio row, 600 x 72 with its lower-left corner at (60, 500), holding a
// slider built like the settings screen's: 224 in from the left, 104 from the right.
class SliderTest : public UiFixture {
protected:
    // Anchors and pivot at the lower-left make the anchored position the row's own corner: it
    // covers x 60 to 660 and y 500 to 572.
    SliderTest() {
        row = &kit->NewRect("Audio_Звуки", *screen);
        row->SetAnchors({0, 0}, {0, 0});
        row->SetPivot({0, 0});
        row->SetSizeDelta({600, 72});
        row->SetAnchoredPosition({60, 500});
    }

    Platform::Slider& Build(float value) {
        Platform::Slider& s =
            kit->Slider(*row, value, {224, 0}, {-104, 0}, [this](float v) { changes.push_back(v); });
        driver.AdvanceFrames(1);
        return s;
    }
    // Takes a path below the slider with its leading slash, or an empty string for the slider
    // itself. The slider's path is fixed, so a test builds one slider in the row.
    Rect At(const char* path) const {
        return driver.CanvasRect(std::string("Screen/Audio_Звуки/Slider") + path);
    }

    Platform::Node* row = nullptr;
    std::vector<float> changes;
};

TEST_F(SliderTest, SpansTheRowBetweenTheOffsetsWithRoomAboveAndBelow) {
    Build(0.5f);
    const Rect slider = At("");
    // The slider runs from x 284 to 556 and y 520 to 552, so it is 272 x 32.
    EXPECT_FLOAT_EQ(slider.x, 60 + 224.0f);
    EXPECT_FLOAT_EQ(slider.x + slider.width, 60 + 600 - 104.0f);
    EXPECT_FLOAT_EQ(slider.y, 500 + 20.0f);
    EXPECT_FLOAT_EQ(slider.y + slider.height, 500 + 72 - 20.0f);

    // The y offsets the caller passes are not used.
    kit->Slider(*screen, 0, {10, 300}, {-10, -300}, {});
    // Used as offsets, 300 and -300 would put the bottom edge at 300; the expected span is 20 to
    // 1260 on the 1280-high screen.
    driver.AdvanceFrames(1);
    const Rect other = driver.CanvasRect("Screen/Slider");
    EXPECT_FLOAT_EQ(other.y, 20.0f);
    EXPECT_FLOAT_EQ(other.height, 1280.0f - 40.0f);
}

TEST_F(SliderTest, TrackFillAndHandleSitWhereTheValuePutsThem) {
    Build(0.25f);
    const Rect slider = At("");
    // Here the middle is 536, so the 12-high track lies between 530 and 542.
    const float middle = slider.y + slider.height / 2;

    const Rect track = At("/BG");
    EXPECT_FLOAT_EQ(track.width, slider.width);
    EXPECT_FLOAT_EQ(track.height, 12.0f);
    EXPECT_FLOAT_EQ(track.y + 6, middle);

    const Rect fillArea = At("/FillArea");
    EXPECT_FLOAT_EQ(fillArea.x, slider.x + 10);
    EXPECT_FLOAT_EQ(fillArea.width, slider.width - 20);
    EXPECT_FLOAT_EQ(fillArea.height, 12.0f);
    const Rect fill = At("/FillArea/Fill");
    EXPECT_FLOAT_EQ(fill.x, fillArea.x);
    // The fill area is 252 wide from x 294, so a quarter gives a fill of 63 that ends at 357.
    EXPECT_FLOAT_EQ(fill.width, fillArea.width * 0.25f);

    const Rect handleArea = At("/HandleArea");
    EXPECT_FLOAT_EQ(handleArea.x, slider.x + 15);
    EXPECT_FLOAT_EQ(handleArea.width, slider.width - 30);
    const Rect handle = At("/HandleArea/Handle");
    EXPECT_FLOAT_EQ(handle.width, 32.0f);
    EXPECT_FLOAT_EQ(handle.height, handleArea.height); // stretched over the area's height
    EXPECT_FLOAT_EQ(handle.y, handleArea.y);
    // The handle's centre travels over its own area, 242 wide from x 299, which puts it at 359.5.
    // That differs from the fill's end because the insets differ, but the 32-wide handle covers
    // the gap.
    EXPECT_FLOAT_EQ(handle.x + 16, handleArea.x + handleArea.width * 0.25f);
}

TEST_F(SliderTest, StartsAtTheValueWithoutReportingAndReportsEveryDrag) {
    Platform::Slider& slider = Build(0.0f);
    EXPECT_FLOAT_EQ(slider.Value(), 0.0f);
    EXPECT_FLOAT_EQ(At("/FillArea/Fill").width, 0.0f);
    EXPECT_TRUE(changes.empty());

    // Pressing at the handle area's far end sets the value to 1.
    const Rect area = At("/HandleArea");
    // At value 0 the handle's centre is on the area's left edge, so moving by the area's full
    // width crosses the whole range.
    driver.Drag("Screen/Audio_Звуки/Slider/HandleArea/Handle", {area.width, 0}, 2);
    EXPECT_FLOAT_EQ(slider.Value(), 1.0f);
    // Calling back() on an empty vector is undefined, so the test must stop here if nothing was
    // reported.
    ASSERT_FALSE(changes.empty());
    EXPECT_FLOAT_EQ(changes.back(), 1.0f);
}

TEST_F(SliderTest, ComponentsAndColoursFollowTheTheme) {
    theme = ThemeId::Terracotta;
    Platform::Slider& slider = Build(0.7f);
    const Platform::Node& node = slider.GetNode();
    EXPECT_EQ(slider.GetTransition(), Platform::Selectable::Transition::None);
    // The slider's own image is fully transparent yet still a raycast target, so it can take
    // presses above and below the thin track.
    EXPECT_EQ(node.GetComponent<Platform::Image>()->GetColor().a, 0.0f);
    EXPECT_TRUE(node.GetComponent<Platform::Image>()->RaycastTarget());

    const auto* track = node.Find("BG")->GetComponent<Platform::Image>();
    const auto* fill = node.Find("FillArea/Fill")->GetComponent<Platform::Image>();
    Platform::Node* handleNode = node.Find("HandleArea/Handle");
    const auto* handle = handleNode->GetComponent<Platform::Image>();
    EXPECT_EQ(slider.FillRect(), node.Find("FillArea/Fill"));
    EXPECT_EQ(slider.HandleRect(), handleNode);
    EXPECT_EQ(slider.TargetGraphic(), handle);
    EXPECT_EQ(track->GetSprite(), sprites.Bar);
    EXPECT_EQ(track->GetType(), Platform::Image::Type::Sliced);
    EXPECT_EQ(fill->GetSprite(), sprites.Bar);
    EXPECT_EQ(handle->GetSprite(), sprites.Disc);
    const auto* ring = handleNode->GetComponent<Platform::Outline>();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->EffectColor(), (Color{0, 0, 0, 0.5f}));
    EXPECT_EQ(ring->EffectDistance(), (Vector2{1.5f, -1.5f}));

    // The component pointers are fetched once and reused, so this also shows that a theme change
    // repaints the same components. The mixed track colour is compared with a tolerance, the
    // colours taken straight from the theme exactly.
    for (const ThemeId id : {ThemeId::Terracotta, ThemeId::CyberLime}) {
        Reskin(id);
        const auto& t = ThemeOf(id);
        EXPECT_TRUE(ColorNear(track->GetColor(), Color::LerpUnclamped(t.Surface2, t.Ink, 0.16f))) << t.Name;
        EXPECT_EQ(fill->GetColor(), t.Accent) << t.Name;
        EXPECT_EQ(handle->GetColor(), t.Ink) << t.Name;
    }
}

} // namespace
} // namespace Zarvek::Client::UI::Testing
