// The board of the game screen at its busiest: 40 pieces mid-game (some struck), 20 stored
// strike lines on the overlay in all three strike styles, and a FullJuice capture (screen
// flash, shockwave, sparks, board shake) in flight in every measured frame. Measured: one
// headless application frame (input, every-frame steps, routines, layout, draw-list build)
// and the same frame with the GL renderer submitting it to an offscreen context, each as
// median and 95th percentile of the main thread's CPU time (wall clock beside it) against
// the 2 ms frame goal; and the draw calls per frame (scene commands, with the bloom chain's
// full-screen passes counted apart) against the goal of at most 12. Figures are printed;
// nothing here fails on time.
//
// Run under SDL_VIDEODRIVER=offscreen (main sets it when the caller has not).

#include <benchmark/benchmark.h>

#include <time.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "client/services/CaptureFx.h"
#include "client/services/CaptureFxService.h"
#include "client/services/SpriteSet.h"
#include "client/services/StrikeRenderer.h"
#include "client/services/StrikeStyle.h"
#include "client/services/Theme.h"
#include "client/services/Themes.h"
#include "client/ui/BoardView.h"
#include "client/ui/GameFx.h"
#include "client/ui/HookList.h"
#include "client/ui/UiKit.h"
#include "core/GameState.h"
#include "core/Player.h"
#include "core/Pos.h"
#include "platform/app/Application.h"
#include "platform/gl/BloomSettings.h"
#include "platform/gl/GlRenderer.h"
#include "platform/random/RandomSource.h"
#include "platform/resources/AssetLocator.h"
#include "platform/scene/Node.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/time/RoutineHost.h"

namespace Zarvek::Client::UI {
namespace {

using Core::Pos;
using Services::CaptureFx;
using Services::StrikeStyle;
using SteadyClock = std::chrono::steady_clock;

constexpr float Delta = 1.0f / 60.0f;
constexpr int Width = 720;
constexpr int Height = 1280;
constexpr double FrameGoalMicros = 2000.0;
constexpr int DrawCallGoal = 12;
constexpr double BloomWallGoal = 1.5;
// Twenty seconds of play at 60 frames a second: about thirty captures start to end; half a
// second for a smoke run, which only checks that the benchmark still works.
const int MeasuredFrames = std::getenv("ZARVEK_BENCH_SMOKE") ? 30 : 1200;
const int WarmFrames = std::getenv("ZARVEK_BENCH_SMOKE") ? 5 : 60;
constexpr float StrikeThickness = 14.0f;

// Mid-game in the board's cell encoding: 1 / 2 live X / O, -1 / -2 struck. 40 pieces, nine
// of them struck (row 0, columns 4-6; column 0, rows 2-4; column 3, rows 5-7).
constexpr std::array<std::int32_t, 64> MidGame{
    1,  2, 0, 1,  -1, -1, -1, 0, //
    0,  2, 1, 0,  2,  0,  1,  2, //
    -2, 0, 1, 2,  0,  1,  2,  0, //
    -2, 1, 0, 0,  2,  0,  2,  1, //
    -2, 0, 2, 1,  0,  1,  0,  0, //
    0,  1, 0, -1, 2,  0,  1,  2, //
    2,  0, 1, -1, 0,  2,  0,  1, //
    1,  2, 0, -1, 2,  0,  1,  0, //
};

// One stored strike: `length` cells from `from`, stepping (dr, dc) each cell.
struct StrikeLine {
    Pos from;
    int dr = 0;
    int dc = 0;
    int length = 3;
};

// Twenty strikes of three to five cells along all four axes, spread over the whole board,
// so the overlay carries as many strokes as a long, high-scoring match leaves behind.
const std::array<StrikeLine, 20> StoredStrikes{{
    {{0, 4}, 0, 1, 3},  {{2, 0}, 1, 0, 3},  {{5, 3}, 1, 0, 3},  {{1, 1}, 0, 1, 4},  {{3, 2}, 0, 1, 5},
    {{6, 0}, 0, 1, 3},  {{7, 4}, 0, 1, 4},  {{0, 7}, 1, 0, 4},  {{4, 6}, 1, 0, 3},  {{1, 5}, 1, 0, 3},
    {{0, 0}, 1, 1, 4},  {{2, 2}, 1, 1, 5},  {{4, 1}, 1, 1, 3},  {{1, 4}, 1, 1, 3},  {{3, 5}, 1, 1, 3},
    {{0, 6}, 1, -1, 4}, {{2, 7}, 1, -1, 5}, {{4, 4}, 1, -1, 3}, {{5, 7}, 1, -1, 3}, {{1, 3}, 1, -1, 3},
}};

// The line the capture effect plays on, again and again: four cells of row 4.
const std::vector<Pos> CaptureCells{{4, 2}, {4, 3}, {4, 4}, {4, 5}};

std::vector<Pos> CellsOf(const StrikeLine& line) {
    std::vector<Pos> cells;
    for (int i = 0; i < line.length; ++i) {
        cells.emplace_back(line.from.R + i * line.dr, line.from.C + i * line.dc);
    }
    return cells;
}

Services::SpriteSet PaintedSprites() {
    Services::SpriteSet sprites;
    sprites.Fill();
    return sprites;
}

// A headless application on the reference window holding only the game screen's board:
// the board view with the collaborators the game gives it (the real painted sprites, the
// kit, the strike renderer, the particle service, the game effects), the mid-game position
// painted, the stored strikes on its overlay, and a FullJuice capture that the benchmarks
// restart between frames whenever the last one has played out. The effects' routines run
// on a host of their own, so "no routine running" means "no capture in flight".
class BoardScene {
public:
    BoardScene() {
        _app.Resize(Width, Height);
        _app.SetClearColor(Theme().Bg);
        Platform::Node& game = _app.Canvas().CreateChild("Game");
        UiKit::Stretch(game, 0.0f, 0.0f, 0.0f, 0.0f);
        _board = std::make_unique<BoardView>(
            _app.Canvas(), _theme, _sprites.Round, _sprites.Glow, _sprites.X, _sprites.O, [](int, int) {},
            _host, _random);
        _board->Build(game);
        _board->SetLandscapeReserve(290.0f);
        _board->SetReserves(288.0f, 165.0f);
        _app.Step(Delta);

        _state = std::make_unique<Core::GameState>(
            Core::GameState::FromSnapshot(MidGame, Core::Player::X, 21, 18));
        _board->RenderState(*_state);
        DrawStoredStrikes();
    }

