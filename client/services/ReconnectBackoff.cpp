/*
 * Doubles the wait per attempt: attempts 0 to 4 give 0.5, 1, 2, 4 and 8 seconds, and later ones
 * stay at 8.
 */
#include "client/services/ReconnectBackoff.h"

namespace Zarvek::Client::Services {

double ReconnectBackoff::Delay(int attempt) {
    double delay = First;
    // Stopping at Ceiling keeps the loop short and the value bounded however large attempt grows.
    for (int i = 0; i < attempt && delay < Ceiling; ++i) {
        delay *= 2.0;
    }
    return delay < Ceiling ? delay : Ceiling;
}

} // namespace Zarvek::Client::Services
