/*
 * Checks the capture rules on small hand-written boards. Each fixture goes through FindCaptures,
 * Evaluate and Apply in turn: the captures are turned into text and compared, each option's
 * geometry is checked by ExpectWellFormed, and the played board is compared as a drawing. The
 * remaining tests cover what the fixtures leave implicit, such as the score table, the order of
 * the cell lists, explicit selections and the handling of a cell shared by two lines. In the board
 * texts capitals are active pieces, small letters are struck ones and dots are empty.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Rules.h"
#include "tests/core/BoardText.h"

namespace Zarvek::Core {
namespace {

using Testing::DrawBoard;
using Testing::ParseBoard;

// The fixtures compare whole strings, so this format, with no space after the comma, has to match
// their text exactly.
std::string Cell(Pos p) {
    std::string text = "(";
    text += std::to_string(p.R);
    text += ',';
    text += std::to_string(p.C);
    text += ')';
    return text;
}

// "Neg (4,0)..(4,3) 4": the side, the two ends of the crossed line and the score. On a
// straight line the ends and the side pin down core, extension and crossed cells.
std::string Describe(const CaptureResolution& r) {
    // Direction is dereferenced only for an extended strike; a bare one has no side to name.
    std::string text = r.IsBare() ? "bare" : ToString(*r.Direction());
    text += ' ';
    text += Cell(r.Crossed().front());
    text += "..";
    text += Cell(r.Crossed().back());
    text += ' ';
    text += std::to_string(r.Score());
    return text;
}

// One line per captured axis: "Horizontal: bare ... 1; *Pos ... 4", the best option starred.
std::vector<std::string> Describe(const AxisCaptureList& captures) {
    std::vector<std::string> lines;
    for (const AxisCapture& capture : captures) {
        std::string line = ToString(capture.Axis());
        line += ':';
        for (std::size_t i = 0; i < capture.Options().size(); ++i) {
            const CaptureResolution& option = capture.Options()[i];
            line += (i == 0 ? " " : "; ");
            // Compares addresses, not values, so the star marks the very element that Best refers
            // to. This relies on Best returning a reference into Options. It also pins ties: in
            // both fixtures where Neg and Pos score 4 each, the later one, Pos, is starred.
            if (&option == &capture.Best()) {
                line += '*';
            }
            line += Describe(option);
        }
        lines.push_back(line);
    }
    return lines;
}

// The shape every option must have, whatever the board: a core of three consecutive cells on
// the axis holding the placed cell, an extension running outwards from the core's end on its
// side, and the crossed line being exactly both in positive order.
void ExpectWellFormed(const CaptureResolution& r, Pos at) {
    // The axis value doubles as the index into Dirs, so the order of the two has to stay in step.
    const auto [dr, dc] = Rules::Dirs[static_cast<std::size_t>(r.Axis())];
    const auto core = r.Core();
    EXPECT_TRUE(core[0] == at || core[1] == at || core[2] == at);
    EXPECT_EQ(core[1], Pos(core[0].R + dr, core[0].C + dc));
    EXPECT_EQ(core[2], Pos(core[1].R + dr, core[1].C + dc));
    EXPECT_EQ(r.IsBare(), r.Extension().empty());

    // A bare strike takes the Pos branch here, which does no harm because its extension is empty
    // and the loop below never runs.
    const int sign = r.Direction() == Side::Neg ? -1 : 1;
    Pos prev = r.Direction() == Side::Neg ? core[0] : core[2];
    // The extension is listed from the core outwards, so for Neg it runs against the axis
    // direction while the core itself stays in positive order.
    for (Pos p : r.Extension()) {
        EXPECT_EQ(p, Pos(prev.R + sign * dr, prev.C + sign * dc));
        prev = p;
    }
    // This has to be fatal: the index used for the core's start further down is only within range
    // when the sizes agree.
    ASSERT_EQ(r.Crossed().size(), 3 + r.Extension().size());
    for (std::size_t i = 1; i < r.Crossed().size(); ++i) {
        EXPECT_EQ(r.Crossed()[i], Pos(r.Crossed()[i - 1].R + dr, r.Crossed()[i - 1].C + dc));
    }
    // In a Neg strike the extension comes first in the crossed line. With a core from (4,3) to
    // (4,5) and an extension of three cells, the line starts at (4,0) and core[0] sits at index 3.
    // Together with the unit steps checked above, this one match fixes where the whole line lies.
    const std::size_t coreStart = r.Direction() == Side::Neg ? r.Extension().size() : 0;
    EXPECT_EQ(r.Crossed()[coreStart], core[0]);
}

// The expected captures are the lines produced by Describe, in axis order. The points and the
// final board are those of the best option on each axis, including the doubling when more than one
// axis captures.
struct RulesCase {
    const char* name;
    const char* board;
    Player player;
    Pos at;
    std::vector<std::string> captures;
    int points;
    const char* after;
};

const std::vector<RulesCase>& Cases() {
    // The scores can be worked out from the crossed cells. In the row .XX.OOX. a placement at
    // column 3 makes a core of columns 1 to 3, touches the O at 4 and runs on to 6, which is 6
    // cells and 9 points. In XX.XXO.. the windows starting at columns 0 and 1 have an X or the
    // edge beside them and stay bare, while the one starting at 2 touches the O and scores 4. With
    // all four axes captured, 4 + 1 + 1 + 1 = 7 is doubled to 14. Axes are listed as Horizontal,
    // DiagMain, Vertical, DiagAnti.
    static const std::vector<RulesCase> cases = {
        {"bare triple",
         "........ ........ ........ ........ .XX..... ........ ........ ........",
         Player::X,
         {4, 3},
         {"Horizontal: *bare (4,1)..(4,3) 1"},
         1,
         "........ ........ ........ ........ .xxx.... ........ ........ ........"},
        {"extension through O, O and own X",
         "........ ........ ........ ........ .XX.OOX. ........ ........ ........",
         Player::X,
         {4, 3},
         {"Horizontal: *Pos (4,1)..(4,6) 9"},
         9,
         "........ ........ ........ ........ .xxxoox. ........ ........ ........"},
        {"three windows, the extended one best",
         "........ ........ ........ ........ XX.XXO.. ........ ........ ........",
         Player::X,
         {4, 2},
         {"Horizontal: bare (4,0)..(4,2) 1; bare (4,1)..(4,3) 1; *Pos (4,2)..(4,5) 4"},
         4,
         "........ ........ ........ ........ XXxxxo.. ........ ........ ........"},
        {"touched on both sides: Neg then Pos, no bare",
         "........ ........ ........ ........ OXX.O... ........ ........ ........",
         Player::X,
         {4, 3},
         {"Horizontal: Neg (4,0)..(4,3) 4; *Pos (4,1)..(4,4) 4"},
         4,
         "........ ........ ........ ........ Oxxxo... ........ ........ ........"},
        {"row and column: combo doubles",
         "........ ........ ...X.... ...X.... .XX..... ........ ........ ........",
         Player::X,
         {4, 3},
         {"Horizontal: *bare (4,1)..(4,3) 1", "Vertical: *bare (2,3)..(4,3) 1"},
         4,
         "........ ........ ...x.... ...x.... .xxx.... ........ ........ ........"},
        {"past the board edge is no touch",
         "........ ........ ........ ........ .....XX. ........ ........ ........",
         Player::X,
         {4, 7},
         {"Horizontal: *bare (4,5)..(4,7) 1"},
         1,
         "........ ........ ........ ........ .....xxx ........ ........ ........"},
        {"struck pieces form no run",
         "........ ........ ........ ........ xx.X.... ........ ........ ........",
         Player::X,
         {4, 2},
         {},
         0,
         "........ ........ ........ ........ xxXX.... ........ ........ ........"},
        {"struck opponent does not start an extension",
         "........ ........ ........ ........ .oXX.... ........ ........ ........",
         Player::X,
         {4, 4},
         {"Horizontal: *bare (4,2)..(4,4) 1"},
         1,
         "........ ........ ........ ........ .oxxx... ........ ........ ........"},
        {"extension stops at a struck cell",
         "........ ........ ........ ........ XX.OOo.. ........ ........ ........",
         Player::X,
         {4, 2},
         {"Horizontal: *Pos (4,0)..(4,4) 6"},
         6,
         "........ ........ ........ ........ xxxooo.. ........ ........ ........"},
        {"run of five: outer windows extended, inner bare",
         "........ ........ ........ ........ OXX.XXO. ........ ........ ........",
         Player::X,
         {4, 3},
         {"Horizontal: Neg (4,0)..(4,3) 4; bare (4,2)..(4,4) 1; *Pos (4,3)..(4,6) 4"},
         4,
         "........ ........ ........ ........ OXXxxxo. ........ ........ ........"},
        {"O strikes through X",
         "........ ........ ........ ........ .OO.XXO. ........ ........ ........",
         Player::O,
         {4, 3},
         {"Horizontal: *Pos (4,1)..(4,6) 9"},
         9,
         "........ ........ ........ ........ .oooxxo. ........ ........ ........"},
        {"extension runs to the board edge",
         "........ ........ ........ ........ ...XX.OO ........ ........ ........",
         Player::X,
         {4, 5},
         {"Horizontal: *Pos (4,3)..(4,7) 6"},
         6,
         "........ ........ ........ ........ ...xxxoo ........ ........ ........"},
        {"vertical Neg extension up to the top edge",
         "..X..... ..O..... ..X..... ..X..... ........ ........ ........ ........",
         Player::X,
         {4, 2},
         {"Vertical: *Neg (0,2)..(4,2) 6"},
         6,
         "..x..... ..o..... ..x..... ..x..... ..x..... ........ ........ ........"},
        {"DiagAnti runs down-left; Neg starts at the upper right",
         ".......X ......O. .....X.. ....X... ........ ........ ........ ........",
         Player::X,
         {4, 3},
         {"DiagAnti: *Neg (0,7)..(4,3) 6"},
         6,
         ".......x ......o. .....x.. ....x... ...x.... ........ ........ ........"},
        {"DiagMain into the corner",
         "........ ........ ........ ........ ........ .....X.. ......X. ........",
         Player::X,
         {7, 7},
         {"DiagMain: *bare (5,5)..(7,7) 1"},
         1,
         "........ ........ ........ ........ ........ .....x.. ......x. .......x"},
        {"all four axes: sum doubled once",
         "........ .X.X.X.. ..XXX... .XX.O... ........ ........ ........ ........",
         Player::X,
         {3, 3},
         {"Horizontal: *Pos (3,1)..(3,4) 4", "DiagMain: *bare (1,1)..(3,3) 1",
          "Vertical: *bare (1,3)..(3,3) 1", "DiagAnti: *bare (1,5)..(3,3) 1"},
         14,
         "........ .x.x.x.. ..xxx... .xxxo... ........ ........ ........ ........"},
    };
    // The table is a function-local static, built on the first call, so the returned reference
    // stays valid for the rest of the run.
    return cases;
}

TEST(Rules, FindEvaluateAndApplyFixtures) {
    for (const RulesCase& k : Cases()) {
        SCOPED_TRACE(k.name);
        const Board board = ParseBoard(k.board);

        const AxisCaptureList captures = Rules::FindCaptures(board, k.player, k.at);
        // A mismatch here is not fatal, so the score and board checks below still run and show how
        // far the error reaches.
        EXPECT_EQ(Describe(captures), k.captures);
        for (const AxisCapture& capture : captures) {
            EXPECT_EQ(capture.NeedsChoice(), capture.Options().size() > 1);
            for (const CaptureResolution& option : capture.Options()) {
                EXPECT_EQ(option.Axis(), capture.Axis());
                ExpectWellFormed(option, k.at);
            }
        }

        const auto [gain, choices] = Rules::Evaluate(board, k.player, k.at);
        EXPECT_EQ(gain, k.points);
        EXPECT_EQ(choices.Count(), captures.Count());
        for (const AxisCapture& capture : captures) {
            // Fatal on purpose, as the next line dereferences the same lookup.
            ASSERT_NE(choices.Find(capture.Axis()), nullptr);
            EXPECT_EQ(*choices.Find(capture.Axis()), capture.Best());
        }

        // Apply changes the board it is given, so each variant works on its own copy of the
        // starting position.
        Board played = board;
        EXPECT_EQ(Rules::Apply(played, k.player, k.at, captures), k.points);
        EXPECT_EQ(DrawBoard(played), DrawBoard(ParseBoard(k.after)));

        Board withChoices = board;
        // Passing Evaluate's choices explicitly has to give the same score and board as leaving
        // the selection out, which means that the default is the best option on each axis.
        EXPECT_EQ(Rules::Apply(withChoices, k.player, k.at, captures, choices), k.points);
        EXPECT_EQ(withChoices, played);
    }
}

// Lengths run up to 8, the longest line that fits on the board. The entry for 3 is not what a bare
// strike earns: the fixtures score its three cells as 1, so the table matters for strikes of 4
// cells and up.
TEST(Rules, RunScoreTable) {
    const std::pair<int, int> table[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 6}, {6, 9}, {7, 13}, {8, 18}};
    for (const auto& [len, points] : table) {
        EXPECT_EQ(Rules::RunScore(len), points) << len;
    }
}

TEST(Rules, ExtendedStrikeListsCoreExtensionAndCrossed) {
    const Board board = ParseBoard("........ ........ ........ ........ .XX.OOX. ........ ........ ........");
    const AxisCaptureList captures = Rules::FindCaptures(board, Player::X, {4, 3});
    ASSERT_EQ(captures.Count(), 1u);
    // This refers into captures, which therefore has to outlive it.
    const CaptureResolution& r = captures[0].Best();
    EXPECT_EQ(std::vector<Pos>(r.Core().begin(), r.Core().end()), (std::vector<Pos>{{4, 1}, {4, 2}, {4, 3}}));
    EXPECT_EQ(std::vector<Pos>(r.Extension().begin(), r.Extension().end()),
              (std::vector<Pos>{{4, 4}, {4, 5}, {4, 6}}));
    EXPECT_EQ(r.Crossed().size(), 6u);
    EXPECT_EQ(r.Direction(), Side::Pos);
    EXPECT_FALSE(r.IsBare());

    // Neg extensions are listed nearest first and reversed into the crossed line.
    const Board neg = ParseBoard("........ ........ ........ ........ XOOXX... ........ ........ ........");
    // Taken by value because the list returned by FindCaptures is a temporary that is gone after
    // this statement; a reference would dangle.
    const CaptureResolution n = Rules::FindCaptures(neg, Player::X, {4, 5})[0].Best();
    EXPECT_EQ(std::vector<Pos>(n.Extension().begin(), n.Extension().end()),
              (std::vector<Pos>{{4, 2}, {4, 1}, {4, 0}}));
    EXPECT_EQ(n.Crossed().front(), Pos(4, 0));
    EXPECT_EQ(n.Crossed().back(), Pos(4, 5));
}

TEST(Rules, ApplyStrikesTheSelectedOptionAndIgnoresForeignAxes) {
    const Board board = ParseBoard("........ ........ ........ ........ XX.XXO.. ........ ........ ........");
    const AxisCaptureList captures = Rules::FindCaptures(board, Player::X, {4, 2});
    ASSERT_EQ(captures.Count(), 1u);
    ASSERT_TRUE(captures[0].NeedsChoice());

    AxisSelection selection;
    // Option 1 is the bare window from (4,1) to (4,3), worth 1, while the best is option 2, worth
    // 4. Choosing the weaker one shows that the selection is really followed.
    selection.Set(Axis::Horizontal, captures[0].Options()[1]);
    selection.Set(Axis::Vertical, captures[0].Options()[2]); // no capture there: ignored
    Board played = board;
    // A result of 1 also shows that the Vertical entry neither adds its 4 points nor triggers the
    // doubling for a second axis.
    EXPECT_EQ(Rules::Apply(played, Player::X, {4, 2}, captures, selection), 1);
    EXPECT_EQ(DrawBoard(played), DrawBoard(ParseBoard("........ ........ ........ ........ "
                                                      "XxxxXO.. ........ ........ ........")));
}

// The row and the column both cross out (4,3). Negating it once per line would turn it back into
// an active 1, so the test looks for exactly -1 after both strikes.
TEST(Rules, SharedPlacedCellIsStruckOnce) {
    const Board board = ParseBoard("........ ........ ...X.... ...X.... .XX..... ........ ........ ........");
    Board played = board;
    // The captures are found on the untouched board, with the cell still empty, and only then
    // applied to the copy.
    Rules::Apply(played, Player::X, {4, 3}, Rules::FindCaptures(board, Player::X, {4, 3}));
    EXPECT_EQ(played(4, 3), -1);
}

// The position offers a strike of six cells, so a placement or a strike left behind by the trial
// would show up in the comparison.
TEST(Rules, EvaluateLeavesTheBoardAlone) {
    const Board board = ParseBoard("........ ........ ........ ........ .XX.OOX. ........ ........ ........");
    const Board before = board;
    (void)Rules::Evaluate(board, Player::X, {4, 3});
    EXPECT_EQ(board, before);
}

} // namespace
} // namespace Zarvek::Core
