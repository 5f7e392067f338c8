// The process-wide setting every test program that makes GL contexts shares: SDL's
// offscreen video driver, kept initialised (with its GL library, its EGL display and so
// the driver behind it loaded) for the whole run. A driver unloaded before the process
// ends leaves the leak checker of sanitizer builds with stack frames in an unknown module,
// which no suppression can name; held loaded, the driver's own never-freed start-up memory
// (not ours to free) is attributed to its libraries and suppressed below, while leaks in
// this project's code are still reported.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Sets the driver up once before the first test and never tears it down.
class GlDriverEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
#if defined(__SANITIZE_ADDRESS__)
        // The leak checker stops every thread at exit to scan their stacks; with one software
        // rasteriser thread per core it has been seen to crash while doing so. Two threads
        // keep the driver's work parallel and the check reliable (an explicit setting wins).
        setenv("LP_NUM_THREADS", "2", 0);
#endif
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            SDL_GL_LoadLibrary(nullptr);
        }
    }
};

const auto* const Registered = ::testing::AddGlobalTestEnvironment(new GlDriverEnvironment);

} // namespace

// The GL stack only, by library: the dispatch and EGL/GLX front ends, every Mesa driver
// (the software ones here, a GPU's elsewhere, older *_dri.so and newer libgallium names) and
// the LLVM the software rasteriser compiles its shaders with.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libEGL_mesa.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:libglapi.so\n"
           "leak:_dri.so\n"
           "leak:libgallium\n"
           "leak:libLLVM\n";
}