    // The scene's press feedback and particles talk to the host when they go, so the tree
    // is taken down while the host still exists.
    ~BoardScene() {
        Platform::Node& root = _app.Canvas();
        while (root.ChildCount() > 0) {
            root.Child(root.ChildCount() - 1).Destroy();
        }
        _app.Tree().ReleaseDestroyed();
    }
    BoardScene(const BoardScene&) = delete;
    BoardScene& operator=(const BoardScene&) = delete;

    // Starts a fresh capture when none is running. Called between frames, outside the
    // measured time: the frame figure is the cost of carrying the effect, not of starting it.
    void KeepCaptureInFlight() {
        if (_host.RunningCount() == 0) {
            _fx.PlayCapture(CaptureCells, _state->Board());
            ++_captures;
        }
    }

    void Step() { _app.Step(Delta); }
    void Warm(int frames) {
        for (int i = 0; i < frames; ++i) {
            KeepCaptureInFlight();
            Step();
        }
    }

    Platform::Application& App() { return _app; }
    int Captures() const { return _captures; }
    // True while every node of the stored strikes is still on the overlay: a layout pass
    // (which empties the overlay) would make the figures describe a bare board.
    bool StrikesIntact() const {
        return !_strikeNodes.empty() && std::all_of(_strikeNodes.begin(), _strikeNodes.end(),
                                                    [](const auto& node) { return !node.IsGone(); });
    }

private:
    static const Services::Theme& Theme() { return Services::Themes::All().front(); }

    // Strokes in the striking player's colour, the styles taken in turn.
    void DrawStoredStrikes() {
        const std::array<StrikeStyle, 3> styles{StrikeStyle::Dissolve, StrikeStyle::Spray,
                                                StrikeStyle::NeonGlow};
        for (std::size_t i = 0; i < StoredStrikes.size(); ++i) {
            _strikeStyle = styles[i % styles.size()];
            const Platform::Color col = i % 2 == 0 ? Theme().X : Theme().O;
            _fx.DrawStrike(CellsOf(StoredStrikes[i]), StrikeThickness, &_strikeNodes, col);
        }
    }

