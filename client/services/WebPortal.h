#pragma once

namespace Zarvek::Client::Services {

// The facade over a web game portal's SDK: the application tells it when loading has
// finished and when gameplay starts and stops, and asks whether the portal is ready to hear
// it. It passes each to the platform's portal hooks: in a browser the host page's optional
// hook functions; on the desktop there is no portal behind it, so it is never ready and every
// call does nothing. It holds no state.
class WebPortal {
public:
    WebPortal() = delete;

    static bool IsReady();
    static void LoadingReady();
    static void GameplayStart();
    static void GameplayStop();
};

} // namespace Zarvek::Client::Services
