#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/Axis.h"
#include "core/CaptureResolution.h"
#include "core/FixedList.h"

namespace Zarvek::Core {

// Every way one move can strike one axis, in the order the rules found them, and the one
// taken when the mover does not choose (Best). The match controller queues the axes that
// need a choice and the choice overlay shows their options.
class AxisCapture {
public:
    // Windows of three that hold the placed cell number at most three on a line, and only the
    // outermost ones can touch an opponent piece: one window gives at most two options (both
    // sides touched), two windows one each, three windows one, one and one.
    static constexpr std::size_t MaxOptions = 3;

    // options must not be empty (std::invalid_argument) and hold at most MaxOptions
    // (std::length_error).
    AxisCapture(Core::Axis axis, std::span<const CaptureResolution> options);

    Core::Axis Axis() const { return _axis; }
    std::span<const CaptureResolution> Options() const { return _options; }
    bool NeedsChoice() const { return _options.Count() > 1; }
    // The highest score; among equal scores a Pos extension, then a Neg one, then a bare
    // strike; among the rest the earliest option.
    const CaptureResolution& Best() const { return _options[_best]; }

    bool operator==(const AxisCapture&) const = default;

private:
    static std::int32_t Rank(const CaptureResolution& r);

    Core::Axis _axis;
    FixedList<CaptureResolution, MaxOptions> _options;
    std::size_t _best = 0;
};

// The captures of one move: at most one per axis, in axis order.
using AxisCaptureList = FixedList<AxisCapture, AxisCount>;

} // namespace Zarvek::Core
