// Renderer figures: CPU time per frame to build and submit a game-screen-sized draw list
// (about 700 quads), draw calls per frame, and the time from process start to the first
// presented frame of an empty scene. Runs offscreen unless SDL_VIDEODRIVER says otherwise.
//
// Sections: a hand-built screen; the frame benchmarks; start-up to first frame (a child
// process of this program); main.

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/DrawList.h"
#include "platform/gfx/Texture.h"
#include "platform/gl/GlRenderer.h"
#include "platform/sdl/SdlHost.h"
#include "platform/sdl/SdlWindow.h"

extern char** environ;

namespace Zarvek::Platform {
namespace {

constexpr int Width = 720;
constexpr int Height = 1280;
constexpr const char* ChildFlag = "--first-frame-child";

// ---- A hand-built screen --------------------------------------------------------------

// The textures a game screen draws from: backdrop, vignette, rounded panel, marks, glows
// and a glyph atlas page. Their pixels do not matter to the figures, only their count.
struct ScreenTextures {
    ScreenTextures() {
        for (auto& t : all) {
            t = std::make_unique<Texture>(64, 64);
            t->Fill(Color32{255, 255, 255, 200});
        }
    }
    std::array<std::unique_ptr<Texture>, 6> all;
    const Texture* Backdrop() const { return all[0].get(); }
    const Texture* Vignette() const { return all[1].get(); }
    const Texture* Panel() const { return all[2].get(); }
    const Texture* Mark() const { return all[3].get(); }
    const Texture* Glow() const { return all[4].get(); }
    const Texture* Glyphs() const { return all[5].get(); }
};

void AddRect(DrawList& list, const Texture* t, float x, float y, float w, float h, Color c,
             const std::optional<ClipRect>& clip = std::nullopt) {
    list.AddQuad(t, clip, {Vector2{x, y}, Vector2{x + w, y}, Vector2{x + w, y + h}, Vector2{x, y + h}},
                 Rect{0, 0, 1, 1}, c);
}

// A nine-sliced panel: nine quads of one texture.
void AddSliced(DrawList& list, const Texture* t, float x, float y, float w, float h, Color c) {
    const float b = 12.0f;
    const std::array<float, 4> xs{x, x + b, x + w - b, x + w};
    const std::array<float, 4> ys{y, y + b, y + h - b, y + h};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            AddRect(list, t, xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row], c);
        }
    }
}

// About what the game screen draws mid-match, layer by layer as the scene walks it:
// backdrop, board cells, marks, their glows, HUD panels, labels (one quad per glyph,
// a clipped scrolling line among them) and the buttons.
void BuildScreen(DrawList& list, const ScreenTextures& tex) {
    list.Clear();
    AddRect(list, tex.Backdrop(), 0, 0, Width, Height, Color::White());
    AddRect(list, tex.Vignette(), 0, 0, Width, Height, Color{0, 0, 0, 0.4f});
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            AddRect(list, tex.Panel(), 40.0f + c * 80.0f, 300.0f + r * 80.0f, 76, 76,
                    Color{0.2f, 0.25f, 0.3f});
        }
    }
    for (int i = 0; i < 40; ++i) {
        AddRect(list, tex.Mark(), 44.0f + (i % 8) * 80.0f, 304.0f + (i / 8) * 80.0f, 68, 68,
                Color{1, 0.4f, 0.3f});
    }
    for (int i = 0; i < 40; ++i) {
        AddRect(list, tex.Glow(), 30.0f + (i % 8) * 80.0f, 290.0f + (i / 8) * 80.0f, 96, 96,
                Color{1, 0.6f, 0.4f, 0.5f});
    }
    for (int i = 0; i < 10; ++i) {
        AddSliced(list, tex.Panel(), 20.0f + (i % 2) * 350.0f, 1000.0f + (i / 2) * 50.0f, 330, 44,
                  Color{0.1f, 0.1f, 0.15f, 0.9f});
    }
    for (int i = 0; i < 360; ++i) {
        AddRect(list, tex.Glyphs(), 30.0f + (i % 40) * 16.0f, 1010.0f + (i / 40) * 26.0f, 14, 20,
                Color::White());
    }
    const ClipRect ticker{20, 960, 680, 30};
    for (int i = 0; i < 40; ++i) {
        AddRect(list, tex.Glyphs(), 10.0f + i * 18.0f, 965, 14, 20, Color{1, 1, 0.6f}, ticker);
    }
    for (int i = 0; i < 8; ++i) {
        AddSliced(list, tex.Panel(), 20.0f + (i % 4) * 175.0f, 60.0f + (i / 4) * 110.0f, 165, 100,
                  Color{0.3f, 0.5f, 0.9f});
    }
}

// One offscreen context and renderer for all frame benchmarks.
struct OffscreenRenderer {
    OffscreenRenderer() {
        SdlWindowOptions options;
        options.width = Width / 2;
        options.height = Height / 2;
        options.vsync = false;
        window = std::make_unique<SdlWindow>(options);
        renderer = std::make_unique<GlRenderer>();
        if (window->IsOffscreen()) {
            renderer->SetOutput(RenderOutput::Offscreen);
        }
    }
    ~OffscreenRenderer() {
        renderer.reset();
        window.reset();
    }
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<GlRenderer> renderer;
};

OffscreenRenderer& Shared() {
    static OffscreenRenderer shared;
    return shared;
}

