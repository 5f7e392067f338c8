#pragma once

namespace Zarvek::Platform {

// The hooks a web game portal's host page offers the game. On a page they are optional
// functions on `window` (zarvekPortalIsReady, zarvekPortalLoadingReady,
// zarvekPortalGameplayStart, zarvekPortalGameplayStop); a missing or throwing one is skipped.
// Elsewhere there is no portal: never ready, and the calls do nothing.
class PortalHooks {
public:
    PortalHooks() = delete;

    // The page's zarvekPortalIsReady() answered true.
    static bool IsReady();
    static void LoadingReady();
    static void GameplayStart();
    static void GameplayStop();
};

} // namespace Zarvek::Platform
