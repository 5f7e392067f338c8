#pragma once

namespace Zarvek::Client::Services {

// Notices a connection that went silent without closing (a phone that lost its network, a
// router that dropped the link): the client sends a ping whenever it has sent none for
// PingEvery seconds, the server answers every one, and a connection from which nothing at all
// was heard for SilentAfter seconds is taken for dead. Times are seconds on any clock that
// only goes forward; the owner feeds it what it hears and asks it each frame.
class Heartbeat {
public:
    static constexpr double PingEvery = 5.0;
    static constexpr double SilentAfter = 15.0;

    // A new connection opened at now: heard from, nothing sent yet.
    void Start(double now);
    void Heard(double now) { _heard = now; }
    // True when a ping is due at now; it then counts as sent.
    bool PingDue(double now);
    bool IsSilent(double now) const { return now - _heard > SilentAfter; }

private:
    double _heard = 0.0;
    double _pinged = 0.0;
};

} // namespace Zarvek::Client::Services
