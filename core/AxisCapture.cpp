/*
 * Settles the default option once, in a single pass at construction, so that Best is only an index
 * lookup afterwards.
 */
#include "core/AxisCapture.h"

#include <stdexcept>

namespace Zarvek::Core {

AxisCapture::AxisCapture(Core::Axis axis, std::span<const CaptureResolution> options)
    : _axis(axis), _options(options) {
    if (_options.Empty()) {
        throw std::invalid_argument("An axis capture needs at least one option.");
    }
    for (std::size_t i = 0; i < _options.Count(); ++i) {
        const CaptureResolution& candidate = _options[i];
        const CaptureResolution& best = _options[_best];
        // Both comparisons are strict, so a full tie keeps the earlier option. Scores 1, 9, 9 with
        // ranks 2, 1, 0 move _best from 0 to 1 to 2.
        if (candidate.Score() > best.Score() ||
            (candidate.Score() == best.Score() && Rank(candidate) < Rank(best))) {
            _best = i;
        }
    }
}

std::int32_t AxisCapture::Rank(const CaptureResolution& r) {
    if (!r.Direction().has_value()) {
        return 2;
    }
    return *r.Direction() == Side::Pos ? 0 : 1;
}

} // namespace Zarvek::Core