void ReportFrame(benchmark::State& state, const GlRenderer& renderer) {
    const RenderStats& stats = renderer.LastFrameStats();
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["post_passes"] = stats.postPasses;
    state.counters["quads"] = stats.quads;
}

// ---- The frame benchmarks -------------------------------------------------------------

void BM_BuildDrawList(benchmark::State& state) {
    const ScreenTextures tex;
    DrawList list;
    for (auto _ : state) {
        BuildScreen(list, tex);
        benchmark::DoNotOptimize(list.Commands().data());
    }
    state.counters["quads"] = static_cast<double>(list.QuadCount());
    state.counters["commands"] = static_cast<double>(list.Commands().size());
}
BENCHMARK(BM_BuildDrawList)->Unit(benchmark::kMicrosecond);

// CPU side of a frame: batching (building the list) plus submission (Render()). The GPU
// is drained outside the timed part, so a slow software rasteriser does not count.
void BM_FrameBatchAndSubmit(benchmark::State& state) {
    OffscreenRenderer& gl = Shared();
    BloomSettings bloom;
    bloom.enabled = state.range(0) != 0;
    gl.renderer->SetBloom(bloom);
    const ScreenTextures tex;
    DrawList list;
    BuildScreen(list, tex);
    gl.renderer->Render(list, Color{0.1f, 0.1f, 0.15f}, Width, Height); // uploads the textures once
    glFinish();
    for (auto _ : state) {
        BuildScreen(list, tex);
        gl.renderer->Render(list, Color{0.1f, 0.1f, 0.15f}, Width, Height);
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    ReportFrame(state, *gl.renderer);
}
BENCHMARK(BM_FrameBatchAndSubmit)->ArgName("bloom")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The same frame including the GPU's work, for reference (on this machine a software
// rasteriser, so the figure says little about a real GPU).
void BM_FrameWithGpu(benchmark::State& state) {
    OffscreenRenderer& gl = Shared();
    gl.renderer->SetBloom(BloomSettings{});
    const ScreenTextures tex;
    DrawList list;
    BuildScreen(list, tex);
    for (auto _ : state) {
        gl.renderer->Render(list, Color{0.1f, 0.1f, 0.15f}, Width, Height);
        glFinish();
    }
    ReportFrame(state, *gl.renderer);
}
BENCHMARK(BM_FrameWithGpu)->Unit(benchmark::kMillisecond);

// ---- Start-up to first frame ----------------------------------------------------------

// An application with nothing to show: the host still clears, runs bloom and presents.
class EmptyApp : public IHostApplication {
public:
    void OnInput(const InputEvent&) override {}
    void OnResize(int, int) override {}
    void OnFrame(float) override {}
    const DrawList& GetDrawList() override { return _list; }
    Color GetClearColor() override { return Color{0.1f, 0.1f, 0.15f}; }
    void OnPausedChanged(bool) override {}
    void OnQuit() override {}

private:
    DrawList _list;
};

using Clock = std::chrono::steady_clock;

std::int64_t NowNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// In the child: open the window, present one frame, print the seconds since the parent
// spawned us (steady_clock is the system-wide monotonic clock) and the host's own figure.
int RunFirstFrameChild(std::int64_t spawnedAt) {
    EmptyApp app;
    SdlWindowOptions options;
    options.vsync = false;
    SdlHost host(app, options);
    host.Step();
    const double sinceSpawn = static_cast<double>(NowNanoseconds() - spawnedAt) * 1e-9;
    std::printf("%.6f %.6f\n", sinceSpawn, host.TimeToFirstFrame() ? host.TimeToFirstFrame()->count() : -1.0);
    return 0;
}

// Spawns this program as a child that presents one frame; returns its two figures.
bool MeasureFirstFrame(const char* self, double& sinceSpawn, double& hostOnly) {
    int fds[2];
    if (pipe(fds) != 0) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const std::string stamp = std::to_string(NowNanoseconds());
    std::array<char*, 4> argv{const_cast<char*>(self), const_cast<char*>(ChildFlag),
                              const_cast<char*>(stamp.c_str()), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string output;
    std::array<char, 128> buffer{};
    ssize_t n = 0;
    while ((n = read(fds[0], buffer.data(), buffer.size())) > 0) {
        output.append(buffer.data(), static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return false;
    }
    return std::sscanf(output.c_str(), "%lf %lf", &sinceSpawn, &hostOnly) == 2;
}

// This very program, however it was started.
constexpr const char* SelfPath = "/proc/self/exe";

void BM_ProcessStartToFirstFrame(benchmark::State& state) {
    double hostTotal = 0.0;
    for (auto _ : state) {
        double sinceSpawn = 0.0;
        double hostOnly = 0.0;
        if (!MeasureFirstFrame(SelfPath, sinceSpawn, hostOnly)) {
            state.SkipWithError("the child process did not present a frame");
            return;
        }
        state.SetIterationTime(sinceSpawn);
        hostTotal += hostOnly;
    }
    state.counters["host_ms"] = benchmark::Counter(hostTotal * 1000.0, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ProcessStartToFirstFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace Zarvek::Platform

// ---- main -----------------------------------------------------------------------------

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (argc == 3 && std::strcmp(argv[1], Zarvek::Platform::ChildFlag) == 0) {
        return Zarvek::Platform::RunFirstFrameChild(std::atoll(argv[2]));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
