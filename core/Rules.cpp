/*
 * Finds, scores and applies the strikes a placed piece makes along the axes through its cell.
 * FindCaptures asks FindOnAxis about each axis, which measures the player's run through the cell
 * and lists a resolution for each triple and touched end. Apply carries out captures found
 * beforehand, while Evaluate finds them itself and only adds up the best ones. Both double the sum
 * by the same rule, so a change to scoring in one must be made in the other.
 */
#include "core/Rules.h"

#include <algorithm>

#include "core/PlayerExtensions.h"

namespace Zarvek::Core {

namespace {

Pos Step(Pos from, std::int32_t k, std::int32_t dr, std::int32_t dc) {
    return {from.R + k * dr, from.C + k * dc};
}

#if defined(ZARVEK_COUNT_EVALUATIONS)
thread_local std::uint64_t evaluationCount = 0;
#endif

} // namespace

#if defined(ZARVEK_COUNT_EVALUATIONS)
std::uint64_t Rules::EvaluationCount() noexcept {
    return evaluationCount;
}
void Rules::ResetEvaluationCount() noexcept {
    evaluationCount = 0;
}
#endif

// The bounds test comes first because p may step off the board. Equality with an active value
// means a struck piece, being negative, ends the run.
std::int32_t Rules::OwnRun(const Board& b, Pos from, std::int32_t dr, std::int32_t dc, std::int32_t v) {
    std::int32_t n = 0;
    for (Pos p = Step(from, 1, dr, dc); Board::InBounds(p) && b[p] == v; p = Step(p, 1, dr, dc)) {
        ++n;
    }
    return n;
}

bool Rules::NeighborIs(const Board& b, Pos from, std::int32_t dr, std::int32_t dc, std::int32_t v) {
    const Pos p = Step(from, 1, dr, dc);
    return Board::InBounds(p) && b[p] == v;
}

FixedList<Pos, CaptureResolution::MaxExtension> Rules::ActiveRun(const Board& b, Pos coreEnd, std::int32_t dr,
                                                                 std::int32_t dc) {
    FixedList<Pos, CaptureResolution::MaxExtension> run;
    for (Pos p = Step(coreEnd, 1, dr, dc); Board::InBounds(p) && b[p] > 0; p = Step(p, 1, dr, dc)) {
        run.PushBack(p);
    }
    return run;
}

void Rules::FindOnAxis(const Board& b, Player player, Pos at, Axis axis, AxisCaptureList& out) {
    const auto [dr, dc] = Dirs[static_cast<std::size_t>(axis)];
    const std::int32_t own = PlayerExtensions::Active(player);
    const std::int32_t opp = PlayerExtensions::Active(PlayerExtensions::Other(player));

    const std::int32_t back = OwnRun(b, at, -dr, -dc, own);
    const std::int32_t fwd = OwnRun(b, at, dr, dc, own);
    // The + 1 counts the cell at itself, which the two runs leave out because the piece is not
    // placed yet.
    if (back + fwd + 1 < 3) {
        return;
    }

    // The run spans at - back*d .. at + fwd*d, so run[i] is first + i*d and at sits at index back.
    const Pos first = Step(at, -back, dr, dc);
    FixedList<CaptureResolution, AxisCapture::MaxOptions> options;
    // Only triples that lie inside the run and contain index back qualify. With back = 1 and fwd =
    // 2 the run has indices 0 to 3, and s goes from 0 to 1: triples 0-2 and 1-3.
    const std::int32_t lastStart = std::min(back + fwd - 2, back);
    for (std::int32_t s = std::max(0, back - 2); s <= lastStart; ++s) {
        const std::array<Pos, 3> core{Step(first, s, dr, dc), Step(first, s + 1, dr, dc),
                                      Step(first, s + 2, dr, dc)};
        // Inside a longer run the neighbour is the player's own piece, so no touch is seen there.
        // In a run of four with an opponent after it, triple 0-2 is bare and triple 1-3 extends to
        // Pos.
        const bool negativeTouch = NeighborIs(b, core[0], -dr, -dc, opp);
        const bool positiveTouch = NeighborIs(b, core[2], dr, dc, opp);
        if (!negativeTouch && !positiveTouch) {
            options.PushBack(CaptureResolution(axis, core, std::nullopt, {}));
            continue;
        }
        // A triple touched at both ends yields two separate options, since one resolution extends
        // to one side only.
        if (negativeTouch) {
            options.PushBack(CaptureResolution(axis, core, Side::Neg, ActiveRun(b, core[0], -dr, -dc)));
        }
        if (positiveTouch) {
            options.PushBack(CaptureResolution(axis, core, Side::Pos, ActiveRun(b, core[2], dr, dc)));
        }
    }
    if (!options.Empty()) {
        out.PushBack(AxisCapture(axis, options));
    }
}

AxisCaptureList Rules::FindCaptures(const Board& b, Player player, Pos at) {
    AxisCaptureList captures;
    for (std::int32_t a = 0; a < AxisCount; ++a) {
        FindOnAxis(b, player, at, static_cast<Axis>(a), captures);
    }
    return captures;
}

std::int32_t Rules::Apply(Board& b, Player player, Pos at, std::span<const AxisCapture> captures,
                          const AxisSelection& selection) {
    // Must precede the strikes, which flip only positive cells; a cell still empty would be passed
    // over.
    b.Set(at, PlayerExtensions::Active(player));
    std::int32_t total = 0;
    for (const AxisCapture& capture : captures) {
        const CaptureResolution* chosen = selection.Find(capture.Axis());
        const CaptureResolution& r = chosen != nullptr ? *chosen : capture.Best();
        total += r.Score();
        // A cell shared by two strikes (always the placed one) is struck by the first and
        // keeps its value for the second.
        for (const Pos& p : r.Crossed()) {
            // Without this test a second strike would turn -1 back into 1 and revive the piece.
            if (b[p] > 0) {
                b.Set(p, -b[p]);
            }
        }
    }
    // Doubled once, however many axes strike: scores of 1 and 4 give 10.
    return captures.size() > 1 ? total * 2 : total;
}

std::pair<std::int32_t, AxisSelection> Rules::Evaluate(const Board& b, Player player, Pos at) {
#if defined(ZARVEK_COUNT_EVALUATIONS)
    ++evaluationCount;
#endif
    // Built in place and returned by name: no copy of the selection.
    std::pair<std::int32_t, AxisSelection> result;
    // With no captures the pair keeps its initial zero and its selection gets no entries.
    const AxisCaptureList captures = FindCaptures(b, player, at);
    for (const AxisCapture& capture : captures) {
        result.second.Set(capture.Axis(), capture.Best());
        result.first += capture.Best().Score();
    }
    if (captures.Count() > 1) {
        result.first *= 2;
    }
    return result;
}

} // namespace Zarvek::Core
