/*
 * Restarts the ping wait at Start and at every granted ping: started at 10, due at 15.
 */
#include "client/services/Heartbeat.h"

namespace Zarvek::Client::Services {

void Heartbeat::Start(double now) {
    _heard = now;
    _pinged = now;
}

bool Heartbeat::PingDue(double now) {
    if (now - _pinged < PingEvery) {
        return false;
    }
    _pinged = now;
    return true;
}

} // namespace Zarvek::Client::Services
