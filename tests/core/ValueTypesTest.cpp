/*
 * Pins down the small value types of the core: how players map to each other and to signed
 * numbers, and how positions and scores compare, hash and print. Some enum values are made by
 * casting numbers outside the named ones, which fixes what the helpers return for them.
 */
#include <sstream>
#include <unordered_set>

#include <gtest/gtest.h>

#include "core/Axis.h"
#include "core/Difficulty.h"
#include "core/Player.h"
#include "core/PlayerExtensions.h"
#include "core/Pos.h"
#include "core/ScoreSet.h"
#include "core/Side.h"

namespace Zarvek::Core {
namespace {

// Goes through operator<<, so the stream output is checked apart from ToString.
template <typename T> std::string Streamed(const T& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

TEST(PlayerExtensions, OtherActiveAndDead) {
    EXPECT_EQ(PlayerExtensions::Other(Player::X), Player::O);
    EXPECT_EQ(PlayerExtensions::Other(Player::O), Player::X);
    // A value that is neither player gets X, the same answer as for O.
    EXPECT_EQ(PlayerExtensions::Other(static_cast<Player>(7)), Player::X);
    EXPECT_EQ(PlayerExtensions::Active(Player::X), 1);
    EXPECT_EQ(PlayerExtensions::Active(Player::O), 2);
    EXPECT_EQ(PlayerExtensions::Dead(Player::X), -1);
    EXPECT_EQ(PlayerExtensions::Dead(Player::O), -2);
}

TEST(Pos, TextFormAndEquality) {
    EXPECT_EQ(Pos(3, 4).ToString(), "Pos { R = 3, C = 4 }");
    EXPECT_EQ(Streamed(Pos(-1, 8)), "Pos { R = -1, C = 8 }");
    EXPECT_EQ(Pos(2, 5), Pos(2, 5));
    EXPECT_NE(Pos(2, 5), Pos(5, 2));

    Pos p(1, 2);
    p.C = 6;
    // The binding must yield R first and C second, after C was changed from 2 to 6.
    const auto [r, c] = p;
    EXPECT_EQ(r, 1);
    EXPECT_EQ(c, 6);
}

TEST(Pos, HashSeparatesEveryBoardCellAndNeighbours) {
    std::unordered_set<Pos> seen;
    for (int r = -1; r <= 8; ++r) {
        for (int c = -1; c <= 8; ++c) {
            seen.insert(Pos(r, c));
        }
    }
    // Ten values an axis, -1 to 8, make 100 positions that all compare unequal.
    EXPECT_EQ(seen.size(), 100u);
    EXPECT_EQ(std::hash<Pos>{}(Pos(3, 4)), std::hash<Pos>{}(Pos(3, 4)));
    EXPECT_NE(std::hash<Pos>{}(Pos(3, 4)), std::hash<Pos>{}(Pos(4, 3)));
}

TEST(ScoreSet, IndexWithLeaderAndText) {
    const ScoreSet s(3, 5);
    EXPECT_EQ(s.ToString(), "X=3 O=5");
    EXPECT_EQ(Streamed(s), "X=3 O=5");
    EXPECT_EQ(s[Player::X], 3);
    EXPECT_EQ(s[Player::O], 5);
    // The sign names the leader: 3 against 5 gives -1 for O, 6 against 2 gives 1 for X, and a tie
    // gives 0.
    EXPECT_EQ(s.Leader(), -1);
    // With adds points and returns a new set: 5 + 4 makes 9 for O.
    EXPECT_EQ(s.With(Player::O, 4), ScoreSet(3, 9));
    EXPECT_EQ(s.With(Player::X, 4), ScoreSet(7, 5));
    EXPECT_EQ(s, ScoreSet(3, 5)) << "With must not change the original";
    EXPECT_EQ(ScoreSet(6, 2).Leader(), 1);
    EXPECT_EQ(ScoreSet(4, 4).Leader(), 0);
    EXPECT_EQ(ScoreSet(), ScoreSet(0, 0));
}

TEST(EnumText, NamesAndUnknownValues) {
    EXPECT_EQ(ToString(Player::X), "X");
    EXPECT_EQ(Streamed(Player::O), "O");
    EXPECT_EQ(ToString(static_cast<Player>(0)), "0");
    EXPECT_EQ(ToString(Axis::Horizontal), "Horizontal");
    EXPECT_EQ(ToString(Axis::DiagMain), "DiagMain");
    EXPECT_EQ(ToString(Axis::Vertical), "Vertical");
    EXPECT_EQ(Streamed(Axis::DiagAnti), "DiagAnti");
    EXPECT_EQ(ToString(Side::Neg), "Neg");
    EXPECT_EQ(ToString(Side::Pos), "Pos");
    EXPECT_EQ(ToString(Difficulty::Medium), "Medium");
    EXPECT_EQ(ToString(static_cast<Difficulty>(5)), "5");
}

} // namespace
} // namespace Zarvek::Core
