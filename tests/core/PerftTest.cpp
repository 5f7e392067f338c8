/*
 * Counts every sequence of moves to depth one and two from fixed boards and sums the points, once
 * through GameState and once through a separate slow reading, then compares both with written
 * totals. ThroughGameState recurses over the empty cells and over each combination of options that
 * Preview offers, while Slow::Count does the same on a plain integer grid with Strikes as its
 * source of captures. Both start from the same parsed board, where a cell is 0 when empty, 1 or 2
 * for an active piece and negative once struck. A change to the rules has to be made in Slow by
 * hand as well, and the totals recounted.
 */
#include <array>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "core/GameState.h"
#include "tests/core/BoardText.h"

namespace Zarvek::Core {
namespace {

// Counts of every way a position can go for a number of moves: each move branches once per
// combination of options on its captured axes. Points sum, over all sequences, what the
// sequence scored in total.
struct Perft {
    std::uint64_t sequences = 0;
    std::int64_t points = 0;
    bool operator==(const Perft&) const = default;
};

// GoogleTest finds this through argument-dependent lookup when an EXPECT_EQ fails, so it has to
// stay in the namespace of Perft.
std::ostream& operator<<(std::ostream& out, const Perft& p) {
    return out << "{" << p.sequences << " sequences, " << p.points << " points}";
}

// The counts through the real game state: preview, every selection, play on a clone.
Perft ThroughGameState(const GameState& state, int depth) {
    // Both stopping cases count as one sequence, because the path that led here is itself what is
    // counted. Returning zero for a full board would erase paths that end before the depth runs
    // out.
    if (depth == 0 || state.IsOver()) {
        return {1, 0};
    }
    Perft total;
    for (Pos at : state.Board().EmptyCells()) {
        const AxisCaptureList preview = state.Preview(at);
        // One index per captured axis, all starting at the first option. With no capture the loop
        // below still runs once, with an empty selection, so a quiet move is counted too.
        std::array<std::size_t, AxisCount> pick{};
        while (true) {
            AxisSelection selection;
            for (std::size_t i = 0; i < preview.Count(); ++i) {
                selection.Set(preview[i].Axis(), preview[i].Options()[pick[i]]);
            }
            GameState next = state.Clone();
            const int points = next.Play(at, selection);
            const Perft below = ThroughGameState(next, depth - 1);
            total.sequences += below.sequences;
            // The move's points recur in each sequence that follows it: a move worth 4 with 30
            // sequences below adds 120 plus what those sequences score themselves.
            total.points += points * static_cast<std::int64_t>(below.sequences) + below.points;

            // Steps pick like an odometer, first axis fastest, resetting a full digit to 0 and
            // carrying. Two axes with 2 and 3 options give 00, 10, 01, 11, 02, 12; the next carry
            // runs past the last axis and ends the loop.
            std::size_t i = 0;
            while (i < preview.Count() && ++pick[i] == preview[i].Options().size()) {
                pick[i++] = 0;
            }
            if (i == preview.Count()) {
                break;
            }
        }
    }
    return total;
}

// A slow second reading of the rules that shares no code with them: it slides a window of
// three over the four lines through the placed cell, looks for an opponent piece just outside
// it and walks active pieces from there.
namespace Slow {

using Grid = std::array<std::array<int, 8>, 8>;

struct Strike {
    std::vector<Pos> cells;
    int score = 0;
};

bool Inside(int r, int c) {
    return r >= 0 && r < 8 && c >= 0 && c < 8;
}

// Valid for 0 to 8 cells, and 8 is the longest line on the grid. Strikes asks only about extended
// lines, which have at least 4 cells, so the zeros below that are never used; a bare window gets
// its 1 directly.
int LineScore(std::size_t cells) {
    static const int table[] = {0, 0, 0, 0, 4, 6, 9, 13, 18};
    return table[cells];
}

// Active pieces of either side from (r, c) onwards in steps of (dr, dc).
std::vector<Pos> Walk(const Grid& g, int r, int c, int dr, int dc) {
    std::vector<Pos> cells;
    // Inside has to come first, as it guards the index. An empty or struck cell ends the walk just
    // as the edge does.
    while (Inside(r, c) && g[r][c] > 0) {
        cells.push_back({r, c});
        r += dr;
        c += dc;
    }
    return cells;
}

// Axes without a capture are left out, so the size of the result is the number of captured axes
// and each entry has at least one option. The grid is the one before the move: the placed cell
// still reads 0 and is recognised by its position.
std::vector<std::vector<Strike>> Strikes(const Grid& g, int own, Pos at) {
    const int opp = 3 - own;
    const int steps[4][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}};
    std::vector<std::vector<Strike>> axes;
    for (const auto& step : steps) {
        const int dr = step[0];
        const int dc = step[1];
        std::vector<Strike> options;
        // k is the offset of the window's first cell from the placed one. For column 3 of a row
        // the windows are columns 1 to 3, 2 to 4 and 3 to 5.
        for (int k = -2; k <= 0; ++k) {
            std::vector<Pos> window;
            for (int i = 0; i < 3; ++i) {
                const int r = at.R + (k + i) * dr;
                const int c = at.C + (k + i) * dc;
                if (Inside(r, c) && (Pos(r, c) == at || g[r][c] == own)) {
                    window.push_back({r, c});
                }
            }
            if (window.size() != 3) {
                continue;
            }
            const Pos before{window[0].R - dr, window[0].C - dc};
            const Pos after{window[2].R + dr, window[2].C + dc};
            const bool negTouch = Inside(before.R, before.C) && g[before.R][before.C] == opp;
            const bool posTouch = Inside(after.R, after.C) && g[after.R][after.C] == opp;
            if (!negTouch && !posTouch) {
                options.push_back({window, 1});
            }
            // A window touched at both ends yields two separate options, one per side, and never a
            // line extended both ways.
            if (negTouch) {
                std::vector<Pos> ext = Walk(g, before.R, before.C, -dr, -dc);
                std::vector<Pos> cells(ext.rbegin(), ext.rend());
                cells.insert(cells.end(), window.begin(), window.end());
                options.push_back({cells, LineScore(cells.size())});
            }
            if (posTouch) {
                std::vector<Pos> cells = window;
                const std::vector<Pos> ext = Walk(g, after.R, after.C, dr, dc);
                cells.insert(cells.end(), ext.begin(), ext.end());
                options.push_back({cells, LineScore(cells.size())});
            }
        }
        if (!options.empty()) {
            axes.push_back(options);
        }
    }
    return axes;
}

Perft Count(const Grid& g, int own, int depth) {
    bool anyEmpty = false;
    for (const auto& row : g) {
        for (int v : row) {
            anyEmpty = anyEmpty || v == 0;
        }
    }
    if (depth == 0 || !anyEmpty) {
        return {1, 0};
    }
    Perft total;
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            if (g[r][c] != 0) {
                continue;
            }
            const auto axes = Strikes(g, own, {r, c});
            std::vector<std::size_t> pick(axes.size(), 0);
            while (true) {
                Grid next = g;
                next[r][c] = own;
                int points = 0;
                for (std::size_t a = 0; a < axes.size(); ++a) {
                    const Strike& s = axes[a][pick[a]];
                    points += s.score;
                    for (Pos p : s.cells) {
                        // Two lines can share the placed cell, and plain negation would make it
                        // active again on the second pass. Taking the absolute value first keeps
                        // it struck.
                        next[p.R][p.C] = -std::abs(next[p.R][p.C]);
                    }
                }
                // Doubling is applied once to the whole sum, however many axes are captured: two
                // bare strikes give (1 + 1) * 2 = 4.
                if (axes.size() >= 2) {
                    points *= 2;
                }
                const Perft below = Count(next, 3 - own, depth - 1);
                total.sequences += below.sequences;
                total.points += points * static_cast<std::int64_t>(below.sequences) + below.points;

                std::size_t a = 0;
                while (a < axes.size() && ++pick[a] == axes[a].size()) {
                    pick[a++] = 0;
                }
                if (a == axes.size()) {
                    break;
                }
            }
        }
    }
    return total;
}

} // namespace Slow

