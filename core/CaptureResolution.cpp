#include "core/CaptureResolution.h"

#include <ostream>
#include <stdexcept>

#include "core/Rules.h"

namespace Zarvek::Core {

CaptureResolution::CaptureResolution(Core::Axis axis, const std::array<Pos, 3>& core,
                                     std::optional<Side> direction, std::span<const Pos> extension)
    : _axis(axis), _core(core), _direction(direction), _extension(extension), _score(1) {
    if (!direction.has_value() && !extension.empty()) {
        throw std::invalid_argument("A bare strike has no extension.");
    }
    // A Neg extension is listed nearest first, so it is reversed in front of the core to keep
    // the crossed cells in positive order.
    if (direction == Side::Neg) {
        for (auto it = extension.rbegin(); it != extension.rend(); ++it) {
            _crossed.PushBack(*it);
        }
    }
    for (const Pos& p : core) {
        _crossed.PushBack(p);
    }
    if (direction == Side::Pos) {
        for (const Pos& p : extension) {
            _crossed.PushBack(p);
        }
    }
    if (!extension.empty()) {
        _score = Rules::RunScore(static_cast<std::int32_t>(_crossed.Count()));
    }
}

std::string CaptureResolution::ToString() const {
    // Appended piece by piece: g++ 12 warns falsely (-Wrestrict) on long chains of operator+.
    const auto cell = [](std::string& out, Pos p) {
        out += '(';
        out += std::to_string(p.R);
        out += ',';
        out += std::to_string(p.C);
        out += ')';
    };
    std::string text = Core::ToString(_axis);
    text += ' ';
    text += _direction.has_value() ? Core::ToString(*_direction) : std::string("bare");
    text += ' ';
    cell(text, _crossed[0]);
    text += "..";
    cell(text, _crossed[_crossed.Count() - 1]);
    text += ' ';
    text += std::to_string(_score);
    return text;
}

std::ostream& operator<<(std::ostream& out, const CaptureResolution& r) {
    return out << r.ToString();
}

} // namespace Zarvek::Core