    // Declaration order is construction order: the application first (everything draws on
    // its tree and runs on its scheduler), the board view and the effects last.
    Platform::Application _app{Platform::AssetLocator("/nonexistent-zarvek-assets")};
    Platform::RoutineHost _host{_app.Scheduler()};
    Platform::RandomSource _random{20250101};
    ThemeGetter _theme = [] { return Theme(); };
    StrikeStyle _strikeStyle = StrikeStyle::Dissolve;
    Services::SpriteSet _sprites = PaintedSprites();
    std::shared_ptr<HookList> _reskinHooks = std::make_shared<HookList>();
    std::shared_ptr<HookList> _shadowHooks = std::make_shared<HookList>();
    UiKit _ui{_sprites, _theme, _reskinHooks, _shadowHooks, _host};
    Services::StrikeRenderer _strike{_sprites.Bar, _sprites.Disc, _random};
    Services::CaptureFxService _particles{_host, _sprites.Disc, _sprites.Ring, _random};
    std::unique_ptr<BoardView> _board;
    std::unique_ptr<Core::GameState> _state;
    GameFx _fx{_host,        _ui,    [this] { return _board.get(); }, _particles,
               _strike,      _theme, [this] { return _strikeStyle; }, [] { return CaptureFx::FullJuice; },
               _sprites.Glow};
    GameFx::Bag _strikeNodes;
    int _captures = 0;
};

// The main thread's own CPU time. Wall time of a GL frame also holds the waits for the
// offscreen driver, whose software rasteriser stands in for a GPU on its own threads.
std::chrono::nanoseconds ThreadCpuNow() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Per-frame times of one run, wall clock and main-thread CPU, reported as median and
// 95th percentile in microseconds.
class FrameSamples {
public:
    explicit FrameSamples(std::size_t expected) {
        _wall.reserve(expected);
        _cpu.reserve(expected);
    }
    // Times one frame; returns its wall time in seconds for the benchmark's manual timing.
    template <class Frame> double Measure(Frame&& frame) {
        const auto cpuStarted = ThreadCpuNow();
        const auto started = SteadyClock::now();
        frame();
        const auto elapsed = SteadyClock::now() - started;
        const auto cpu = ThreadCpuNow() - cpuStarted;
        _wall.push_back(std::chrono::duration<double, std::micro>(elapsed).count());
        _cpu.push_back(std::chrono::duration<double, std::micro>(cpu).count());
        return std::chrono::duration<double>(elapsed).count();
    }
    double Wall(double fraction) const { return Percentile(_wall, fraction); }
    double Cpu(double fraction) const { return Percentile(_cpu, fraction); }

private:
    static double Percentile(std::vector<double> values, double fraction) {
        if (values.empty()) {
            return 0.0;
        }
        std::sort(values.begin(), values.end());
        const auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(values.size())));
        return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
    }

    std::vector<double> _wall;
    std::vector<double> _cpu;
};

std::string Verdict(bool met) {
    return met ? "within goal" : "OVER GOAL";
}

void ReportFrameTimes(benchmark::State& state, const FrameSamples& samples, const BoardScene& scene) {
    state.counters["cpu_median_us"] = samples.Cpu(0.5);
    state.counters["cpu_p95_us"] = samples.Cpu(0.95);
    state.counters["wall_median_us"] = samples.Wall(0.5);
    state.counters["wall_p95_us"] = samples.Wall(0.95);
    state.counters["captures"] = scene.Captures();
    if (!scene.StrikesIntact()) {
        state.SkipWithError("the stored strikes left the overlay during the run");
    }
}

// The application's own frame, no GPU: the CPU side the frame budget is about.
void BoardFrameHeadless(benchmark::State& state) {
    BoardScene scene;
    scene.Warm(WarmFrames);
    FrameSamples samples(MeasuredFrames);
    std::size_t commands = 0;
    for (auto _ : state) {
        scene.KeepCaptureInFlight();
        state.SetIterationTime(samples.Measure([&] { scene.Step(); }));
        commands = std::max(commands, scene.App().Draw().Commands().size());
    }
    ReportFrameTimes(state, samples, scene);
    state.counters["draw_commands"] = static_cast<double>(commands);
    state.SetLabel("goal CPU median < 2 ms: " + Verdict(samples.Cpu(0.5) < FrameGoalMicros));
}
BENCHMARK(BoardFrameHeadless)->UseManualTime()->Iterations(MeasuredFrames)->Unit(benchmark::kMicrosecond);

