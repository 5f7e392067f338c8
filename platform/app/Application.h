#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/base/Color.h"
#include "platform/base/InputEvent.h"
#include "platform/gfx/DrawList.h"
#include "platform/gfx/DrawListSnapshot.h"
#include "platform/gfx/TextureAtlas.h"
#include "platform/resources/AssetLocator.h"
#include "platform/scene/CallbackList.h"
#include "platform/scene/DrawWalker.h"
#include "platform/scene/EventSystem.h"
#include "platform/scene/Scene.h"
#include "platform/text/TextEngine.h"
#include "platform/time/FrameClock.h"
#include "platform/time/RoutineScheduler.h"

namespace Zarvek::Platform {

class TextEngineBackend;

// The application host without a window: it owns the canvas and its UI tree, the event
// system, the frame clock, the routine scheduler, the text engine, the texture atlas that
// sprites and glyphs share, and the frame's draw list, and runs one frame per Step in this
// order:
//   1. queued input is dispatched (handlers run at once);
//   2. every-frame steps run in the order they were added;
//   3. timed routines resume;
//   4. layout runs on what changed, then resize notifications, settled in a few rounds;
//   5. control tints advance and the draw list is built;
//   6. nodes and components destroyed during the frame are freed (the safe point).
// The SDL host feeds it window sizes, input events and raw frame times and renders Draw()
// with ClearColor(), but only for frames whose picture changed (FrameChanged); the test
// driver does the same with fixed steps.
class Application {
public:
    using StepToken = std::uint64_t;

    explicit Application(AssetLocator assets);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Section: what it owns.
    Node& Canvas() { return _scene.Root(); }
    Scene& Tree() { return _scene; }
    EventSystem& Events() { return _events; }
    FrameClock& Clock() { return _clock; }
    RoutineScheduler& Scheduler() { return _scheduler; }
    TextEngine& Text() { return _text; }
    // Pages shared by the glyphs and every small sprite texture drawn.
    TextureAtlas& Atlas() { return _atlas; }
    const AssetLocator& Assets() const { return _assets; }
    const DrawList& Draw() const { return _draw; }

    // The camera's solid clear colour behind everything drawn.
    Color ClearColor() const { return _clearColor; }
    void SetClearColor(Color color) { _clearColor = color; }

    // Section: feeding it.
    // Window size in pixels; a zero or negative size (minimised) keeps the canvas.
    void Resize(int widthPx, int heightPx);
    int WindowWidth() const { return _scene.WindowWidth(); }
    int WindowHeight() const { return _scene.WindowHeight(); }
    // Dispatched at the start of the next Step.
    void QueueInput(InputEvent event);
    // A long-lived object's per-frame step; runs every frame from the next Step on.
    StepToken AddEveryFrame(std::function<void()> step);
    bool RemoveEveryFrame(StepToken token);

    // One frame; rawDelta is the wall-clock time since the previous frame in seconds.
    void Step(float rawDelta);
    std::uint64_t FrameCount() const { return _clock.FrameCount(); }
    // Whether the last Step built a picture that differs from the one before it: other
    // quads, a texture repainted, another clear colour or window size. An unchanged screen
    // (an idle menu, a routine that only waits) reports false, and a host may then skip
    // drawing and presenting the frame, since the picture shown is already this one.
    bool FrameChanged() const { return _frameChanged; }
    // Makes the next Step report a change whatever it builds: for a host whose shown
    // picture was lost (a window exposed again, a new renderer).
    void InvalidateFrame() { _drawn.Reset(); }

    // Section: application paused / resumed (minimised, hidden, sent to the background).
    void SetPaused(bool paused);
    bool IsPaused() const { return _paused; }
    CallbackList<bool>& OnPausedChanged() { return _onPausedChanged; }

private:
    struct EveryFrameStep {
        StepToken token;
        // Shared so a step that adds steps (growing the list) does not move itself.
        std::shared_ptr<const std::function<void()>> step;
        bool active;
    };

    void DispatchInput();
    void RunEveryFrameSteps();
    void NoteWhatChanged();

    // Declaration order is destruction order in reverse: the scene (whose components may
    // host routines) goes before the scheduler, the text engine before its asset locator,
    // and the atlas after everything that draws from it.
    AssetLocator _assets;
    TextureAtlas _atlas;
    FrameClock _clock;
    RoutineScheduler _scheduler;
    TextEngine _text;
    std::unique_ptr<TextEngineBackend> _textBackend;
    Scene _scene;
    EventSystem _events;
    DrawWalker _walker;
    DrawList _draw;
    Color _clearColor = Color::Black();
    // What the last changed frame showed, to tell an unchanged frame from a changed one.
    DrawListSnapshot _drawn;
    Color _drawnClearColor = Color::Black();
    int _drawnWidth = 0;
    int _drawnHeight = 0;
    bool _frameChanged = true;

    std::vector<InputEvent> _queuedInput;
    std::vector<InputEvent> _dispatching;
    std::vector<EveryFrameStep> _everyFrame;
    StepToken _nextStepToken = 1;
    bool _stepsRemoved = false;

    bool _paused = false;
    CallbackList<bool> _onPausedChanged;
};

} // namespace Zarvek::Platform
