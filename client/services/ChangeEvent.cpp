#include "client/services/ChangeEvent.h"

#include <algorithm>
#include <utility>

namespace Zarvek::Client::Services {

ChangeEvent::Token ChangeEvent::Subscribe(Handler handler) {
    const Token token = _nextToken++;
    _listeners.push_back({token, std::move(handler)});
    return token;
}

void ChangeEvent::Unsubscribe(Token token) {
    std::erase_if(_listeners, [token](const Listener& l) { return l.Id == token; });
}

void ChangeEvent::Raise() const {
    // A copy, because a listener that reskins the UI may well subscribe or drop listeners.
    const auto round = _listeners;
    for (const auto& listener : round) {
        if (listener.Run) {
            listener.Run();
        }
    }
}

} // namespace Zarvek::Client::Services
