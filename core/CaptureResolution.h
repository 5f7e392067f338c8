#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>

#include "core/Axis.h"
#include "core/Board.h"
#include "core/FixedList.h"
#include "core/Pos.h"
#include "core/Side.h"

namespace Zarvek::Core {

// One way of striking one axis with a move: the three own pieces struck (the core, in positive
// order, the placed cell among them) and, when an opponent piece touches the core, the cells
// the strike runs on through on one side. Immutable; the crossed cells and the score are fixed
// at construction. Built by Rules::FindCaptures, chosen by the mover or by AxisCapture::Best,
// applied by Rules::Apply, drawn and counted by the views and effects.
class CaptureResolution {
public:
    // A core leaves at most Size - 3 cells of its line on one side.
    static constexpr std::size_t MaxExtension = Board::Size - 3;
    static constexpr std::size_t MaxCrossed = Board::Size;

    // extension lists the cells beyond the core on the direction side, nearest first; it must be
    // empty when direction is absent. Throws std::invalid_argument otherwise, and
    // std::length_error for more cells than a line can hold.
    CaptureResolution(Core::Axis axis, const std::array<Pos, 3>& core, std::optional<Side> direction,
                      std::span<const Pos> extension);

    Core::Axis Axis() const { return _axis; }
    std::span<const Pos, 3> Core() const { return std::span<const Pos, 3>(_core); }
    std::optional<Side> Direction() const { return _direction; }
    std::span<const Pos> Extension() const { return _extension; }
    // Every struck cell in positive order; the first and last are the ends of the strike line.
    std::span<const Pos> Crossed() const { return _crossed; }
    // 1 for a bare strike, otherwise Rules::RunScore of the crossed length.
    std::int32_t Score() const { return _score; }
    bool IsBare() const { return !_direction.has_value(); }

    bool operator==(const CaptureResolution&) const = default;

    // A diagnostic line: axis, side or "bare", the two ends of the strike and the score, e.g.
    // "Horizontal Pos (4,1)..(4,6) 9".
    std::string ToString() const;

private:
    Core::Axis _axis;
    std::array<Pos, 3> _core;
    std::optional<Side> _direction;
    FixedList<Pos, MaxExtension> _extension;
    FixedList<Pos, MaxCrossed> _crossed;
    std::int32_t _score;
};

std::ostream& operator<<(std::ostream& out, const CaptureResolution& r);

} // namespace Zarvek::Core
