/*
 * Forwards each call unchanged to the platform's portal hooks; the three notifications go out
 * without consulting IsReady or checking their order.
 */
#include "client/services/WebPortal.h"

#include "platform/system/PortalHooks.h"

namespace Zarvek::Client::Services {

bool WebPortal::IsReady() {
    return Platform::PortalHooks::IsReady();
}

void WebPortal::LoadingReady() {
    Platform::PortalHooks::LoadingReady();
}

void WebPortal::GameplayStart() {
    Platform::PortalHooks::GameplayStart();
}

void WebPortal::GameplayStop() {
    Platform::PortalHooks::GameplayStop();
}

} // namespace Zarvek::Client::Services
