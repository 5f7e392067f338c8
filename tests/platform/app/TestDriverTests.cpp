/*
 * Checks the test driver itself on a small screen: it finds nodes by name or path, sends input at
 * their place on the canvas, and throws an error with the reason when a tap could not reach the
 * node. The fixture lays the screen out once, and the tests then compare the driver's actions with
 * click counts, the slider's value and the field's text.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/app/Application.h"
#include "platform/app/TestDriver.h"
#include "platform/app/TestDriverError.h"
#include "platform/scene/Button.h"
#include "platform/scene/Clip.h"
#include "platform/scene/Image.h"
#include "platform/scene/InputField.h"
#include "platform/scene/Label.h"
#include "platform/scene/Slider.h"

namespace Zarvek::Platform {
namespace {

// A small screen: a panel with a labelled button, a slider and a code field.
class DriverTest : public testing::Test {
protected:
    DriverTest() {
        Node& panel = app.Canvas().CreateChild("Menu");
        // Anchors at opposite corners with no size delta make the panel fill its parent and follow
        // it when the window is resized.
        panel.SetAnchors({0, 0}, {1, 1});
        panel.SetSizeDelta({0, 0});

        Node& buttonNode = panel.CreateChild("Btn_Два игрока");
        buttonNode.SetSizeDelta({400, 74});
        buttonNode.SetAnchoredPosition({0, 200});
        button = &buttonNode.AddComponent<Button>();
        buttonNode.AddComponent<Image>();
        button->OnClick().Add([this] { ++clicks; });
        Node& labelNode = buttonNode.CreateChild("Label");
        labelNode.SetAnchors({0, 0}, {1, 1});
        labelNode.SetSizeDelta({0, 0});
        labelNode.AddComponent<Label>().SetText("Два игрока");

        Node& sliderNode = panel.CreateChild("Slider");
        sliderNode.SetSizeDelta({300, 40});
        sliderNode.AddComponent<Image>().SetColor({0, 0, 0, 0});
        slider = &sliderNode.AddComponent<Slider>();
        Node& area = sliderNode.CreateChild("HandleArea");
        area.SetAnchors({0, 0}, {1, 1});
        area.SetSizeDelta({0, 0});
        Node& handle = area.CreateChild("Handle");
        handle.SetSizeDelta({20, 0});
        slider->SetHandleRect(&handle);

        Node& input = panel.CreateChild("Input");
        input.SetSizeDelta({300, 64});
        input.SetAnchoredPosition({0, -200});
        input.AddComponent<Image>();
        field = &input.AddComponent<InputField>();
        field->SetCharacterLimit(4);
        // Runs a frame so that nodes have their places before the first tap or rectangle query.
        driver.AdvanceFrames(1);
    }

    Application app{AssetLocator("/nonexistent-zarvek-assets")};
    TestDriver driver{app};
    Button* button = nullptr;
    Slider* slider = nullptr;
    InputField* field = nullptr;
    int clicks = 0;
};

TEST_F(DriverTest, TapsNodesFoundByNameOrPathThroughRealHitTesting) {
    driver.Tap("Btn_Два игрока");
    driver.Tap("Menu/Btn_Два игрока");
    driver.Tap("Canvas/Menu/Btn_Два игрока/Label"); // the label sits on the button
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(driver.LabelText("Label"), "Два игрока");
    const Rect rect = driver.CanvasRect("Btn_Два игрока");
    EXPECT_NEAR(rect.width, 400.0f, 1e-3f);
    // The button is 200 above the middle of the canvas: 640 + 200 = 840, with y growing upwards.
    EXPECT_NEAR(rect.Center().y, 840.0f, 1e-3f);
}

TEST_F(DriverTest, APressReleasedElsewhereDoesNotClick) {
    driver.Press("Btn_Два игрока");
    driver.Release("Input");
    EXPECT_EQ(clicks, 0);
}

TEST_F(DriverTest, ExplainsWhyATapCannotHappen) {
    // Fails when no error comes as well as when the message lacks the reason.
    auto expectError = [this](const char* name, const char* reason) {
        try {
            driver.Tap(name);
            ADD_FAILURE() << "no error for " << name;
        } catch (const TestDriverError& error) {
            EXPECT_NE(std::string(error.what()).find(reason), std::string::npos) << error.what();
        }
    };
    expectError("Btn_Нет", "no node \"Btn_Нет\"");

    // A later sibling of the menu that fills the canvas, so it lies over the button and takes the
    // tap.
    Node& cover = app.Canvas().CreateChild("Veil");
    cover.SetAnchors({0, 0}, {1, 1});
    cover.SetSizeDelta({0, 0});
    cover.AddComponent<Image>();
    expectError("Btn_Два игрока", "covered by \"Canvas/Veil\"");
    cover.SetActive(false);

    // The button's own flag is left alone; switching off its parent is enough to make the tap
    // fail.
    driver.Get("Menu").SetActive(false);
    expectError("Btn_Два игрока", "is not active");
    driver.Get("Menu").SetActive(true);

    driver.Get("Btn_Два игрока").SetAnchoredPosition({0, 2000});
    expectError("Btn_Два игрока", "not visible");
    EXPECT_EQ(clicks, 0);
}

TEST_F(DriverTest, DragsASliderAndTypesIntoAField) {
    driver.Drag("Slider", {75, 0});
    // The track is 300 wide and the drag ends 75 right of its middle: (150 + 75) / 300 = 0.75.
    EXPECT_NEAR(slider->Value(), 0.75f, 1e-3f);

    driver.Tap("Input");
    driver.Type("abЖ");
    // Three characters are in and the limit is four, so one pasted letter fits. The limit counts
    // characters, not bytes, as a Cyrillic letter takes two bytes in UTF-8.
    driver.Paste("ЫЭЮ");
    EXPECT_EQ(field->Text(), "abЖЫ");
    driver.Backspace();
    EXPECT_EQ(field->Text(), "abЖ");
    driver.Submit();
    EXPECT_FALSE(field->IsFocused());
}

TEST_F(DriverTest, ResizingRelaysOutBeforeItReturns) {
    driver.Resize(2560, 1440);
    EXPECT_NEAR(driver.CanvasRect("Menu").width, 1280.0f, 1e-3f);
    driver.Tap("Btn_Два игрока");
    EXPECT_EQ(clicks, 1);
}

TEST_F(DriverTest, AdvancesWholeFramesForSeconds) {
    const auto before = app.FrameCount();
    driver.AdvanceSeconds(0.5f);
    EXPECT_EQ(app.FrameCount() - before, 30u);
    // 0.01 s is shorter than a frame of 1/60 s but still runs one, so the total goes from 30 to
    // 31.
    driver.AdvanceSeconds(0.01f);
    EXPECT_EQ(app.FrameCount() - before, 31u);
}

} // namespace
} // namespace Zarvek::Platform
