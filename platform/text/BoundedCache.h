#pragma once

#include <cstddef>
#include <unordered_map>
#include <utility>

namespace Zarvek::Platform {

// A hash map that forgets what has not been used for a while, so texts that come and go
// (scores, timers) cannot grow it without bound. It keeps two generations: lookups search
// the current one, then the previous one, moving a hit into the current one; when the
// current generation is full it becomes the previous one and the oldest is dropped. The
// TextEngine keeps its shaped texts in one.
//
// Hash and KeyEqual must be transparent, so lookups can use a key view without building
// a key.
template <typename Key, typename Value, typename Hash, typename KeyEqual> class BoundedCache {
public:
    explicit BoundedCache(std::size_t generationSize)
        : _generationSize(generationSize == 0 ? 1 : generationSize) {}

    // The cached value or null; the pointer stays valid until the next Insert.
    template <typename KeyView> Value* Find(const KeyView& key) {
        if (auto found = _current.find(key); found != _current.end()) {
            return &found->second;
        }
        auto old = _previous.find(key);
        if (old == _previous.end()) {
            return nullptr;
        }
        // Moving the node keeps the value where it is in memory.
        auto node = _previous.extract(old);
        MakeRoom();
        return &_current.insert(std::move(node)).position->second;
    }

    Value& Insert(Key key, Value value) {
        MakeRoom();
        return _current.insert_or_assign(std::move(key), std::move(value)).first->second;
    }

    std::size_t Size() const { return _current.size() + _previous.size(); }

private:
    using Map = std::unordered_map<Key, Value, Hash, KeyEqual>;

    void MakeRoom() {
        if (_current.size() >= _generationSize) {
            _previous = std::move(_current);
            _current = Map();
        }
    }

    std::size_t _generationSize;
    Map _current;
    Map _previous;
};

} // namespace Zarvek::Platform
