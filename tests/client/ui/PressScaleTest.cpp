/*
 * Checks how a button shrinks while it is held and grows back when the pointer leaves or lets go.
 * The pointer tests go through the driver, so press, move and release each already include a frame
 * of animation. One test calls the component directly to reach its disabled path, and the others
 * interrupt a running animation by releasing, hiding or destroying the button.
 */
#include <gtest/gtest.h>

#include "client/ui/PressScale.h"
#include "platform/base/Vector3.h"
#include "platform/scene/Button.h"
#include "platform/scene/Image.h"
#include "platform/scene/Node.h"
#include "tests/client/ui/UiFixture.h"

namespace Zarvek::Client::UI::Testing {
namespace {

constexpr float Pressed = PressScale::Pressed;

// One kit button in the middle of the screen and an empty panel below it to slide onto.
class PressScaleTest : public UiFixture {
protected:
    PressScaleTest() {
        Platform::Button& button = kit->TextButton(
            "Назад", *screen, [this] { ++clicks; }, false, false);
        button.GetNode().SetSizeDelta({440, 64});
        node = &button.GetNode();
        // The component is looked up, not added: the kit's text button already comes with one.
        press = node->GetComponent<PressScale>();
        Platform::Node& below = kit->Panel("Below", *screen, Platform::Color::White()).GetNode();
        below.SetSizeDelta({440, 200});
        below.SetAnchoredPosition({0, -300});
        driver.AdvanceFrames(1);
    }

    float Scale() const { return node->LocalScale().x; }
    // The press itself runs the first step, so waiting the full duration afterwards is certain to
    // reach the end.
    void HoldFully() {
        driver.Press("Btn_Назад");
        driver.AdvanceSeconds(PressScale::Dur);
        ASSERT_FLOAT_EQ(Scale(), Pressed);
    }

    Platform::Node* node = nullptr;
    PressScale* press = nullptr;
    int clicks = 0;
};

TEST_F(PressScaleTest, PressingShrinksLinearlyOverTheDurationOnUnscaledTime) {
    app.Clock().SetTimeScale(0.0f); // a paused game still answers the finger
    driver.Press("Btn_Назад");
    // The first step runs with the press, in its frame.
    const float step = driver.FixedDelta() / PressScale::Dur;
    // Linear from 1 to Pressed: after k frames the scale is 1 + (Pressed - 1) * k * step, so the
    // second check expects exactly twice the first change.
    EXPECT_NEAR(Scale(), 1.0f + (Pressed - 1.0f) * step, 1e-5f);
    driver.AdvanceFrames(1);
    EXPECT_NEAR(Scale(), 1.0f + (Pressed - 1.0f) * 2.0f * step, 1e-5f);
    EXPECT_EQ(node->LocalScale().z, node->LocalScale().x);
    driver.AdvanceSeconds(PressScale::Dur);
    EXPECT_FLOAT_EQ(Scale(), Pressed);
    EXPECT_FALSE(press->IsAnimating());
}

TEST_F(PressScaleTest, SlidingOffWhileHoldingScalesBackToOneOverTheDuration) {
    HoldFully();
    MovePointer(driver.VisibleCentre("Below"));
    EXPECT_GT(Scale(), Pressed);
    EXPECT_LT(Scale(), 1.0f);
    // The move already played one frame. Half the duration more must not finish the way back,
    // while the second half must.
    driver.AdvanceSeconds(PressScale::Dur / 2);
    EXPECT_LT(Scale(), 1.0f);
    driver.AdvanceSeconds(PressScale::Dur / 2);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    driver.Release("Below");
    // Pressed on one node and released over another, so no click is counted.
    EXPECT_EQ(clicks, 0);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
}

TEST_F(PressScaleTest, AChangeMidWayRestartsFromTheCurrentScale) {
    driver.Press("Btn_Назад");
    driver.AdvanceFrames(1);
    const float midway = Scale();
    ASSERT_GT(midway, Pressed);
    ASSERT_LT(midway, 1.0f);
    driver.Release(); // the release frame already moves back up from where it was
    EXPECT_GT(Scale(), midway);
    EXPECT_LT(Scale(), 1.0f);
    driver.AdvanceSeconds(PressScale::Dur);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    EXPECT_EQ(clicks, 1);
}

TEST_F(PressScaleTest, SwitchingTheScreenOffWhileHeldSnapsBackToOne) {
    driver.Press("Btn_Назад");
    driver.AdvanceFrames(2);
    ASSERT_LT(Scale(), 1.0f);
    // No frame runs between this and the check, so the reset has to happen in the deactivation
    // itself.
    screen->SetActive(false);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    EXPECT_FALSE(press->IsAnimating());
    driver.AdvanceSeconds(PressScale::Dur);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);

    screen->SetActive(true);
    driver.AdvanceFrames(1);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
}

TEST_F(PressScaleTest, ADisabledComponentTakesTheTargetScaleAtOnce) {
    // Without animation the scale must jump, or a disabled button would stay at its old size.
    press->SetEnabled(false);
    const Platform::PointerEvent event;
    press->OnPointerDown(event);
    EXPECT_FLOAT_EQ(Scale(), Pressed);
    EXPECT_FALSE(press->IsAnimating());
    press->OnPointerUp(event);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
}

TEST_F(PressScaleTest, DestroyingAHeldButtonEndsItsAnimationQuietly) {
    driver.Press("Btn_Назад");
    node->Destroy();
    EXPECT_NO_THROW(driver.AdvanceSeconds(PressScale::Dur * 2));
    // Twice the duration is enough for a leftover routine to touch the destroyed node. The count
    // proves that the host no longer runs one.
    EXPECT_EQ(host.RunningCount(), 0u);
}

} // namespace
} // namespace Zarvek::Client::UI::Testing
