#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <utility>

#include "core/AxisCapture.h"
#include "core/AxisSelection.h"
#include "core/Board.h"
#include "core/FixedList.h"
#include "core/Player.h"
#include "core/Pos.h"

namespace Zarvek::Core {

// The capture rules as pure functions over a Board: finding every way a move strikes, applying
// the chosen strikes and scoring them, and evaluating a move without playing it. GameState
// plays matches through them, the bot rates its candidates with Evaluate. Nothing here checks
// that a move is legal; GameState does that first. The hot functions build their results in
// fixed-capacity lists, so evaluating a move allocates nothing.
//
// Counting: built with ZARVEK_COUNT_EVALUATIONS defined, Evaluate bumps a per-thread counter
// that EvaluationCount reads (the benchmark's signature uses it). Without it there is no
// counter and no cost.
class Rules {
public:
    // The step (dr, dc) of each axis, indexed by the Axis value: dr is added to the row, dc to
    // the column.
    static constexpr std::array<std::pair<std::int32_t, std::int32_t>, AxisCount> Dirs{{
        {0, 1},  // Horizontal
        {1, 1},  // DiagMain
        {1, 0},  // Vertical
        {1, -1}, // DiagAnti
    }};

    // Points for a crossed line of len cells: 4, 6, 9, 13, 18 for 4 to 8 cells. Below 4 it is
    // len itself, but a bare strike scores 1 (see CaptureResolution).
    static constexpr std::int32_t RunScore(std::int32_t len) {
        return len < 4 ? len : (len - 3) * (len - 2) / 2 + 3;
    }

    // Every way player strikes by playing at, at most one entry per axis, in axis order. The
    // board is read as it stands before the move; the cell at itself is never read.
    static AxisCaptureList FindCaptures(const Board& b, Player player, Pos at);

    // Places player's piece at at and strikes, per capture, the selection's entry for its axis
    // or else its Best. Returns the points, doubled when more than one axis strikes. Selection
    // entries for axes without a capture are ignored.
    static std::int32_t Apply(Board& b, Player player, Pos at, std::span<const AxisCapture> captures,
                              const AxisSelection& selection = {});

    // The points a move at at would score with the best resolution everywhere, and those
    // resolutions; exactly what Apply would give. The board is not changed.
    static std::pair<std::int32_t, AxisSelection> Evaluate(const Board& b, Player player, Pos at);

#if defined(ZARVEK_COUNT_EVALUATIONS)
    static std::uint64_t EvaluationCount() noexcept;
    static void ResetEvaluationCount() noexcept;
#endif

private:
    // How many cells from + k*(dr, dc), k = 1, 2, ..., in a row are on the board and hold
    // exactly v; from itself is not read.
    static std::int32_t OwnRun(const Board& b, Pos from, std::int32_t dr, std::int32_t dc, std::int32_t v);
    // Whether from + (dr, dc) is on the board and holds exactly v.
    static bool NeighborIs(const Board& b, Pos from, std::int32_t dr, std::int32_t dc, std::int32_t v);
    // The cells past coreEnd, nearest first, while they are on the board and hold an active
    // piece of either side.
    static FixedList<Pos, CaptureResolution::MaxExtension> ActiveRun(const Board& b, Pos coreEnd,
                                                                     std::int32_t dr, std::int32_t dc);
    // The options of one axis, appended to out when there are any.
    static void FindOnAxis(const Board& b, Player player, Pos at, Axis axis, AxisCaptureList& out);
};

} // namespace Zarvek::Core