// The same frame with the GL renderer submitting it (scene, bloom, composite) to the
// offscreen context. The driver is made to finish each frame outside the measured time,
// yet each bloom pass samples what the pass before it drew, so the software rasteriser is
// still waited on inside Render: the wall figures carry those waits. The main thread's CPU
// figures hold the frame, the submission and whatever the driver does on that thread.
// Run with the game's bloom and without it, to show what the chain adds.
void BoardFrameWithGl(benchmark::State& state) {
    Platform::SdlWindowOptions options;
    options.width = Width;
    options.height = Height;
    options.vsync = false;
    Platform::SdlWindow window(options);
    Platform::GlRenderer renderer;
    renderer.SetOutput(Platform::RenderOutput::Offscreen);
    Platform::BloomSettings bloom;
    bloom.enabled = state.range(0) != 0;
    renderer.SetBloom(bloom);
    BoardScene scene;
    for (int i = 0; i < WarmFrames; ++i) {
        scene.Warm(1);
        renderer.Render(scene.App().Draw(), scene.App().ClearColor(), Width, Height);
    }
    glFinish();

    FrameSamples samples(MeasuredFrames);
    int drawCalls = 0;
    int postPasses = 0;
    int quads = 0;
    for (auto _ : state) {
        scene.KeepCaptureInFlight();
        state.SetIterationTime(samples.Measure([&] {
            scene.Step();
            renderer.Render(scene.App().Draw(), scene.App().ClearColor(), Width, Height);
        }));
        glFinish();
        const Platform::RenderStats& stats = renderer.LastFrameStats();
        drawCalls = std::max(drawCalls, stats.drawCalls);
        postPasses = std::max(postPasses, stats.postPasses);
        quads = std::max(quads, stats.quads);
    }
    ReportFrameTimes(state, samples, scene);
    state.counters["draw_calls"] = drawCalls;
    // Every pass after the scene's draws: the bloom chain's and the final composite.
    state.counters["full_screen_passes"] = postPasses;
    state.counters["quads"] = quads;
    state.SetLabel("goals: CPU median < 2 ms: " + Verdict(samples.Cpu(0.5) < FrameGoalMicros) +
                   "; draw calls <= " + std::to_string(DrawCallGoal) + ": " +
                   Verdict(drawCalls <= DrawCallGoal));
}
BENCHMARK(BoardFrameWithGl)
    ->ArgName("bloom")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Iterations(MeasuredFrames)
    ->Unit(benchmark::kMicrosecond);

// What the bloom adds to a frame's wall time: every frame is stepped once and submitted
// twice, by a renderer with the game's bloom and by one without, each finished by the driver
// inside its own measured span, so both figures describe the same frames.
void BloomCost(benchmark::State& state) {
    Platform::SdlWindowOptions options;
    options.width = Width;
    options.height = Height;
    options.vsync = false;
    Platform::SdlWindow window(options);
    Platform::GlRenderer withBloom;
    Platform::GlRenderer without;
    withBloom.SetOutput(Platform::RenderOutput::Offscreen);
    without.SetOutput(Platform::RenderOutput::Offscreen);
    Platform::BloomSettings off;
    off.enabled = false;
    without.SetBloom(off);
    BoardScene scene;
    scene.Warm(WarmFrames);

    FrameSamples bloomed(MeasuredFrames);
    FrameSamples plain(MeasuredFrames);
    FrameSamples step(MeasuredFrames);
    const auto submit = [&](Platform::GlRenderer& renderer) {
        renderer.Render(scene.App().Draw(), scene.App().ClearColor(), Width, Height);
        glFinish();
    };
    for (auto _ : state) {
        scene.KeepCaptureInFlight();
        const double stepSeconds = step.Measure([&] { scene.Step(); });
        const double bloomSeconds = bloomed.Measure([&] { submit(withBloom); });
        plain.Measure([&] { submit(without); });
        state.SetIterationTime(stepSeconds + bloomSeconds);
    }
    const double frameWithBloom = step.Wall(0.5) + bloomed.Wall(0.5);
    const double frameWithout = step.Wall(0.5) + plain.Wall(0.5);
    const double ratio = frameWithout > 0.0 ? frameWithBloom / frameWithout : 0.0;
    state.counters["frame_wall_median_us"] = frameWithBloom;
    state.counters["frame_wall_median_without_bloom_us"] = frameWithout;
    state.counters["bloom_wall_ratio"] = ratio;
    state.counters["draw_calls"] = withBloom.LastFrameStats().drawCalls;
    state.counters["full_screen_passes"] = withBloom.LastFrameStats().postPasses;
    state.counters["full_screen_passes_without_bloom"] = without.LastFrameStats().postPasses;
    state.SetLabel("goal: wall with bloom <= " + std::to_string(BloomWallGoal).substr(0, 3) +
                   "x without: " + Verdict(ratio <= BloomWallGoal));
}
BENCHMARK(BloomCost)->UseManualTime()->Iterations(MeasuredFrames)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace Zarvek::Client::UI

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
