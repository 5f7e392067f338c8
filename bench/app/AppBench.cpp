// The whole game's figures: start-up to the first presented frame through the real window
// host (offscreen), the CPU cost of one game-screen frame in the middle of a match (update,
// routines, layout and batching; and the same with the GL submission), the draw calls of
// such frames, and the resident memory of a running game. Run under SDL_VIDEODRIVER=offscreen.

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "client/app/GameController.h"
#include "client/app/GameRuntime.h"
#include "core/GameState.h"
#include "core/Pos.h"
#include "platform/app/TestDriver.h"
#include "platform/audio/AudioDevice.h"
#include "platform/gl/GlRenderer.h"
#include "platform/sdl/SdlHost.h"
#include "platform/sdl/SdlWindow.h"

extern char** environ;

namespace {

using Zarvek::Client::App::GameRuntime;
using Zarvek::Core::Pos;
using Zarvek::Platform::GlRenderer;
using Zarvek::Platform::TestDriver;

constexpr float Delta = 1.0f / 60.0f;
// The client's resident memory budget, printed beside the figure.
constexpr const char* MemoryBudgetLabel = "budget: 150 MB resident";

// Half a match of two players with strikes for both sides, ending with X to move.
const std::vector<Pos> MidMatch{{0, 0}, {7, 0}, {0, 1}, {7, 1}, {0, 2}, {7, 2}, {3, 3}, {4, 4},
                                {2, 5}, {5, 2}, {3, 6}, {6, 6}, {1, 4}, {4, 1}, {0, 7}, {5, 5},
                                {1, 7}, {6, 3}, {2, 7}, {3, 0}, {5, 7}, {2, 1}, {6, 0}, {1, 1},
                                {4, 6}, {3, 5}, {6, 5}, {2, 3}, {4, 2}, {7, 7}};

std::filesystem::path FreshPrefs(const char* tag) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("zarvek-bench-app-" + std::string(tag) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir / "prefs.json";
}

Zarvek::Platform::AudioDeviceOptions SilentAudio() {
    Zarvek::Platform::AudioDeviceOptions options;
    options.deviceName = "no such device";
    return options;
}

// A game past its start-up, on the game screen in the middle of a match, all effects over.
class MidMatchGame {
public:
    MidMatchGame() : _runtime(FreshPrefs("frame"), SilentAudio()), _driver(_runtime.App()) {
        _runtime.App().Resize(720, 1280);
        _driver.AdvanceFrames(2);
        _driver.Tap("Btn_Пропустить");
        _driver.Tap("Btn_Два игрока");
        for (const Pos& p : MidMatch) {
            Play(p);
        }
        _driver.AdvanceSeconds(2.0f);
    }

    GameRuntime& Runtime() { return _runtime; }
    TestDriver& Driver() { return _driver; }

