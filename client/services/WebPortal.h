#pragma once

namespace Zarvek::Client::Services {

// The facade over a web game portal's SDK: the application tells it when loading has
// finished and when gameplay starts and stops, and asks whether the portal is ready to hear
// it. This build runs on desktop and mobile, where no portal is behind the facade: it is
// never ready and every call does nothing. It holds no state, so the call sites in the match
// flow and the navigation stay exactly where a portal build needs them.
class WebPortal {
public:
    WebPortal() = delete;

    static bool IsReady() { return false; }
    static void LoadingReady();
    static void GameplayStart();
    static void GameplayStop();
};

} // namespace Zarvek::Client::Services
