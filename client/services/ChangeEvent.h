#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace Zarvek::Client::Services {

// An argument-less event: listeners subscribe a callback and get a token back with which
// they unsubscribe. Services own one per thing that can change (the theme, for one) and the
// application shell subscribes its repaint steps. Listeners run in subscription order.
class ChangeEvent {
public:
    using Token = std::uint64_t;
    using Handler = std::function<void()>;

    Token Subscribe(Handler handler);
    // Unknown or already removed tokens are ignored.
    void Unsubscribe(Token token);
    bool HasListeners() const { return !_listeners.empty(); }

    // Runs the listeners subscribed when the raise began; a listener may subscribe or
    // unsubscribe others (or itself) without disturbing this round.
    void Raise() const;

private:
    struct Listener {
        Token Id;
        Handler Run;
    };

    std::vector<Listener> _listeners;
    Token _nextToken = 1;
};

} // namespace Zarvek::Client::Services
