// The game in a browser page: one run of the game for as long as the page lives.

#include <cstdio>
#include <exception>

#include "client/app/GameRuntime.h"
#include "platform/web/PageInspector.h"
#include "platform/web/WebHost.h"

int main() {
    try {
        // The browser keeps running the loop after main returns, so the game lives on the
        // heap and is never destroyed: a page's end takes everything with it.
        auto* runtime = new Zarvek::Client::App::GameRuntime();
        auto* host = new Zarvek::Platform::WebHost(*runtime, runtime->App());
        runtime->UseRenderer(&host->Renderer());
        new Zarvek::Platform::PageInspector(runtime->App(), *host);
        host->Run();
        return 0;
    } catch (const std::exception& error) {
        // Only reached when the page offers no WebGL 2; the page has said so already.
        std::fprintf(stderr, "zarvek: %s\n", error.what());
        return 1;
    }
}