struct PerftCase {
    const char* name;
    const char* board;
    Player toMove;
    Perft depth1;
    Perft depth2;
};

Slow::Grid GridOf(const Board& b) {
    Slow::Grid g{};
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            g[r][c] = b(r, c);
        }
    }
    return g;
}

TEST(Perft, CountsMatchASlowIndependentReadingAndKnownTotals) {
    // The empty board gives 64 and 64 * 63 = 4032. The mid-game board has 34 empty cells and 34
    // sequences, so no first move there has a choice; 34 * 33 = 1122, so the 1123 at depth two
    // contains one extra branch.
    const PerftCase cases[] = {
        {"empty board",
         "........ ........ ........ ........ ........ ........ ........ ........",
         Player::X,
         {64, 0},
         {4032, 0}},
        {"mid-game",
         "..X.O... .XOX.O.. ..XOOX.. .OXxxxO. ..oooXX. .X.OX... ..O.OX.. X...O..X",
         Player::O,
         {34, 10},
         {1123, 631}},
        {"choices everywhere",
         "OXX.XXO. X..X..X. X.O.O... .XX.XX.. O..X..O. ..OXO... .X...X.. O.X.X.O.",
         Player::X,
         {44, 71},
         {1540, 2611}},
    };
    for (const PerftCase& k : cases) {
        SCOPED_TRACE(k.name);
        const Board board = Testing::ParseBoard(k.board);
        std::vector<std::int32_t> flat;
        for (int i = 0; i < 64; ++i) {
            // Row by row: index 35 is row 4, column 3.
            flat.push_back(board(i / 8, i % 8));
        }
        const GameState state = GameState::FromSnapshot(flat, k.toMove, 0, 0);
        const int own = static_cast<int>(k.toMove);
        for (int depth = 1; depth <= 2; ++depth) {
            const Perft fast = ThroughGameState(state, depth);
            const Perft slow = Slow::Count(GridOf(board), own, depth);
            EXPECT_EQ(fast, slow) << "depth " << depth;
            // Agreement between the two readings would not reveal a mistake they have in common,
            // or a misread board text; the written totals do.
            EXPECT_EQ(fast, depth == 1 ? k.depth1 : k.depth2) << "depth " << depth;
        }
    }
}

} // namespace
} // namespace Zarvek::Core
