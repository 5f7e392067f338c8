#pragma once

namespace Zarvek::Client::Services {

// How long a client waits before each try to get its dropped connection back: a short first
// wait (a network switch is often over at once), then doubling up to a ceiling, so a server
// that is down is asked a few times a minute, never hammered; and when to stop: the server
// holds the seat for Grace seconds after the drop, after which no try can succeed.
class ReconnectBackoff {
public:
    static constexpr double First = 0.5;
    static constexpr double Ceiling = 8.0;
    static constexpr double Grace = 60.0;

    // The wait before try number attempt (0 for the first).
    static double Delay(int attempt);
    // Whether a try starting `elapsed` seconds after the drop can still find the seat.
    static bool WithinGrace(double elapsed) { return elapsed < Grace; }
};

} // namespace Zarvek::Client::Services
