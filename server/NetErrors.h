#pragma once

#include <boost/system/error_code.hpp>

namespace Zarvek::Server {

// Sorts network errors into the routine ones (a peer that went away, a cancelled operation, a
// timeout, a closed WebSocket) and the rest. Sessions and the listener only log the rest, so
// the log is not flooded by ordinary departures.
struct NetErrors {
    static bool IsRoutine(const boost::system::error_code& ec);
};

} // namespace Zarvek::Server
