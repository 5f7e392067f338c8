// Benchmarks of the rules and the bot, and the core's signature.
//
// Sections: positions, signature, rules benchmarks, bot benchmarks, main.
//
// The signature is one fixed-seed game of the hard bot against itself: its final score and the
// number of rule evaluations it took. Any change of the rules or of the bot's choices shows up
// in it at once, so it is printed before the timings.

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/GameState.h"
#include "core/HeuristicBot.h"
#include "core/Rules.h"

namespace Zarvek::Core {
namespace {

// --- Positions --------------------------------------------------------------------------------

struct Position {
    const char* name;
    const char* drawing; // eight rows of eight cells: '.' empty, X O active, x o struck
    Player toMove;
};

// Empty; 30 pieces with a struck row in the middle; 54 pieces with ten cells left.
constexpr std::array<Position, 3> Positions{{
    {"empty", "........ ........ ........ ........ ........ ........ ........ ........", Player::X},
    {"mid", "..X.O... .XOX.O.. ..XOOX.. .OXxxxO. ..oooXX. .X.OX... ..O.OX.. X...O..X", Player::O},
    {"late", "XOXxxxO. OOXOXOX. xOXOOXOX .XoooXO. OXXOXOX. XxxxOO.O OXOXOXX. XOXOO.XO", Player::X},
}};

GameState Load(const Position& p) {
    std::vector<std::int32_t> flat;
    for (const char* ch = p.drawing; *ch != '\0'; ++ch) {
        switch (*ch) {
        case '.':
            flat.push_back(0);
            break;
        case 'X':
            flat.push_back(1);
            break;
        case 'O':
            flat.push_back(2);
            break;
        case 'x':
            flat.push_back(-1);
            break;
        case 'o':
            flat.push_back(-2);
            break;
        default:
            break;
        }
    }
    return GameState::FromSnapshot(flat, p.toMove, 0, 0);
}

std::vector<Pos> Empties(const GameState& s) {
    return {s.Board().EmptyCells().begin(), s.Board().EmptyCells().end()};
}

// --- Signature --------------------------------------------------------------------------------

void PrintSignature() {
    HeuristicBot x(Difficulty::Hard, 1u);
    HeuristicBot o(Difficulty::Hard, 2u);
    GameState state(Player::X);
    Rules::ResetEvaluationCount();
    int moves = 0;
    // FNV-1a over the cells played, so a different game with the same score still shows.
    std::uint32_t movesHash = 2166136261u;
    while (!state.IsOver()) {
        HeuristicBot& bot = state.Current() == Player::X ? x : o;
        const BotMove move = bot.Choose(state);
        state.Play(move.At, *move.Choices);
        movesHash = (movesHash ^ static_cast<std::uint32_t>(move.At.R * Board::Size + move.At.C)) * 16777619u;
        ++moves;
    }
    std::printf(
        "signature: hard vs hard, seeds 1 and 2: %d moves, final %s, move hash %08x, %llu evaluations\n",
        moves, state.Scores().ToString().c_str(), static_cast<unsigned>(movesHash),
        static_cast<unsigned long long>(Rules::EvaluationCount()));
}

// --- Rules benchmarks -------------------------------------------------------------------------

// Each iteration evaluates the next empty cell of the position, round and round.
void BenchEvaluate(benchmark::State& run, const Position& p) {
    const GameState s = Load(p);
    const std::vector<Pos> cells = Empties(s);
    std::size_t i = 0;
    for (auto _ : run) {
        auto result = Rules::Evaluate(s.Board(), s.Current(), cells[i]);
        benchmark::DoNotOptimize(result);
        i = i + 1 == cells.size() ? 0 : i + 1;
    }
}

void BenchFindCaptures(benchmark::State& run, const Position& p) {
    const GameState s = Load(p);
    const std::vector<Pos> cells = Empties(s);
    std::size_t i = 0;
    for (auto _ : run) {
        auto result = Rules::FindCaptures(s.Board(), s.Current(), cells[i]);
        benchmark::DoNotOptimize(result);
        i = i + 1 == cells.size() ? 0 : i + 1;
    }
}

// --- Bot benchmarks ---------------------------------------------------------------------------

void BenchChoose(benchmark::State& run, const Position& p, Difficulty d) {
    const GameState s = Load(p);
    HeuristicBot bot(d, 7u);
    for (auto _ : run) {
        BotMove move = bot.Choose(s);
        benchmark::DoNotOptimize(move);
    }
}

void Register() {
    for (const Position& p : Positions) {
        benchmark::RegisterBenchmark(("Rules::Evaluate/" + std::string(p.name)).c_str(), BenchEvaluate, p);
        benchmark::RegisterBenchmark(("Rules::FindCaptures/" + std::string(p.name)).c_str(),
                                     BenchFindCaptures, p);
    }
    for (Difficulty d : {Difficulty::Easy, Difficulty::Medium, Difficulty::Hard}) {
        for (const Position& p : Positions) {
            const std::string name = "HeuristicBot::Choose/" + ToString(d) + "/" + p.name;
            benchmark::RegisterBenchmark(name.c_str(), BenchChoose, p, d)
                ->Unit(benchmark::kMicrosecond)
                ->Repetitions(7)
                ->ReportAggregatesOnly(true);
        }
    }
}

} // namespace
} // namespace Zarvek::Core

// --- Main -------------------------------------------------------------------------------------

int main(int argc, char** argv) {
    Zarvek::Core::PrintSignature();
    Zarvek::Core::Register();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
