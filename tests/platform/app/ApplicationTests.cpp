/*
 * Drives a whole application frame by frame and checks what one Step promises: the order of its
 * stages, cleanup of destroyed nodes, behaviour when a handler throws, and frames that allocate
 * nothing. The tests build nodes under the canvas, feed input through the driver or straight into
 * the application's queue, and then read node sizes, the draw list or the atlas. Layout and
 * drawing happen inside a frame, so those results are read after a step.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "platform/app/Application.h"
#include "platform/app/TestDriver.h"
#include "platform/gfx/Sprite.h"
#include "platform/scene/Button.h"
#include "platform/scene/HorizontalLayoutGroup.h"
#include "platform/scene/IRectResizedHandler.h"
#include "platform/scene/Image.h"
#include "platform/scene/Label.h"
#include "platform/scene/LayoutElement.h"
#include "platform/scene/Shadow.h"
#include "platform/scene/VerticalLayoutGroup.h"
#include "platform/time/RoutineHost.h"

namespace Zarvek::Platform {
namespace {

using Log = std::vector<std::string>;

// Writes "resize" into a log whenever its node's size changes.
class LoggingRelay : public Component, public IRectResizedHandler {
public:
    LoggingRelay(Node& node, Log* log) : Component(node), _log(log) {}
    void OnRectResized() override { _log->push_back("resize"); }

private:
    Log* _log;
};

// Adds 10 to the element's height on each run, then waits a frame. The handle is asked again after
// every wait, since the element may have been destroyed meanwhile; the log entry is made even
// then.
Routine GrowEachFrame(Log& log, Handle<LayoutElement> element) {
    while (true) {
        log.push_back("routine");
        if (LayoutElement* e = element.Get()) {
            e->SetPreferredHeight(e->PreferredHeight() + 10);
            e->SetMinHeight(e->PreferredHeight());
        }
        co_await NextFrame();
    }
}

// An application without assets (labels use the system font) and a driver for it.
class ApplicationTest : public testing::Test {
protected:
    Node& Box(Node& parent, const char* name, Vector2 size, Vector2 position = {}) {
        Node& node = parent.CreateChild(name);
        node.SetSizeDelta(size);
        node.SetAnchoredPosition(position);
        node.AddComponent<Image>();
        return node;
    }

    // Declared before the driver, which is built from it and so must be destroyed first.
    Application app{AssetLocator("/nonexistent-zarvek-assets")};
    TestDriver driver{app};
};

// Input first, then every-frame steps, then routines, then layout and resize
// notifications, then drawing: all in the same frame.
TEST_F(ApplicationTest, FrameRunsInputStepsRoutinesLayoutNotificationsDrawingInOrder) {
    Log log;
    Node& button = Box(app.Canvas(), "Btn", {100, 100}, {0, 300});
    bool clickedThisFrame = false;
    button.AddComponent<Button>().OnClick().Add([&] {
        log.push_back("click");
        clickedThisFrame = true;
    });
    app.AddEveryFrame([&] {
        if (clickedThisFrame) {
            log.push_back("step sees click");
        }
        clickedThisFrame = false;
    });

    Node& column = app.Canvas().CreateChild("Column");
    column.SetSizeDelta({100, 400});
    auto& group = column.AddComponent<VerticalLayoutGroup>();
    group.SetChildControlHeight(true);
    Node& item = column.CreateChild("Item");
    item.AddComponent<LoggingRelay>(&log);
    item.AddComponent<Image>();
    auto& element = item.AddComponent<LayoutElement>();
    element.SetMinHeight(10);
    element.SetPreferredHeight(10);
    driver.AdvanceFrames(1);

    driver.Press("Btn");
    RoutineHost host(app.Scheduler());
    log.clear();
    // The release is queued by hand, so that the click is handled within the one Step below,
    // together with the routine and the layout.
    InputEvent up;
    up.kind = InputEvent::Kind::PointerUp;
    up.pointerId = TestDriver::PointerId;
    up.position = driver.VisibleCentre("Btn");
    app.QueueInput(up);
    // Start runs the routine up to its first wait, taking the height from 10 to 20; the Step
    // resumes it once and makes it 30.
    host.Start(GrowEachFrame(log, element));
    log.clear(); // the routine's first step ran at Start
    app.Step(1.0f / 60.0f);

    EXPECT_EQ(log, (Log{"click", "step sees click", "routine", "resize"}));
    // The routine's change is laid out and drawn in the same frame.
    EXPECT_NEAR(item.Size().y, 30.0f, 1e-3f);
    bool drawn = false;
    // Each quad has four vertices, and 0 and 2 are opposite corners, so their difference in y is
    // the quad's height. Looking for 30 finds the item as the routine left it.
    for (std::size_t q = 0; q < app.Draw().QuadCount(); ++q) {
        const auto v = app.Draw().Vertices().subspan(q * 4, 4);
        drawn = drawn || std::abs((v[2].y - v[0].y) - 30.0f) < 1e-3f;
    }
    EXPECT_TRUE(drawn);
}

TEST_F(ApplicationTest, EveryFrameStepsRunInRegistrationOrderAndCanBeRemoved) {
    std::vector<int> order;
    // Declared ahead of the call that sets it, because the step removes itself through this
    // variable while it runs.
    Application::StepToken second = 0;
    app.AddEveryFrame([&] { order.push_back(1); });
    second = app.AddEveryFrame([&] {
        order.push_back(2);
        app.AddEveryFrame([&] { order.push_back(3); });
        app.RemoveEveryFrame(second);
    });
    driver.AdvanceFrames(1);
    // A step added during a frame first runs in the next one, so 3 is missing here; step 2 has
    // removed itself and is missing from the second frame.
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    driver.AdvanceFrames(1);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 1, 3}));
}

TEST_F(ApplicationTest, DestroyedNodesAreGoneAtOnceAndFreedAtTheEndOfTheFrame) {
    Node& node = Box(app.Canvas(), "Float", {50, 50});
    Handle<Node> handle = node.GetHandle();
    app.AddEveryFrame([&] {
        if (Node* n = handle.Get()) {
            // Destroy makes the handle report the node as gone at once, while the release stays
            // pending until the frame ends.
            n->Destroy();
            EXPECT_TRUE(handle.IsGone());
            EXPECT_GT(app.Tree().PendingReleaseCount(), 0u);
        }
    });
    driver.AdvanceFrames(1);
    EXPECT_EQ(app.Tree().PendingReleaseCount(), 0u);
    EXPECT_EQ(app.Draw().QuadCount(), 0u);
}

TEST_F(ApplicationTest, ResizeRescalesTheCanvasAndTheClockCapsStalls) {
    app.Resize(1440, 2560);
    driver.AdvanceFrames(1);
    // 1440 by 2560 scales by two to a canvas 720 wide, while 1280 by 720 keeps its own width. The
    // five-second step counts as a third of a second.
    EXPECT_NEAR(app.Canvas().Size().x, 720.0f, 1e-3f);
    app.Resize(1280, 720);
    app.Step(5.0f);
    EXPECT_NEAR(app.Canvas().Size().x, 1280.0f, 1e-3f);
    EXPECT_NEAR(app.Clock().DeltaTime(), 1.0f / 3.0f, 1e-6f);
}

// A handler or routine that throws still gets its frame laid out, drawn and cleaned up, the
// failure reaches the caller once, and the input that caused it is not replayed next frame.
TEST_F(ApplicationTest, AFailingHandlerOrRoutineStillFinishesItsFrameAndIsNotReplayed) {
    driver.Resize(720, 1280);
    Node& button = Box(app.Canvas(), "Boom", {200, 100});
    int clicks = 0;
    button.AddComponent<Button>().OnClick().Add([&] {
        ++clicks;
        throw std::runtime_error("handler failed");
    });
    driver.AdvanceFrames(1);
    Node& grown = Box(app.Canvas(), "Grown", {10, 10}, {-300, -300});
    RoutineHost host(app.Scheduler());
    // The node handle is a parameter, not a capture: parameters are copied into the coroutine,
    // while the lambda itself is gone after this statement. The wait at the start keeps the throw
    // out of Start and puts it in the Step below.
    host.Start([](Handle<Node> node) -> Routine {
        co_await NextFrame();
        if (Node* n = node.Get()) {
            n->SetSizeDelta({40, 40});
        }
        throw std::runtime_error("routine failed");
    }(grown.GetHandle()));

    Node& doomed = Box(app.Canvas(), "Doomed", {10, 10}, {300, 300});
    app.AddEveryFrame([handle = doomed.GetHandle()] {
        if (Node* n = handle.Get()) {
            n->Destroy();
        }
    });

    // Boom sits at the centre of the window, so both events hit it and make a full click in one
    // frame.
    const Vector2 centre = {app.WindowWidth() * 0.5f, app.WindowHeight() * 0.5f};
    app.QueueInput({InputEvent::Kind::PointerDown, 1, centre, {}});
    app.QueueInput({InputEvent::Kind::PointerUp, 1, centre, {}});
    // The handler and the routine both throw in this frame, yet one exception comes out, and the
    // lines below show that the resize to 40, the drawing and the release still took place.
    EXPECT_THROW(app.Step(1.0f / 60.0f), std::runtime_error);
    EXPECT_EQ(clicks, 1);
    EXPECT_NEAR(grown.Size().x, 40.0f, 1e-3f);
    EXPECT_GT(app.Draw().QuadCount(), 0u);
    EXPECT_EQ(app.Tree().PendingReleaseCount(), 0u);

    EXPECT_NO_THROW(app.Step(1.0f / 60.0f));
    EXPECT_EQ(clicks, 1);
}

TEST_F(ApplicationTest, PausedNotificationFiresOncePerChange) {
    std::vector<bool> seen;
    app.OnPausedChanged().Add([&](bool paused) { seen.push_back(paused); });
    app.SetPaused(true);
    // Setting the value it already has sends nothing, so three calls give two notifications.
    app.SetPaused(true);
    app.SetPaused(false);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(ApplicationTest, ASteadyFrameAllocatesNothing) {
    for (int row = 0; row < 10; ++row) {
        Node& line = app.Canvas().CreateChild("Row");
        line.SetSizeDelta({700, 60});
        line.SetAnchoredPosition({0, 600.0f - 120.0f * static_cast<float>(row)});
        auto& group = line.AddComponent<HorizontalLayoutGroup>();
        group.SetChildControlWidth(true);
        group.SetChildForceExpandWidth(true);
        for (int i = 0; i < 4; ++i) {
            Node& cell = Box(line, "Cell", {10, 60});
            cell.AddComponent<Shadow>();
            cell.AddComponent<Button>().SetTargetGraphic(cell.GetComponent<Image>());
            auto& label = cell.CreateChild("Label").AddComponent<Label>();
            label.SetText("Ход: Крестики");
            label.SetFontSize(24);
        }
    }
    // These frames come before counting starts, so that allocations made while the screen is first
    // laid out and drawn are left out.
    driver.AdvanceFrames(3);
    // Shows that the scene is really drawn; an empty frame could pass the count without proving
    // much.
    ASSERT_GT(app.Draw().QuadCount(), 100u);
    Testing::StartCountingAllocations();
    driver.AdvanceFrames(10);
    EXPECT_EQ(Testing::StopCountingAllocations(), 0u);
}

// A 48-texel white panel with an 18-texel nine-slice border, as the kit's panels are.
std::shared_ptr<const Sprite> PanelSprite() {
    auto texture = std::make_shared<Texture>(48, 48);
    texture->Fill(Color32{255, 255, 255, 255});
    texture->Apply();
    return std::make_shared<const Sprite>(texture, Rect{0, 0, 48, 48}, Vector2{0.5f, 0.5f}, 100.0f,
                                          SpriteBorder{18, 18, 18, 18});
}

TEST_F(ApplicationTest, ALabelAPanelAndALabelDrawAsOneCommandFromTheSharedAtlas) {
    auto& first = app.Canvas().CreateChild("Score").AddComponent<Label>();
    first.SetText("Очки: 12");
    first.SetFontSize(30);
    first.GetNode().SetSizeDelta({300, 60});
    // Placed between the labels, so a texture of its own would split the drawing into several
    // commands.
    Node& panel = Box(app.Canvas(), "Panel", {300, 100}, {0, -100});
    auto& image = *panel.GetComponent<Image>();
    image.SetSprite(PanelSprite());
    image.SetType(Image::Type::Sliced);
    auto& second = app.Canvas().CreateChild("Turn").AddComponent<Label>();
    second.SetText("Ход: Нолики");
    second.SetFontSize(24);
    second.GetNode().SetSizeDelta({300, 60});
    second.GetNode().SetAnchoredPosition({0, -200});
    driver.AdvanceFrames(1);

    // A sliced panel is a grid of three by three pieces, so a count above 19 has to include
    // glyphs.
    ASSERT_GT(app.Draw().QuadCount(), 9u + 10u);
    ASSERT_EQ(app.Draw().Commands().size(), 1u);
    EXPECT_EQ(app.Draw().Commands()[0].texture, &app.Atlas().Page(0));
    // Both labels' glyphs and the panel reach the GPU in one upload of the page's changes.
    EXPECT_EQ(app.Atlas().Page(0).Version(), 2u);
}

TEST_F(ApplicationTest, ASteadyFrameWithSpritesFromTheAtlasAllocatesNothing) {
    const auto panel = PanelSprite();
    for (int i = 0; i < 20; ++i) {
        Node& card = Box(app.Canvas(), "Card", {120, 80}, {0, 500.0f - 50.0f * static_cast<float>(i)});
        card.GetComponent<Image>()->SetSprite(panel);
        card.GetComponent<Image>()->SetType(Image::Type::Sliced);
        auto& label = card.CreateChild("Label").AddComponent<Label>();
        label.SetText("Меню " + std::to_string(i));
        label.SetFontSize(20);
    }
    driver.AdvanceFrames(3);
    // One command means that the cards and labels share a texture, which is the case to be
    // measured.
    ASSERT_EQ(app.Draw().Commands().size(), 1u);
    Testing::StartCountingAllocations();
    driver.AdvanceFrames(10);
    EXPECT_EQ(Testing::StopCountingAllocations(), 0u);
}

} // namespace
} // namespace Zarvek::Platform
