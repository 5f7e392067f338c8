#pragma once

#include <cstdint>

namespace Zarvek::Platform {

// The frame's notion of time: the scaled and unscaled deltas of the current frame and the
// totals since start. The frame loop advances it once per frame with the raw elapsed
// seconds; animations read the deltas and the routine scheduler reads the totals to decide
// when a timed wait is over. Both deltas are capped so that a stall (a breakpoint, a
// window drag, a device waking up) shows as one slow frame instead of a jump.
class FrameClock {
public:
    static constexpr float MaxDelta = 1.0f / 3.0f;

    // Starts a new frame. A negative or non-finite raw delta (a clock that went backwards)
    // counts as zero.
    void Advance(float rawSeconds);

    float DeltaTime() const { return _delta; }
    float UnscaledDeltaTime() const { return _unscaledDelta; }
    // Totals are kept in double so that long sessions keep sub-microsecond resolution and
    // sums of many float deltas do not drift.
    double Time() const { return _time; }
    double UnscaledTime() const { return _unscaledTime; }

    float TimeScale() const { return _timeScale; }
    // Negative or non-finite scales are treated as 0 (time stands still); time never runs
    // backwards.
    void SetTimeScale(float scale);

    // Number of Advance calls so far.
    std::uint64_t FrameCount() const { return _frameCount; }

private:
    float _delta = 0.0f;
    float _unscaledDelta = 0.0f;
    double _time = 0.0;
    double _unscaledTime = 0.0;
    float _timeScale = 1.0f;
    std::uint64_t _frameCount = 0;
};

} // namespace Zarvek::Platform