    void Play(Pos p) {
        _driver.Tap("Cell_" + std::to_string(p.R) + "_" + std::to_string(p.C));
        while (_runtime.Controller()->IsChoosing()) {
            _driver.Tap("Plate");
        }
        for (int i = 0; i < 300 && _runtime.Controller()->IsBusy(); ++i) {
            _driver.AdvanceFrames(1);
        }
    }

private:
    GameRuntime _runtime;
    TestDriver _driver;
};

// The offscreen GL context the frame benchmarks draw with.
struct Gl {
    Zarvek::Platform::SdlWindow window;
    GlRenderer renderer;
    Gl() { renderer.SetOutput(Zarvek::Platform::RenderOutput::Offscreen); }
};

void StartupToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        GameRuntime runtime(FreshPrefs("startup"), SilentAudio());
        Zarvek::Platform::SdlHost host(runtime);
        runtime.UseRenderer(&host.Renderer());
        host.Step();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
        state.SetIterationTime(elapsed.count());
        benchmark::DoNotOptimize(host.TimeToFirstFrame());
    }
}
BENCHMARK(StartupToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Update, routines, layout and batching of an idle game-screen frame mid-match.
void GameScreenFrameCpu(benchmark::State& state) {
    MidMatchGame game;
    for (auto _ : state) {
        game.Runtime().OnFrame(Delta);
    }
}
BENCHMARK(GameScreenFrameCpu)->Unit(benchmark::kMicrosecond);

// The same frame with its GL submission and bloom, and the draw calls it takes.
void GameScreenFrameWithGl(benchmark::State& state) {
    Gl gl;
    MidMatchGame game;
    game.Runtime().UseRenderer(&gl.renderer);
    for (auto _ : state) {
        game.Runtime().OnFrame(Delta);
        gl.renderer.Render(game.Runtime().GetDrawList(), game.Runtime().GetClearColor(), 720, 1280);
    }
    state.counters["draw_calls"] = gl.renderer.LastFrameStats().drawCalls;
    state.counters["quads"] = gl.renderer.LastFrameStats().quads;
}
BENCHMARK(GameScreenFrameWithGl)->Unit(benchmark::kMicrosecond);

// Frames while a strike plays out (line, flash, particles, shake, floats). Each iteration
// is a whole move; the manual time is the CPU side of its frames only (update, routines,
// layout, batching), the GL submission of every frame running untimed beside it to count
// the draw calls. us_per_frame is the figure to hold against the per-frame budget.
void GameScreenFrameDuringStrike(benchmark::State& state) {
    Gl gl;
    int maxDrawCalls = 0;
    std::int64_t frames = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        MidMatchGame game;
        const Zarvek::Core::GameState& match = *game.Runtime().Controller()->State();
        // The first cell where the side to move strikes without having to choose.
        Pos strike{-1, -1};
        for (const Pos p : match.Board().EmptyCells()) {
            const auto caps = match.Preview(p);
            if (!caps.Empty() && !caps[0].NeedsChoice() && strike.R < 0) {
                strike = p;
            }
        }
        if (strike.R < 0) {
            state.SkipWithError("no strike left in the scripted match");
            break;
        }
        game.Driver().Tap("Cell_" + std::to_string(strike.R) + "_" + std::to_string(strike.C));
        double moveSeconds = 0.0;
        while (game.Runtime().Controller()->IsBusy()) {
            const auto started = std::chrono::steady_clock::now();
            game.Runtime().OnFrame(Delta);
            moveSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            gl.renderer.Render(game.Runtime().GetDrawList(), game.Runtime().GetClearColor(), 720, 1280);
            maxDrawCalls = std::max(maxDrawCalls, gl.renderer.LastFrameStats().drawCalls);
            ++frames;
        }
        state.SetIterationTime(moveSeconds);
        seconds += moveSeconds;
    }
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    state.counters["us_per_frame"] = frames > 0 ? seconds * 1e6 / static_cast<double>(frames) : 0.0;
    state.counters["max_draw_calls"] = maxDrawCalls;
}
BENCHMARK(GameScreenFrameDuringStrike)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

long ResidentKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::strtol(line.c_str() + std::char_traits<char>::length(field), nullptr, 10);
        }
    }
    return -1;
}

// Resident memory of a running game mid-match: first headless (the game's own share), then
// once it has drawn its frames through the offscreen GL driver. main runs it in a process
// of its own, so what earlier benchmarks left behind (their games, their GL contexts, the
// driver's caches) does not inflate the figures.
void ResidentMemory(benchmark::State& state) {
    const long before = ResidentKilobytes("VmRSS:");
    MidMatchGame game;
    const long headless = ResidentKilobytes("VmRSS:");
    Gl gl;
    for (auto _ : state) {
        for (int i = 0; i < 60; ++i) {
            game.Runtime().OnFrame(Delta);
            gl.renderer.Render(game.Runtime().GetDrawList(), game.Runtime().GetClearColor(), 720, 1280);
        }
    }
    state.counters["process_start_MB"] = static_cast<double>(before) / 1024.0;
    state.counters["headless_MB"] = static_cast<double>(headless) / 1024.0;
    state.counters["rss_MB"] = static_cast<double>(ResidentKilobytes("VmRSS:")) / 1024.0;
    state.counters["peak_rss_MB"] = static_cast<double>(ResidentKilobytes("VmHWM:")) / 1024.0;
    state.SetLabel(MemoryBudgetLabel);
}
BENCHMARK(ResidentMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// Without a filter of the caller's, every benchmark but the memory one runs here, then this
// program runs itself again for the memory one alone.
int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    const std::string filter = benchmark::GetBenchmarkFilter();
    if (!filter.empty() && filter != "." && filter != "all") {
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    }
    benchmark::RunSpecifiedBenchmarks("-ResidentMemory");
    benchmark::Shutdown();
    std::fflush(stdout);
    std::string self = "/proc/self/exe";
    std::string alone = "--benchmark_filter=^ResidentMemory";
    char* args[] = {self.data(), alone.data(), nullptr};
    pid_t child = -1;
    if (posix_spawn(&child, self.c_str(), nullptr, nullptr, args, environ) != 0) {
        return 1;
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
