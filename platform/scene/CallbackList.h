#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Zarvek::Platform {

// An ordered list of listeners (click, value changed, end edit ...), run in the order
// they were added. A listener may add or remove listeners, or trigger the same list
// again, while it runs: each Invoke works on a snapshot, and a listener removed during an
// Invoke is not called afterwards in it.
template <class... Args> class CallbackList {
public:
    using Callback = std::function<void(Args...)>;
    using Token = std::uint64_t;

    Token Add(Callback callback) {
        const Token token = _nextToken++;
        _entries.push_back(std::make_shared<Entry>(Entry{token, std::move(callback), true}));
        return token;
    }

    bool Remove(Token token) {
        for (auto it = _entries.begin(); it != _entries.end(); ++it) {
            if ((*it)->token == token) {
                (*it)->active = false;
                _entries.erase(it);
                return true;
            }
        }
        return false;
    }

    void Clear() {
        for (auto& entry : _entries) {
            entry->active = false;
        }
        _entries.clear();
    }

    std::size_t Count() const { return _entries.size(); }
    bool IsEmpty() const { return _entries.empty(); }

    void Invoke(Args... args) const {
        if (_entries.empty()) {
            return;
        }
        const std::vector<std::shared_ptr<Entry>> snapshot = _entries;
        for (const auto& entry : snapshot) {
            if (entry->active && entry->callback) {
                entry->callback(args...);
            }
        }
    }

private:
    struct Entry {
        Token token;
        Callback callback;
        bool active;
    };

    std::vector<std::shared_ptr<Entry>> _entries;
    Token _nextToken = 1;
};

} // namespace Zarvek::Platform
