// The process-wide setting every test binary that makes GL contexts shares: SDL's
// offscreen video driver, kept initialised (with its GL library loaded) for the whole
// run. Holding the driver loaded makes its allocations attributable, so the leak checker
// of sanitizer builds can tell the GL driver's own never-freed start-up memory (which
// is not ours to free) from leaks in this project's code.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Sets the driver up once before the first test and never tears it down.
class GlDriverEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            SDL_GL_LoadLibrary(nullptr);
        }
    }
};

const auto* const Registered = ::testing::AddGlobalTestEnvironment(new GlDriverEnvironment);

} // namespace

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libEGL_mesa.so\n"
           "leak:libglapi.so\n"
           "leak:swrast_dri.so\n"
           "leak:libLLVM\n"
           "leak:libgallium\n";
}
