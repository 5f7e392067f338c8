// What an unchanged screen costs: the real game executable in a real X server (Xvfb, with
// the software GL driver behind it) sits on its menu, then on its settings screen, while
// the CPU time of its process (every thread: the game's, the audio callback's and the GL
// driver's) is read from /proc. Then the frame loop's pacing: the game's own window host
// runs in this process under SDL's offscreen driver, whose buffer swap never waits, and
// the passes of its loop per second are counted.
//
//   zarvek_bench_idle [SECONDS]   measurement time per screen (default 5; --smoke: 0.5)
//
// Prints figures; the goals beside them are labelled as goals. Without Xvfb or xdotool
// (make deps installs both) the executable's part is skipped with a note.

#include <SDL2/SDL.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "client/app/GameRuntime.h"
#include "platform/audio/AudioDevice.h"
#include "platform/sdl/SdlHost.h"
#include "platform/store/PreferenceStore.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr double IdleGoalPercent = 2.0;
constexpr int ScreenWidth = 900;
constexpr int ScreenHeight = 1000;

std::optional<fs::path> FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const fs::path candidate = fs::path(folder) / name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::nullopt;
}

// A child process with the given settings ahead of this process's environment (the first
// of two equal names wins); killed and reaped when it goes.
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
          posix_spawn_file_actions_t* actions = nullptr) {
        std::vector<std::string> env = extraEnv;
        for (char** e = environ; *e; ++e) {
            env.emplace_back(*e);
        }
        std::vector<char*> args;
        for (const std::string& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& e : env) {
            envp.push_back(const_cast<char*>(e.c_str()));
        }
        envp.push_back(nullptr);
        if (posix_spawn(&_pid, args[0], actions, nullptr, args.data(), envp.data()) != 0) {
            _pid = -1;
        }
    }
    ~Child() {
        if (_pid > 0) {
            ::kill(_pid, SIGTERM);
            int status = 0;
            ::waitpid(_pid, &status, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t Pid() const { return _pid; }
    bool Running() const { return _pid > 0 && ::waitpid(_pid, nullptr, WNOHANG) == 0; }

private:
    pid_t _pid = -1;
};

// User plus system CPU time of a process so far, every thread included.
double ProcessCpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Fields after the command name, which sits in parentheses and may hold spaces.
    std::stringstream rest(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14 || i == 15) {
            ticks += std::stod(field);
        }
    }
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double CpuPercentOver(pid_t pid, std::chrono::duration<double> span) {
    const double before = ProcessCpuSeconds(pid);
    const auto started = Clock::now();
    std::this_thread::sleep_for(span);
    const double wall = std::chrono::duration<double>(Clock::now() - started).count();
    return 100.0 * (ProcessCpuSeconds(pid) - before) / wall;
}

// Runs a short command to its end and returns what it printed.
std::string Capture(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) {
            out += buffer;
        }
        ::pclose(pipe);
    }
    return out;
}

// An X server of its own on the first free display, found by the server itself.
class VirtualDisplay {
public:
    explicit VirtualDisplay(const fs::path& xvfb) {
        int fds[2];
        if (::pipe(fds) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const std::string size = std::to_string(ScreenWidth) + "x" + std::to_string(ScreenHeight) + "x24";
        _server = std::make_unique<Child>(std::vector<std::string>{xvfb.string(), "-displayfd",
                                                                   std::to_string(fds[1]), "-screen", "0",
                                                                   size, "-nolisten", "tcp"},
                                          std::vector<std::string>{}, &actions);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        // The server writes the number once it listens, then a line break.
        std::string number;
        char c = 0;
        while (true) {
            const ssize_t n = ::read(fds[0], &c, 1);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0 || c == '\n') {
                break;
            }
            number += c;
        }
        ::close(fds[0]);
        if (!number.empty()) {
            _display = ":" + number;
        }
    }
    const std::string& Name() const { return _display; }

private:
    std::unique_ptr<Child> _server;
    std::string _display;
};

struct WindowGeometry {
    std::string id;
    int width = 0;
    int height = 0;
};

std::optional<WindowGeometry> FindGameWindow(const std::string& display) {
    const std::string prefix = "DISPLAY=" + display + " xdotool ";
    // A debug build on a busy machine takes a while to open its window.
    for (int attempt = 0; attempt < 300; ++attempt) {
        std::string id = Capture(prefix + "search --onlyvisible --name '^Zarvek$' 2>/dev/null | head -n 1");
        if (!id.empty()) {
            id.erase(id.find_last_not_of("\n ") + 1);
            WindowGeometry geometry{id};
            std::stringstream shell(Capture(prefix + "getwindowgeometry --shell " + id));
            std::string line;
            while (std::getline(shell, line)) {
                if (line.rfind("WIDTH=", 0) == 0) {
                    geometry.width = std::stoi(line.substr(6));
                } else if (line.rfind("HEIGHT=", 0) == 0) {
                    geometry.height = std::stoi(line.substr(7));
                }
            }
            return geometry;
        }
        std::this_thread::sleep_for(100ms);
    }
    return std::nullopt;
}

