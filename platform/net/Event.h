#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace Zarvek::Platform {

// A list of callbacks raised together, like the net client's OnMessage and OnClosed.
// Subscribing and unsubscribing replace the whole list at once, so both are safe from any
// thread, and a callback that subscribes or unsubscribes while the event is being raised
// changes only later raises. Callbacks run on the thread that raises, in subscription order.
template <class... Args> class Event {
public:
    using Callback = std::function<void(Args...)>;
    // Names one subscribed callback, for Unsubscribe; unknown tokens are ignored.
    using Token = std::uint64_t;

    Token Subscribe(Callback callback) {
        std::lock_guard lock(_mutex);
        auto next = std::make_shared<List>(_list ? *_list : List());
        const Token token = _nextToken++;
        next->emplace_back(token, std::move(callback));
        _list = std::move(next);
        return token;
    }

    void Unsubscribe(Token token) {
        std::lock_guard lock(_mutex);
        if (!_list) {
            return;
        }
        auto next = std::make_shared<List>();
        for (const auto& entry : *_list) {
            if (entry.first != token) {
                next->push_back(entry);
            }
        }
        _list = std::move(next);
    }

    void Raise(Args... args) const {
        std::shared_ptr<const List> list;
        {
            std::lock_guard lock(_mutex);
            list = _list;
        }
        if (!list) {
            return;
        }
        for (const auto& entry : *list) {
            entry.second(args...);
        }
    }

private:
    using List = std::vector<std::pair<Token, Callback>>;

    mutable std::mutex _mutex;
    std::shared_ptr<const List> _list;
    Token _nextToken = 1;
};

} // namespace Zarvek::Platform
