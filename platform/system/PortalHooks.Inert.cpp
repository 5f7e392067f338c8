#include "platform/system/PortalHooks.h"

// No portal stands behind a desktop game.
namespace Zarvek::Platform {

bool PortalHooks::IsReady() {
    return false;
}

void PortalHooks::LoadingReady() {}

void PortalHooks::GameplayStart() {}

void PortalHooks::GameplayStop() {}

} // namespace Zarvek::Platform
