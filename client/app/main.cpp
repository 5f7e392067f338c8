// The game executable: one run of the game in a desktop window.

#include <cstdio>
#include <exception>

#include "client/app/GameRuntime.h"
#include "platform/sdl/SdlHost.h"

int main() {
    try {
        Zarvek::Client::App::GameRuntime runtime;
        Zarvek::Platform::SdlHost host(runtime);
        runtime.UseRenderer(&host.Renderer());
        return host.Run();
    } catch (const std::exception& error) {
        // Only reached when no window or GL context can be made.
        std::fprintf(stderr, "zarvek: %s\n", error.what());
        return 1;
    }
}
