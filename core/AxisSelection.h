#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "core/Axis.h"
#include "core/CaptureResolution.h"

namespace Zarvek::Core {

// The selection map of a move: for some axes, the resolution to strike there. Entries are
// optional and every axis without one strikes its AxisCapture::Best, so an empty selection
// means "the best everywhere". The match controller fills it from the mover's choices, the
// rules' Evaluate and the bot return it, Rules::Apply reads it. Stored inline, one slot per
// axis and a bit per filled slot, so making an empty one costs nothing on the bot's hot path.
// Find and Set with a value outside the four axes throw std::out_of_range.
class AxisSelection {
public:
    AxisSelection() noexcept {}

    void Set(Axis axis, const CaptureResolution& resolution) {
        const std::size_t slot = Slot(axis);
        std::construct_at(&_slots[slot], resolution);
        _filled |= Bit(slot);
    }
    void Remove(Axis axis) { _filled &= static_cast<std::uint8_t>(~Bit(Slot(axis))); }
    // The entry of axis, or null when it has none.
    const CaptureResolution* Find(Axis axis) const {
        const std::size_t slot = Slot(axis);
        return (_filled & Bit(slot)) != 0 ? &_slots[slot] : nullptr;
    }
    bool Contains(Axis axis) const { return Find(axis) != nullptr; }
    std::size_t Count() const;
    bool Empty() const { return _filled == 0; }

    // Equal when the same axes are filled with equal resolutions.
    friend bool operator==(const AxisSelection& a, const AxisSelection& b);

    // "{}" when empty, otherwise the entries in axis order:
    // "{ Horizontal: Horizontal Pos (4,1)..(4,6) 9, Vertical: Vertical bare (1,3)..(3,3) 1 }".
    std::string ToString() const;

private:
    static std::size_t Slot(Axis axis) {
        const auto slot = static_cast<std::int32_t>(axis);
        if (slot < 0 || slot >= AxisCount) {
            ThrowNoAxis(slot);
        }
        return static_cast<std::size_t>(slot);
    }
    static constexpr std::uint8_t Bit(std::size_t slot) { return static_cast<std::uint8_t>(1u << slot); }
    [[noreturn]] static void ThrowNoAxis(std::int32_t value);

    // Only the slots whose bit is set in _filled hold live values.
    union {
        CaptureResolution _slots[AxisCount];
    };
    std::uint8_t _filled = 0;
};

std::ostream& operator<<(std::ostream& out, const AxisSelection& s);

} // namespace Zarvek::Core
