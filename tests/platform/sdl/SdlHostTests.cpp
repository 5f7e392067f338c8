/*
 * Drives the SDL host with a recording application and checks what the host reports, draws and
 * presents. A test queues SDL events, calls Step to let the host take them in and run one frame,
 * then reads the app's call log, the host's counters or the pixels of the rendered frame.
 * Everything runs on SDL's offscreen video driver, so no display is needed. Most tests take one
 * Step first, to get the initial resize and frame out of the way, and some then clear the log.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sdl/SdlHost.h"

namespace Zarvek::Platform {
namespace {

// Records every call the host makes, in order, and draws one green quad.
class RecordingApp : public IHostApplication {
public:
    // The quad covers the 20 x 20 units at the origin, so pixel (10, 10) shows green while (200,
    // 300) shows the clear colour.
    RecordingApp() {
        _list.AddQuad(nullptr, std::nullopt, {Vector2{0, 0}, Vector2{20, 0}, Vector2{20, 20}, Vector2{0, 20}},
                      Rect{0, 0, 1, 1}, Color{0, 1, 0});
    }

    // Logged twice: the call goes into the common order, the event itself into a list where its
    // fields can be checked.
    void OnInput(const InputEvent& event) override {
        calls.push_back("input");
        inputs.push_back(event);
    }
    void OnResize(int w, int h) override {
        calls.push_back("resize " + std::to_string(w) + "x" + std::to_string(h));
    }
    void OnFrame(float dt) override {
        calls.push_back("frame");
        deltas.push_back(dt);
    }
    // This query and the next two leave no entry in the log, so the expected sequences do not
    // depend on how often the host asks.
    bool FrameChanged() override { return changed; }
    const DrawList& GetDrawList() override { return _list; }
    Color GetClearColor() override { return clear; }
    void OnPausedChanged(bool paused) override { calls.push_back(paused ? "paused" : "resumed"); }
    void OnQuit() override { calls.push_back("quit"); }

    std::vector<std::string> calls;
    std::vector<InputEvent> inputs;
    std::vector<float> deltas;
    // What the next frames report and draw.
    bool changed = true;
    // Read back as bytes this is (51, 0, 102), since 0.2 * 255 = 51 and 0.4 * 255 = 102.
    Color clear{0.2f, 0.0f, 0.4f};

private:
    DrawList _list;
};

// A host over the recording app, with an offscreen 360 x 640 window and no vsync.
class SdlHostTest : public ::testing::Test {
protected:
    static SdlWindowOptions Options() {
        // Has to be set before SDL starts its video subsystem. Options() is evaluated as an
        // argument of the host's constructor, so it runs in time.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        SdlWindowOptions options;
        options.width = 360;
        options.height = 640;
        // Without vsync a Step does not wait for a display refresh.
        options.vsync = false;
        return options;
    }

    // Only queues the event; the host sees it in its next Step. The window id must be the host's
    // own, because events for other windows are ignored.
    static void PushWindowEvent(SdlHost& host, Uint8 windowEvent) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = windowEvent;
        e.window.windowID = SDL_GetWindowID(host.Window().Handle());
        SDL_PushEvent(&e);
    }

    // Lives in the fixture, while each host is a local of its test, so the app outlives the host
    // that refers to it.
    RecordingApp app;
};

TEST_F(SdlHostTest, FirstStepResizesThenRunsAFrameAndPresentsIt) {
    SdlHost host(app, Options());
    // The time has no value until a first frame has been run, so callers must check before reading
    // it.
    EXPECT_FALSE(host.TimeToFirstFrame().has_value());
    ASSERT_TRUE(host.Step());

    // Guards the index below. The count is a minimum because only the first and the last call are
    // fixed.
    ASSERT_GE(app.calls.size(), 2u);
    EXPECT_EQ(app.calls[0], "resize 360x640");
    EXPECT_EQ(app.calls.back(), "frame");
    ASSERT_TRUE(host.TimeToFirstFrame().has_value());
    EXPECT_GT(host.TimeToFirstFrame()->count(), 0.0);

    const FrameImage frame = host.Renderer().ReadFrame();
    ASSERT_EQ(frame.width, 360);
    EXPECT_EQ(frame.At(10, 10), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(frame.At(200, 300), (Color32{51, 0, 102, 255}));
}

TEST_F(SdlHostTest, QueuedMouseEventsReachTheAppBeforeTheFrame) {
    SdlHost host(app, Options());
    host.Step();
    // Drops the first resize and frame, so the comparison at the end sees just what the second
    // Step did.
    app.calls.clear();

    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 10;
    down.button.y = 600;
    SDL_PushEvent(&down);
    // The release copies the button and position of the press; only its type differs.
    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&up);
    host.Step();

    ASSERT_EQ(app.inputs.size(), 2u);
    EXPECT_EQ(app.inputs[0].kind, InputEvent::Kind::PointerDown);
    EXPECT_EQ(app.inputs[1].kind, InputEvent::Kind::PointerUp);
    // SDL counts y from the top, the app from the bottom and at the pixel's centre: 640 - 600 -
    // 0.5 = 39.5.
    EXPECT_FLOAT_EQ(app.inputs[0].position.y, 39.5f);
    EXPECT_EQ(app.calls, (std::vector<std::string>{"input", "input", "frame"}));
}

TEST_F(SdlHostTest, F11TogglesFullScreenAndNeverReachesTheGame) {
    SdlHost host(app, Options());
    host.Step();
    app.inputs.clear();
    // Each press is followed by its own Step, so the window state can be checked after every key
    // event.
    const auto pressF11 = [&host](Uint8 repeat) {
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.keysym.sym = SDLK_F11;
        key.key.repeat = repeat;
        key.key.windowID = SDL_GetWindowID(host.Window().Handle());
        SDL_PushEvent(&key);
        host.Step();
    };
    ASSERT_FALSE(host.Window().IsFullScreen());
    pressF11(0);
    EXPECT_TRUE(host.Window().IsFullScreen());
    pressF11(1); // held: no flicker between the two
    EXPECT_TRUE(host.Window().IsFullScreen());
    // A fresh press after the held one leaves full screen, so one press makes one toggle however
    // long the key is held.
    pressF11(0);
    EXPECT_FALSE(host.Window().IsFullScreen());
    // The host consumes F11 entirely, the repeated event included.
    EXPECT_TRUE(app.inputs.empty());
}

TEST_F(SdlHostTest, WindowResizeIsReportedInPixelsAndRendersAtTheNewSize) {
    SdlHost host(app, Options());
    host.Step();
    // The window is resized from outside the host, which has to pick up the change in its next
    // Step.
    host.Window().SetSize({640, 360});
    host.Step();

    // Searched for anywhere in the log, because its exact position among the calls is not part of
    // the rule.
    EXPECT_NE(std::find(app.calls.begin(), app.calls.end(), "resize 640x360"), app.calls.end());
    const FrameImage frame = host.Renderer().ReadFrame();
    EXPECT_EQ(frame.width, 640);
    EXPECT_EQ(frame.height, 360);
    // x = 600 lies outside the old 360-pixel width, so the clear colour there shows that the whole
    // new area is drawn.
    EXPECT_EQ(frame.At(600, 300), (Color32{51, 0, 102, 255}));
}

TEST_F(SdlHostTest, MinimiseAndBackgroundPauseOnceAndResumeWhenAllAreOver) {
    SdlHost host(app, Options());
    host.Step();
    app.calls.clear();

    SDL_Event otherWindow{};
    otherWindow.type = SDL_WINDOWEVENT;
    otherWindow.window.event = SDL_WINDOWEVENT_MINIMIZED;
    // Any id other than the host's own will do; the offset makes sure it differs.
    otherWindow.window.windowID = SDL_GetWindowID(host.Window().Handle()) + 1000;
    SDL_PushEvent(&otherWindow);
    host.Step();
    EXPECT_FALSE(host.IsPaused()) << "another window was minimised";

    PushWindowEvent(host, SDL_WINDOWEVENT_MINIMIZED);
    host.Step();
    EXPECT_TRUE(host.IsPaused());
    SDL_Event background{};
    background.type = SDL_APP_DIDENTERBACKGROUND;
    SDL_PushEvent(&background);
    host.Step();
    // Two causes now hold the pause, the minimised window and the background. Restoring the window
    // removes just the first, so the host stays paused until the app returns to the foreground.
    PushWindowEvent(host, SDL_WINDOWEVENT_RESTORED);
    host.Step();
    EXPECT_TRUE(host.IsPaused()) << "still in the background";
    SDL_Event foreground{};
    foreground.type = SDL_APP_DIDENTERFOREGROUND;
    SDL_PushEvent(&foreground);
    host.Step();
    EXPECT_FALSE(host.IsPaused());

    // Keeps just the pause notices. Two overlapping causes must give one "paused" and one
    // "resumed", not a pair for each.
    std::vector<std::string> pauses;
    for (const std::string& call : app.calls) {
        if (call == "paused" || call == "resumed") {
            pauses.push_back(call);
        }
    }
    EXPECT_EQ(pauses, (std::vector<std::string>{"paused", "resumed"}));
    // One frame for each of the five Steps since the log was cleared, paused or not.
    EXPECT_EQ(std::count(app.calls.begin(), app.calls.end(), "frame"), 5)
        << "frames keep running while paused";
}

// The clear colour changes behind the host's back while the app says nothing changed: what
// the window holds shows whether the host drew and presented.
TEST_F(SdlHostTest, UnchangedFramesAreNeitherDrawnNorPresentedUntilThePictureIsLost) {
    SdlHost host(app, Options());
    host.Step();
    ASSERT_EQ(host.PresentedFrames(), 1u);
    app.changed = false;
    // Were the host to draw despite the unchanged report, the picture would turn red. It stays at
    // (51, 0, 102), the colour of the first frame.
    app.clear = Color{1.0f, 0.0f, 0.0f};
    host.Step();
    host.Step();
    EXPECT_EQ(host.PresentedFrames(), 1u);
    EXPECT_EQ(host.SkippedFrames(), 2u);
    EXPECT_EQ(host.Renderer().ReadFrame().At(200, 300), (Color32{51, 0, 102, 255}));
    // The first Step and the two skipped ones each ran OnFrame; what is saved is the drawing and
    // presenting, not the app's logic.
    EXPECT_EQ(std::count(app.calls.begin(), app.calls.end(), "frame"), 3) << "the frames still run";

    app.changed = true;
    host.Step();
    EXPECT_EQ(host.PresentedFrames(), 2u);
    EXPECT_EQ(host.Renderer().ReadFrame().At(200, 300), (Color32{255, 0, 0, 255}));

    // An exposed window or the end of a pause has lost its picture: it is drawn again
    // although the app reports no change.
    app.changed = false;
    app.clear = Color{0.0f, 0.0f, 1.0f};
    // The picture turns blue although the app reports no change, so the event alone forces the
    // redraw.
    PushWindowEvent(host, SDL_WINDOWEVENT_EXPOSED);
    host.Step();
    EXPECT_EQ(host.Renderer().ReadFrame().At(200, 300), (Color32{0, 0, 255, 255}));
    PushWindowEvent(host, SDL_WINDOWEVENT_MINIMIZED);
    host.Step();
    // Changed between minimising and restoring, so green can only come from a draw made after the
    // pause ended.
    app.clear = Color{0.0f, 1.0f, 0.0f};
    PushWindowEvent(host, SDL_WINDOWEVENT_RESTORED);
    host.Step();
    EXPECT_EQ(host.Renderer().ReadFrame().At(200, 300), (Color32{0, 255, 0, 255}));
    // The four are the first frame, the reported change, the exposure and the resume. The Step
    // that took in the minimise event presented nothing.
    EXPECT_EQ(host.PresentedFrames(), 4u);
}

TEST_F(SdlHostTest, CloseCallsOnQuitOnceAndEndsTheLoop) {
    SdlHost host(app, Options());
    host.Step();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Queued before Run, which loops until the host quits and would otherwise not return.
    SDL_PushEvent(&quit);

    EXPECT_EQ(host.Run(), 0);
    // Once the host has quit, a further Step returns false and must neither repeat OnQuit nor run
    // another frame, so "quit" stays the last entry.
    EXPECT_FALSE(host.Step());
    EXPECT_EQ(std::count(app.calls.begin(), app.calls.end(), "quit"), 1);
    EXPECT_EQ(app.calls.back(), "quit");
}

} // namespace
} // namespace Zarvek::Platform
