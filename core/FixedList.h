#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <type_traits>

namespace Zarvek::Core {

// A list of at most N values stored inline, with no heap allocation. The rules build many
// short lists per move (strike cells, options of an axis, captures of a move) on the bot's hot
// path, and every one of them has a small bound fixed by the 8 x 8 board. Elements are
// constructed only when added, so element types need no default constructor; they must be
// trivially copyable so the whole list copies as plain memory. Adding past the capacity and
// reading past the count throw instead of touching memory that is not there.
template <typename T, std::size_t N> class FixedList {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "FixedList keeps plain values only");
    static_assert(N > 0 && N <= 255, "FixedList counts in one byte");

public:
    static constexpr std::size_t Capacity = N;

    FixedList() noexcept {}
    explicit FixedList(std::span<const T> values) {
        for (const T& v : values) {
            PushBack(v);
        }
    }

    void PushBack(const T& value) {
        if (_count == N) {
            throw std::length_error("FixedList is full");
        }
        std::construct_at(&_items[_count], value);
        ++_count;
    }

    std::size_t Count() const noexcept { return _count; }
    bool Empty() const noexcept { return _count == 0; }

    const T& operator[](std::size_t i) const {
        if (i >= _count) {
            throw std::out_of_range("FixedList index out of range");
        }
        return _items[i];
    }
    T& operator[](std::size_t i) {
        if (i >= _count) {
            throw std::out_of_range("FixedList index out of range");
        }
        return _items[i];
    }

    const T* begin() const noexcept { return _items; }
    const T* end() const noexcept { return _items + _count; }
    T* begin() noexcept { return _items; }
    T* end() noexcept { return _items + _count; }

    std::span<const T> Span() const noexcept { return {_items, _count}; }
    operator std::span<const T>() const noexcept { return Span(); }

    friend bool operator==(const FixedList& a, const FixedList& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    // Storage without construction: only the first _count slots hold live values.
    union {
        T _items[N];
    };
    std::uint8_t _count = 0;
};

} // namespace Zarvek::Core
