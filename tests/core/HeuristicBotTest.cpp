/*
 * Checks how the bot picks moves at each difficulty and that a seed fixes its play. Random choices
 * are predicted by running a second generator with the same seed through the same draws, so these
 * tests depend on the number and order of the bot's draws as well as on its decisions. Expected
 * gains are compared with Rules::Evaluate on the same position. Tests of a forced best move repeat
 * it over ten seeds, because the shuffle must not affect the answer.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/HeuristicBot.h"
#include "core/InvalidOperationError.h"
#include "core/Rules.h"
#include "core/SeededRandom.h"
#include "tests/core/BoardText.h"

namespace Zarvek::Core {
namespace {

// Rebuilds the position through a snapshot with both scores at zero; index 26, for example, is row
// 3, column 2.
GameState StateOf(std::string_view drawing, Player current) {
    const Board b = Testing::ParseBoard(drawing);
    std::vector<std::int32_t> flat;
    for (int i = 0; i < Board::CellCount; ++i) {
        flat.push_back(b(i / Board::Size, i % Board::Size));
    }
    return GameState::FromSnapshot(flat, current, 0, 0);
}

// Keeps the row-major order of the walk. The predicted shuffles rely on it, since the same draws
// on another starting order give another result.
std::vector<Pos> Empties(const GameState& s) {
    return {s.Board().EmptyCells().begin(), s.Board().EmptyCells().end()};
}

// The bot's shuffle written out again: Fisher-Yates from the end, one draw per step.
std::vector<Pos> Shuffle(std::vector<Pos> cells, SeededRandom& rng) {
    // The test compares before it decrements, so i runs from size - 1 down to 1. For 64 cells that
    // is 63 draws with bounds 64 down to 2; an empty or one-cell list draws nothing.
    for (std::size_t i = cells.size(); i-- > 1;) {
        std::swap(cells[i], cells[static_cast<std::size_t>(rng.NextInt(static_cast<std::int32_t>(i + 1)))]);
    }
    return cells;
}

// Compares the selection by content, since the bot and this call hold separate objects. The ASSERT
// stops before a null pointer could be dereferenced.
void ExpectEvaluated(const GameState& state, const BotMove& move) {
    const auto [gain, choices] = Rules::Evaluate(state.Board(), state.Current(), move.At);
    EXPECT_EQ(move.ExpectedGain, gain);
    ASSERT_NE(move.Choices, nullptr);
    EXPECT_EQ(*move.Choices, choices);
}

// The cast adds a level outside the three named ones, so loops over this table also cover an
// unexpected stored number.
constexpr Difficulty AllLevels[] = {Difficulty::Easy, Difficulty::Medium, Difficulty::Hard,
                                    static_cast<Difficulty>(9)};

TEST(HeuristicBot, FullBoardHasNoMove) {
    const GameState full =
        StateOf("XOXOXOXO OXOXOXOX XOXOXOXO OXOXOXOX xoxoxoxo OXOXOXOX XOXOXOXO OXOXOXOX", Player::O);
    for (Difficulty d : AllLevels) {
        HeuristicBot bot(d, 1u);
        try {
            bot.Choose(full);
            // ADD_FAILURE records the problem and lets the loop go on, so one wrong level does not
            // hide the others.
            ADD_FAILURE() << "no error at " << d;
        } catch (const InvalidOperationError& e) {
            EXPECT_STREQ(e.what(), "No legal moves: the game is over.");
        }
    }
}

TEST(HeuristicBot, OneEmptyCellIsTakenAtEveryLevel) {
    const GameState state =
        StateOf("XOXOXOXO OXOXOXOX XOXOXOXO OXOXOXOX xoxoxoxo OXOXOXOX XOXOXOXO OXOXOXO.", Player::O);
    for (Difficulty d : AllLevels) {
        HeuristicBot bot(d, 3u);
        const BotMove move = bot.Choose(state);
        EXPECT_EQ(move.At, Pos(7, 7)) << d;
        ExpectEvaluated(state, move);
    }
}

TEST(HeuristicBot, ChooseLeavesTheStateAlone) {
    const GameState state =
        StateOf("........ .OO.X... ..XX.... ........ ...O.... ........ ........ ........", Player::O);
    const Board before = state.Board();
    for (Difficulty d : AllLevels) {
        HeuristicBot bot(d, 5u);
        const BotMove move = bot.Choose(state);
        ExpectEvaluated(state, move);
        EXPECT_EQ(state.Board(), before);
        EXPECT_EQ(state.Current(), Player::O);
        EXPECT_EQ(state.Scores(), ScoreSet(0, 0));
    }
}

TEST(HeuristicBot, SameSeedReplaysAWholeGame) {
    for (Difficulty d : {Difficulty::Easy, Difficulty::Medium, Difficulty::Hard}) {
        HeuristicBot first(d, 2024u);
        HeuristicBot second(d, 2024u);
        GameState a(Player::X);
        GameState b(Player::X);
        // Only the first game's end is tested. That is enough because the ASSERTs stop at the
        // first difference, so both games have always had the same moves.
        while (!a.IsOver()) {
            const BotMove ma = first.Choose(a);
            const BotMove mb = second.Choose(b);
            ASSERT_EQ(ma.At, mb.At) << d;
            ASSERT_EQ(ma.ExpectedGain, mb.ExpectedGain);
            ASSERT_EQ(*ma.Choices, *mb.Choices);
            // The points Play awards must equal the gain the bot announced for the same choices.
            ASSERT_EQ(a.Play(ma.At, *ma.Choices), ma.ExpectedGain);
            b.Play(mb.At, *mb.Choices);
        }
        EXPECT_EQ(a.Scores(), b.Scores());
    }
}

// The benchmark's signature game. The generator's sequence and our mapping are fixed, so this
// game is the same with every compiler and library; a change here means the bot's draws or
// the rules changed.
TEST(HeuristicBot, FixedSeedHardSelfPlayIsTheSameEverywhere) {
    HeuristicBot x(Difficulty::Hard, 1u);
    HeuristicBot o(Difficulty::Hard, 2u);
    GameState state(Player::X);
    std::uint32_t movesHash = 2166136261u;
    while (!state.IsOver()) {
        // Each side has its own bot and generator, so one side's draws do not shift the other's.
        const BotMove move = (state.Current() == Player::X ? x : o).Choose(state);
        state.Play(move.At, *move.Choices);
        // Mixes in the cell index, row * 8 + column, one move at a time, so the same cells in
        // another order give another value. Unsigned arithmetic wraps by definition, which keeps
        // the result equal across compilers.
        movesHash = (movesHash ^ static_cast<std::uint32_t>(move.At.R * Board::Size + move.At.C)) * 16777619u;
    }
    EXPECT_EQ(state.Scores(), ScoreSet(6, 7));
    EXPECT_EQ(movesHash, 0xc4bc4257u);
}

TEST(HeuristicBot, EasyDrawsARealThenACellOrFallsBackToMedium) {
    const GameState empty(Player::O);
    const std::vector<Pos> cells = Empties(empty);
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        SeededRandom mirror(seed);
        // The real number is drawn first and decides what follows: below 0.7 one more draw picks a
        // cell, otherwise a full shuffle is used up. On an empty board Medium finds no gain, so
        // its pick is the front of that shuffle.
        const Pos expected =
            mirror.NextDouble() < 0.7
                ? cells[static_cast<std::size_t>(mirror.NextInt(static_cast<std::int32_t>(cells.size())))]
                : Shuffle(cells, mirror).front();
        HeuristicBot bot(Difficulty::Easy, seed);
        EXPECT_EQ(bot.Choose(empty).At, expected) << "seed " << seed;
    }
}

TEST(HeuristicBot, WithoutCapturesMediumAndHardTakeTheFirstShuffledCell) {
    // On an empty board every Medium gain is 0 and every Hard rating is 0.25, so the first cell
    // of the shuffle wins; a second call continues the same random sequence.
    const GameState empty(Player::O);
    const std::vector<Pos> cells = Empties(empty);
    for (Difficulty d : {Difficulty::Medium, Difficulty::Hard}) {
        for (std::uint32_t seed : {7u, 8u, 1234567u}) {
            SeededRandom mirror(seed);
            HeuristicBot bot(d, seed);
            EXPECT_EQ(bot.Choose(empty).At, Shuffle(cells, mirror).front()) << d << " seed " << seed;
            // Shuffle takes the cells by value, so this prediction starts again from row-major
            // order and only the generator has moved on. A bot that reseeded itself or kept its
            // shuffled list would fail here.
            EXPECT_EQ(bot.Choose(empty).At, Shuffle(cells, mirror).front()) << d << " seed " << seed;
        }
    }
}

TEST(HeuristicBot, MediumTakesTheOnlyScoringCell) {
    // O at (3,0) and (3,1) with X at (3,3): O on (3,2) strikes through X for 4; nothing else scores.
    const GameState state =
        StateOf("........ ........ ........ OO.X.... ........ ......X. ........ X.......", Player::O);
    // The seed changes which cell is looked at first, but a gain of 4 must beat the zeros wherever
    // it comes in the order.
    for (std::uint32_t seed = 1; seed <= 10; ++seed) {
        HeuristicBot bot(Difficulty::Medium, seed);
        const BotMove move = bot.Choose(state);
        EXPECT_EQ(move.At, Pos(3, 2)) << "seed " << seed;
        EXPECT_EQ(move.ExpectedGain, 4);
        ExpectEvaluated(state, move);
        // Find's result is dereferenced on the next line, so the axis has to be present before
        // that.
        ASSERT_TRUE(move.Choices->Contains(Axis::Horizontal));
        EXPECT_EQ(move.Choices->Find(Axis::Horizontal)->Score(), 4);
    }
}

TEST(HeuristicBot, HardBlocksTheReplyInsteadOfTakingAnEqualGain) {
    // Both (0,2) and (5,5) score 1 for O. After (5,5) X still strikes (0,0)-(0,2) through O at
    // (0,3) for 4 (rating 1 - 3.6 + bonus); (0,2) takes that cell and leaves X nothing.
    const GameState state =
        StateOf("XX.O.... .O...... O....... ........ ........ ........ ......O. .......O", Player::O);
    // These three checks fix the premises, so a change in the rules fails here and not as a
    // puzzling choice of move. Before the bonus, (5,5) rates 1 - 3.6 = -2.6, while (0,2) keeps its
    // 1 because X has no scoring reply left.
    ASSERT_EQ(Rules::Evaluate(state.Board(), Player::O, {0, 2}).first, 1);
    ASSERT_EQ(Rules::Evaluate(state.Board(), Player::O, {5, 5}).first, 1);
    ASSERT_EQ(Rules::Evaluate(state.Board(), Player::X, {0, 2}).first, 4);
    for (std::uint32_t seed = 1; seed <= 10; ++seed) {
        HeuristicBot bot(Difficulty::Hard, seed);
        const BotMove move = bot.Choose(state);
        EXPECT_EQ(move.At, Pos(0, 2)) << "seed " << seed;
        EXPECT_EQ(move.ExpectedGain, 1) << "the gain, not the rating";
        ExpectEvaluated(state, move);
    }
}

TEST(HeuristicBot, HardPrefersTheFullestTwoByTwoSquareAtCornerAndEdge) {
    // Nothing scores for either side (the struck x cells break every line), so only the
    // clustering bonus separates cells: the named cell is the only one whose square holds
    // three O pieces. A corner has one square to look at, an edge cell two.
    struct Case {
        const char* name;
        const char* board;
        Pos best;
    };
    // For the corner, (0,1), (1,0) and (1,1) are all O. For the edge cell (0,4), the square to its
    // left holds O at (0,3), (1,3) and (1,4), while the one to its right holds a single O, so
    // looking at just one side could miss the best square.
    const Case cases[] = {
        {"corner", ".O.x.... OOx..... .xx..... ........ ........ ........ ........ ........", {0, 0}},
        {"edge", "..xO.x.. ..xOOx.. ...x.x.. ........ ........ ........ ........ ........", {0, 4}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const GameState state = StateOf(k.board, Player::O);
        // Confirms that no empty cell scores for O or for X. Gains and replies are then zero
        // throughout, and only the bonus can decide.
        for (Pos p : Empties(state)) {
            ASSERT_EQ(Rules::Evaluate(state.Board(), Player::O, p).first, 0) << p;
            ASSERT_EQ(Rules::Evaluate(state.Board(), Player::X, p).first, 0) << p;
        }
        for (std::uint32_t seed = 1; seed <= 10; ++seed) {
            HeuristicBot bot(Difficulty::Hard, seed);
            EXPECT_EQ(bot.Choose(state).At, k.best) << "seed " << seed;
        }
    }
}

TEST(BotMove, EqualityNeedsTheSameChoicesObjectAndTextForm) {
    auto choices = std::make_shared<const AxisSelection>();
    const BotMove a(Pos(3, 4), choices, 0);
    EXPECT_EQ(a, BotMove(Pos(3, 4), choices, 0));
    // Both selections are empty and so equal in content; the moves still differ because the
    // pointers are compared.
    EXPECT_NE(a, BotMove(Pos(3, 4), std::make_shared<const AxisSelection>(), 0));
    EXPECT_NE(a, BotMove(Pos(3, 4), choices, 1));
    EXPECT_NE(a, BotMove(Pos(4, 3), choices, 0));
    EXPECT_EQ(a.ToString(), "BotMove { At = Pos { R = 3, C = 4 }, Choices = {}, ExpectedGain = 0 }");

    // Row 4 has X at columns 1, 2 and 6 and O at 4 and 5. X at column 3 makes one horizontal line
    // from column 1 to 6 worth 9 points, which is what the text form below must show.
    const Board b =
        Testing::ParseBoard("........ ........ ........ ........ .XX.OOX. ........ ........ ........");
    auto [gain, selection] = Rules::Evaluate(b, Player::X, {4, 3});
    const BotMove m(Pos(4, 3), std::make_shared<const AxisSelection>(selection), gain);
    EXPECT_EQ(m.ToString(),
              "BotMove { At = Pos { R = 4, C = 3 }, Choices = { Horizontal: Horizontal Pos (4,1)..(4,6) 9 }, "
              "ExpectedGain = 9 }");
    // Unpacking must give the position, the choices and the gain in this order, the same order as
    // in the constructor.
    const auto [at, held, expected] = m;
    EXPECT_EQ(at, Pos(4, 3));
    EXPECT_EQ(held, m.Choices);
    EXPECT_EQ(expected, 9);
}

} // namespace
} // namespace Zarvek::Core