void Report(const char* what, double percent, const WindowGeometry& window, double seconds) {
    std::printf("%-34s %6.2f %% of one core   (window %dx%d, %.0f s; goal: under %.0f %%)\n", what, percent,
                window.width, window.height, seconds, IdleGoalPercent);
}

// The real executable, idle on its menu and then on its settings screen.
void IdleExecutable(const fs::path& game, double seconds) {
    const auto xvfb = FindOnPath("Xvfb");
    if (!xvfb || !FindOnPath("xdotool")) {
        std::printf("idle executable: skipped (Xvfb and xdotool are needed; make deps installs them)\n");
        return;
    }
    const fs::path home = fs::temp_directory_path() / ("zarvek-bench-idle-" + std::to_string(::getpid()));
    fs::remove_all(home);
    const fs::path data = home / "data";
    {
        // The onboarding seen, so the game opens on its menu.
        Zarvek::Platform::PreferenceStore prefs(data / "Zarvek" / "Zarvek" / "prefs.json");
        prefs.SetInt("zarvek_onboarded", 1);
        prefs.Save();
    }
    {
        VirtualDisplay display(*xvfb);
        if (display.Name().empty()) {
            std::printf("idle executable: skipped (Xvfb did not start)\n");
            return;
        }
        // Its own settings come first and win over this process's (a caller's offscreen driver).
        Child running({game.string()},
                      {"DISPLAY=" + display.Name(), "HOME=" + home.string(), "XDG_DATA_HOME=" + data.string(),
                       "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"});
        const auto window = FindGameWindow(display.Name());
        if (!window || !running.Running()) {
            std::printf("idle executable: skipped (no game window appeared)\n");
            return;
        }
        std::this_thread::sleep_for(2s);
        Report("idle menu (real executable, Xvfb)",
               CpuPercentOver(running.Pid(), std::chrono::duration<double>(seconds)), *window, seconds);

        // The gear sits in the canvas's top right corner: 52 units in from the right and the top
        // of the reference 720 x 1280 canvas, scaled like the canvas.
        const double scale = std::sqrt(window->width / 720.0 * window->height / 1280.0);
        const int gearX = static_cast<int>(window->width - 52 * scale);
        const int gearY = static_cast<int>(52 * scale);
        Capture("DISPLAY=" + display.Name() + " xdotool mousemove --window " + window->id + " " +
                std::to_string(gearX) + " " + std::to_string(gearY) + " click 1 mousemove 0 0");
        std::this_thread::sleep_for(2s);
        Report("idle settings (real executable, Xvfb)",
               CpuPercentOver(running.Pid(), std::chrono::duration<double>(seconds)), *window, seconds);
    }
    fs::remove_all(home);
}

Uint32 PushQuit(Uint32, void*) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    return 0;
}

// The window host's own loop on the offscreen driver, whose swap returns at once: the
// loop's passes per second are its pacing.
void OffscreenPacing(double seconds) {
    const fs::path home = fs::temp_directory_path() / ("zarvek-bench-pacing-" + std::to_string(::getpid()));
    fs::remove_all(home);
    Zarvek::Platform::AudioDeviceOptions silent;
    silent.deviceName = "no such device";
    Zarvek::Client::App::GameRuntime runtime(home / "prefs.json", silent);
    Zarvek::Platform::SdlHost host(runtime);
    runtime.UseRenderer(&host.Renderer());
    SDL_InitSubSystem(SDL_INIT_TIMER);
    SDL_AddTimer(static_cast<Uint32>(seconds * 1000.0), PushQuit, nullptr);
    // The first pass builds and paints everything; the loop's rhythm is counted after it.
    host.Step();
    const std::uint64_t firstPresented = host.PresentedFrames() + host.SkippedFrames();
    const double cpuBefore = ProcessCpuSeconds(::getpid());
    const auto started = Clock::now();
    host.Run();
    const double wall = std::chrono::duration<double>(Clock::now() - started).count();
    const double cpu = ProcessCpuSeconds(::getpid()) - cpuBefore;
    const double passes = static_cast<double>(host.PresentedFrames() + host.SkippedFrames() - firstPresented);
    const double presented = static_cast<double>(host.PresentedFrames() - 1);
    std::printf("offscreen loop pacing               %6.1f passes/s, %.1f presented/s, %.1f %% of one core"
                "   (%.1f s on the onboarding; goal: 60 passes/s)\n",
                passes / wall, presented / wall, 100.0 * cpu / wall, wall);
    fs::remove_all(home);
}

} // namespace

int main(int argc, char** argv) {
    double seconds = 5.0;
    if (argc > 1) {
        seconds = std::string_view(argv[1]) == "--smoke" ? 0.5 : std::max(0.5, std::atof(argv[1]));
    }
    IdleExecutable(ZARVEK_GAME_EXECUTABLE, seconds);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Held to the end of the process, so the GL driver stays loaded and a sanitizer build's
    // leak checker sees its start-up memory as the driver's, still reachable.
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    OffscreenPacing(seconds);
    return 0;
}
