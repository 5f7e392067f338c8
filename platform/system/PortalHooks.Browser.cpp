/*
 * Forwards each hook to the page by its function name, through one shared C entry point; only the
 * readiness query returns an answer, as an int where nonzero means ready.
 */
#include "platform/system/PortalHooks.h"

namespace Zarvek::Platform {

extern "C" {
int zarvek_portal_is_ready();
void zarvek_portal_call(const char* hook);
}

bool PortalHooks::IsReady() {
    return zarvek_portal_is_ready() != 0;
}

void PortalHooks::LoadingReady() {
    zarvek_portal_call("zarvekPortalLoadingReady");
}

void PortalHooks::GameplayStart() {
    zarvek_portal_call("zarvekPortalGameplayStart");
}

void PortalHooks::GameplayStop() {
    zarvek_portal_call("zarvekPortalGameplayStop");
}

} // namespace Zarvek::Platform
