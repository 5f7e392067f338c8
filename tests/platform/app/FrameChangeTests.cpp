// Whether a frame's picture changed: what a host relies on to skip drawing and presenting
// an unchanged screen. Each case touches one thing a person would see change (or one that
// they would not) on a settled tree and checks the verdict of the frame after it, and that
// the frame after that, with nothing more touched, is unchanged again.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "platform/app/Application.h"
#include "platform/app/TestDriver.h"
#include "platform/gfx/Sprite.h"
#include "platform/gfx/Texture.h"
#include "platform/scene/Button.h"
#include "platform/scene/Image.h"
#include "platform/scene/Label.h"
#include "platform/time/RoutineHost.h"
#include "platform/time/Wait.h"

namespace Zarvek::Platform {
namespace {

constexpr float Delta = 1.0f / 60.0f;

// Waits 30 seconds, far longer than the two frames a case runs, so the routine is alive but
// touches nothing.
Routine WaitLong() {
    co_await WaitSeconds(30.0f);
}

// Moves the node one unit to the right per frame. Start already makes the first move; the loop
// ends by itself once the node is destroyed, because the handle is asked again each time round.
Routine SlideForever(Handle<Node> node) {
    while (Node* n = node.Get()) {
        n->SetAnchoredPosition(n->AnchoredPosition() + Vector2{1.0f, 0.0f});
        co_await NextFrame();
    }
}

// A settled tree: a plain box, a box showing a small painted texture, a label and a button.
class FrameChange {
public:
    // Builds the scene and runs frames until it has come to rest, so that a change seen later
    // comes from what the case touches.
    FrameChange() {
        app.Resize(360, 640);
        box = &Box("Box", {100, 100}, {-100, 200});
        Node& pictured = Box("Picture", {64, 64}, {100, 200});
        // Kept by the scene so that a case can repaint it while the sprite goes on using it.
        texture = std::make_shared<Texture>(16, 16);
        texture->Fill(Color32{200, 40, 40, 255});
        texture->Apply();
        pictured.GetComponent<Image>()->SetSprite(
            std::make_shared<Sprite>(texture, Rect{0, 0, 16, 16}, Vector2{0.5f, 0.5f}));
        Node& text = app.Canvas().CreateChild("Text");
        text.SetSizeDelta({300, 60});
        label = &text.AddComponent<Label>();
        label->SetText("Меню");
        label->SetFontSize(32);
        Node& button = Box("Btn", {200, 80}, {0, -200});
        button.AddComponent<Button>().SetTargetGraphic(button.GetComponent<Image>());
        driver.AdvanceFrames(3);
    }

    Node& Box(const char* name, Vector2 size, Vector2 position) {
        Node& node = app.Canvas().CreateChild(name);
        node.SetSizeDelta(size);
        node.SetAnchoredPosition(position);
        // The case that sets a colour to its own value repeats these numbers, so change both
        // together.
        node.AddComponent<Image>().SetColor(Color{0.3f, 0.5f, 0.9f});
        return node;
    }

    // The driver and the routine host are built from the application, so it is declared before
    // them and destroyed after them.
    Application app{AssetLocator("/nonexistent-zarvek-assets")};
    TestDriver driver{app};
    RoutineHost host{app.Scheduler()};
    Node* box = nullptr;
    Label* label = nullptr;
    std::shared_ptr<Texture> texture;
};

// One change and the verdict expected of the next frame. The name becomes part of the test's name,
// so it has to be unique and made of letters and digits.
struct ChangeCase {
    std::string name;
    std::function<void(FrameChange&)> touch;
    bool changed;
};

// GoogleTest finds this by argument lookup and prints the name in failures instead of the raw
// bytes.
void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.name;
}

class FrameChangeTest : public testing::TestWithParam<ChangeCase> {};

TEST_P(FrameChangeTest, TheNextFrameSaysWhetherThePictureMovedAndTheOneAfterSettles) {
    FrameChange scene;
    // Without this check a verdict of true could be left over from building the scene.
    ASSERT_FALSE(scene.app.FrameChanged()) << "a settled tree must not keep changing";

    GetParam().touch(scene);
    scene.app.Step(Delta);
    EXPECT_EQ(scene.app.FrameChanged(), GetParam().changed);

    scene.app.Step(Delta);
    EXPECT_FALSE(scene.app.FrameChanged());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameChangeTest,
    testing::Values(
        ChangeCase{"NothingTouched", [](FrameChange&) {}, false},
        ChangeCase{"RoutineThatOnlyWaits", [](FrameChange& s) { s.host.Start(WaitLong()); }, false},
        ChangeCase{"ColourSetToItsOwnValue",
                   [](FrameChange& s) {
                       s.box->GetComponent<Image>()->SetColor(Color{0.3f, 0.5f, 0.9f});
                   },
                   false},
        ChangeCase{"Recoloured",
                   [](FrameChange& s) { s.box->GetComponent<Image>()->SetColor(Color::White()); }, true},
        ChangeCase{"Moved",
                   [](FrameChange& s) {
                       s.box->SetAnchoredPosition({-90, 200});
                   },
                   true},
        ChangeCase{"Hidden", [](FrameChange& s) { s.box->SetActive(false); }, true},
        ChangeCase{"Destroyed", [](FrameChange& s) { s.box->Destroy(); }, true},
        ChangeCase{"Retexted", [](FrameChange& s) { s.label->SetText("Назад"); }, true},
        ChangeCase{"TextureRepainted",
                   [](FrameChange& s) {
                       // No node is touched here: the verdict has to come from the texture, whose
                       // pixels changed under the sprite.
                       s.texture->SetPixel(3, 3, Color32{0, 255, 0, 255});
                       s.texture->Apply();
                   },
                   true},
        ChangeCase{"ClearColour",
                   [](FrameChange& s) {
                       s.app.SetClearColor(Color{0.1f, 0.1f, 0.1f});
                   },
                   true},
        ChangeCase{"Resized", [](FrameChange& s) { s.app.Resize(640, 360); }, true},
        ChangeCase{"Invalidated", [](FrameChange& s) { s.app.InvalidateFrame(); }, true}),
    [](const auto& info) { return info.param.name; });

TEST(FrameChangeRoutines, ARoutineThatMovesANodeChangesEveryFrameUntilItEnds) {
    FrameChange scene;
    RoutineHandle slide = scene.host.Start(SlideForever(Handle<Node>(scene.box)));
    for (int i = 0; i < 5; ++i) {
        scene.app.Step(Delta);
        EXPECT_TRUE(scene.app.FrameChanged()) << "frame " << i;
    }
    // Stopped before the step, so the box keeps its place during that frame and nothing differs.
    scene.host.Stop(slide);
    scene.app.Step(Delta);
    EXPECT_FALSE(scene.app.FrameChanged());
}

TEST(FrameChangeInput, PressingAButtonChangesFramesWhileItsTintFadesThenSettles) {
    FrameChange scene;
    scene.driver.Press("Btn");
    // The verdict is read straight after Press, without a Step, so Press has to run the frame that
    // shows the first of the tint.
    EXPECT_TRUE(scene.app.FrameChanged());
    scene.app.Step(Delta);
    EXPECT_TRUE(scene.app.FrameChanged()) << "the tint cross-fades over several frames";
    // Half a second outlasts the fade; the further step then has nothing left to change.
    scene.driver.AdvanceSeconds(0.5f);
    scene.app.Step(Delta);
    EXPECT_FALSE(scene.app.FrameChanged());
}

} // namespace
} // namespace Zarvek::Platform
