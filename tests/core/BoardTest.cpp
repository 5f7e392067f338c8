/*
 * Checks the 8 by 8 grid: bounds, reads and writes, the walk over empty cells, and copying.
 * Positions are drawn as text and turned into boards by ParseBoard, and the last test checks that
 * drawing helper itself. The empty-cell walk gets the closest look, because it reads the board as
 * it goes and not a list made beforehand.
 */
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "core/Board.h"
#include "tests/core/BoardText.h"

namespace Zarvek::Core {
namespace {

using Testing::DrawBoard;
using Testing::ParseBoard;

TEST(Board, StartsEmpty) {
    const Board b;
    int empties = 0;
    for (Pos p : b.EmptyCells()) {
        EXPECT_TRUE(b.IsEmpty(p));
        ++empties;
    }
    EXPECT_EQ(empties, 64);
    EXPECT_TRUE(b.HasEmpty());
}

TEST(Board, InBoundsTable) {
    struct Case {
        int r, c;
        bool inside;
    };
    const Case cases[] = {{0, 0, true},  {7, 7, true},   {0, 7, true},   {7, 0, true}, {8, 0, false},
                          {0, 8, false}, {-1, 3, false}, {3, -1, false}, {8, 8, false}};
    for (const Case& k : cases) {
        EXPECT_EQ(Board::InBounds(k.r, k.c), k.inside) << k.r << "," << k.c;
        EXPECT_EQ(Board::InBounds(Pos(k.r, k.c)), k.inside) << k.r << "," << k.c;
    }
}

TEST(Board, CellsOffTheBoardThrowInsteadOfTouchingMemory) {
    Board b;
    // (0, 9) would land on row 1 of a flat grid, so both indices must be checked.
    const Pos outside[] = {{0, 8}, {8, 0}, {-1, 3}, {0, 9}, {1, -1}};
    for (Pos p : outside) {
        EXPECT_THROW((void)b[p], std::out_of_range) << p;
        EXPECT_THROW((void)b(p.R, p.C), std::out_of_range) << p;
        EXPECT_THROW(b.Set(p, 1), std::out_of_range) << p;
    }
    // The rejected writes must leave no trace, so the board still equals a new one.
    EXPECT_EQ(b, Board());
}

TEST(Board, SetWritesVerbatimAndClassifies) {
    Board b;
    // Set does not check the value: 9 is stored as given. A struck piece such as -2 counts as
    // neither empty nor active.
    b.Set(2, 3, -2);
    b.Set(Pos(4, 4), 9);
    EXPECT_EQ(b(2, 3), -2);
    EXPECT_EQ(b[Pos(4, 4)], 9);
    EXPECT_FALSE(b.IsEmpty(2, 3));
    EXPECT_FALSE(b.IsActive(2, 3));
    b.Set(2, 3, 1);
    EXPECT_TRUE(b.IsActive(2, 3));
}

TEST(Board, EmptyCellsInRowMajorOrderAndHasEmpty) {
    Board b = ParseBoard(R"(
        XXXXXXX.
        .OOOOOOO
        xxxxxxxx
        oooooooo
        XXXXXXXX
        OOOOOOOO
        XOXOXOXO
        OXOXOXO.
    )");
    // The positions are copied out first, because the loop below fills these cells and the walk
    // would change under it.
    std::vector<Pos> cells(b.EmptyCells().begin(), b.EmptyCells().end());
    EXPECT_EQ(cells, (std::vector<Pos>{{0, 7}, {1, 0}, {7, 7}}));
    EXPECT_TRUE(b.HasEmpty());

    for (Pos p : cells) {
        b.Set(p, 1);
    }
    EXPECT_FALSE(b.HasEmpty());
    EXPECT_TRUE(b.EmptyCells().begin() == b.EmptyCells().end());
}

TEST(Board, EmptyCellsReadsTheLiveGrid) {
    Board b;
    std::vector<Pos> seen;
    for (Pos p : b.EmptyCells()) {
        seen.push_back(p);
        // A list taken at the start would still yield (0, 1) second; the live walk goes on to (0,
        // 2) and (0, 3).
        if (p == Pos(0, 0)) {
            b.Set(0, 1, 2); // filled ahead of the walk: must be skipped
        }
        if (seen.size() == 3) {
            break;
        }
    }
    EXPECT_EQ(seen, (std::vector<Pos>{{0, 0}, {0, 2}, {0, 3}}));
}

TEST(Board, CloneIsIndependent) {
    Board b;
    b.Set(1, 1, 1);
    Board copy = b.Clone();
    copy.Set(1, 1, -1);
    copy.Set(5, 5, 2);
    EXPECT_EQ(b(1, 1), 1);
    EXPECT_EQ(b(5, 5), 0);
}

TEST(BoardText, RoundTripsAndRejectsMalformedDrawings) {
    const std::string drawing =
        "X.......\n.O......\n..x.....\n...o....\n........\n........\n........\n.......X\n";
    EXPECT_EQ(DrawBoard(ParseBoard(drawing)), drawing);
    EXPECT_THROW(ParseBoard("X......\n"), std::invalid_argument);
    EXPECT_THROW(ParseBoard(drawing + "........\n"), std::invalid_argument);
    // The first eight characters are the top row, so substr(8) starts at its line break. The shape
    // stays valid and only the letter Q can be at fault.
    EXPECT_THROW(ParseBoard("Q......." + drawing.substr(8)), std::invalid_argument);
}

} // namespace
} // namespace Zarvek::Core
