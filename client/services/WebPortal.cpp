#include "client/services/WebPortal.h"

namespace Zarvek::Client::Services {

// No portal SDK exists on this build; the calls are kept so their callers need no change on
// one that has it.
void WebPortal::LoadingReady() {}

void WebPortal::GameplayStart() {}

void WebPortal::GameplayStop() {}

} // namespace Zarvek::Client::Services
