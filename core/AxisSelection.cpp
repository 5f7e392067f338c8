#include "core/AxisSelection.h"

#include <ostream>
#include <stdexcept>

namespace Zarvek::Core {

void AxisSelection::ThrowNoAxis(std::int32_t value) {
    throw std::out_of_range("No axis has the value " + std::to_string(value) + ".");
}

std::size_t AxisSelection::Count() const {
    std::size_t count = 0;
    for (const auto& entry : _entries) {
        count += entry.has_value() ? 1 : 0;
    }
    return count;
}

std::string AxisSelection::ToString() const {
    std::string text;
    for (std::size_t i = 0; i < _entries.size(); ++i) {
        if (_entries[i].has_value()) {
            text += text.empty() ? "{ " : ", ";
            text += Core::ToString(static_cast<Axis>(i)) + ": " + _entries[i]->ToString();
        }
    }
    return text.empty() ? "{}" : text + " }";
}

std::ostream& operator<<(std::ostream& out, const AxisSelection& s) {
    return out << s.ToString();
}

} // namespace Zarvek::Core
