/*
 * Counts, compares and prints the filled slots of a selection. Comparing and printing test a
 * slot's bit in _filled before reading it, because an unfilled slot may hold no constructed value.
 */
#include "core/AxisSelection.h"

#include <ostream>
#include <stdexcept>

namespace Zarvek::Core {

void AxisSelection::ThrowNoAxis(std::int32_t value) {
    throw std::out_of_range("No axis has the value " + std::to_string(value) + ".");
}

std::size_t AxisSelection::Count() const {
    std::size_t count = 0;
    for (std::size_t slot = 0; slot < AxisCount; ++slot) {
        // A mask of 5 has bits 0 and 2 set and counts as 2.
        count += (_filled & Bit(slot)) != 0 ? 1 : 0;
    }
    return count;
}

bool operator==(const AxisSelection& a, const AxisSelection& b) {
    // Once the masks match, a bit set in a guarantees that the same slot is live in b.
    if (a._filled != b._filled) {
        return false;
    }
    for (std::size_t slot = 0; slot < AxisCount; ++slot) {
        if ((a._filled & AxisSelection::Bit(slot)) != 0 && !(a._slots[slot] == b._slots[slot])) {
            return false;
        }
    }
    return true;
}

std::string AxisSelection::ToString() const {
    std::string text;
    for (std::size_t slot = 0; slot < AxisCount; ++slot) {
        if ((_filled & Bit(slot)) == 0) {
            continue;
        }
        // Empty text marks the first entry, which opens the brace; later ones get a comma.
        text += text.empty() ? "{ " : ", ";
        text += Core::ToString(static_cast<Axis>(slot));
        text += ": ";
        text += _slots[slot].ToString();
    }
    return text.empty() ? "{}" : text + " }";
}

std::ostream& operator<<(std::ostream& out, const AxisSelection& s) {
    return out << s.ToString();
}

} // namespace Zarvek::Core
