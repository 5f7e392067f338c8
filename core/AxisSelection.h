#pragma once

#include <array>
#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>

#include "core/Axis.h"
#include "core/CaptureResolution.h"

namespace Zarvek::Core {

// The selection map of a move: for some axes, the resolution to strike there. Entries are
// optional and every axis without one strikes its AxisCapture::Best, so an empty selection
// means "the best everywhere". The match controller fills it from the mover's choices, the
// rules' Evaluate and the bot return it, Rules::Apply reads it. Stored inline, one slot per
// axis; Find and Set with a value outside the four axes throw std::out_of_range.
class AxisSelection {
public:
    AxisSelection() = default;

    void Set(Axis axis, const CaptureResolution& resolution) { _entries[Slot(axis)] = resolution; }
    void Remove(Axis axis) { _entries[Slot(axis)].reset(); }
    // The entry of axis, or null when it has none.
    const CaptureResolution* Find(Axis axis) const {
        const auto& entry = _entries[Slot(axis)];
        return entry.has_value() ? &*entry : nullptr;
    }
    bool Contains(Axis axis) const { return Find(axis) != nullptr; }
    std::size_t Count() const;
    bool Empty() const { return Count() == 0; }

    bool operator==(const AxisSelection&) const = default;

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
    [[noreturn]] static void ThrowNoAxis(std::int32_t value);

    std::array<std::optional<CaptureResolution>, AxisCount> _entries{};
};

std::ostream& operator<<(std::ostream& out, const AxisSelection& s);

} // namespace Zarvek::Core
