/*
 * Turns raw elapsed seconds into sanitised per-frame deltas and running totals.
 */
#include "platform/time/FrameClock.h"

#include <algorithm>
#include <cmath>

namespace Zarvek::Platform {

namespace {

float NonNegativeFinite(float value) {
    return std::isfinite(value) && value > 0.0f ? value : 0.0f;
}

} // namespace

void FrameClock::Advance(float rawSeconds) {
    _unscaledDelta = std::min(NonNegativeFinite(rawSeconds), MaxDelta);
    // Scaling follows the cap, so a 0.5 s stall at scale 2 gives deltas of 1/3 and 2/3.
    _delta = _unscaledDelta * _timeScale;
    _unscaledTime += _unscaledDelta;
    _time += _delta;
    ++_frameCount;
}

void FrameClock::SetTimeScale(float scale) {
    _timeScale = NonNegativeFinite(scale);
}

} // namespace Zarvek::Platform
