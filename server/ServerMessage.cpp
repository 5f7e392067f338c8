/*
 * Builds the JSON texts sent to players, each a compact object whose "t" names its kind. Messages
 * that carry a game are appended piece by piece to one string, sharing the state and move writers,
 * while short ones are literals or go through the JSON writer. The functions keep no state between
 * calls. The append helpers write fragments, so their callers must supply the surrounding braces
 * and keys in the right order.
 */
#include "server/ServerMessage.h"

#include <array>
#include <charconv>

#include <nlohmann/json.hpp>

#include "platform/json/JsonWriter.h"

namespace Zarvek::Server {

namespace {

// The longest 32-bit integer in decimal, sign included.
constexpr std::size_t MaxIntChars = 11;
// The board's cells with their commas, at most.
constexpr std::size_t BoardChars = static_cast<std::size_t>(Core::Board::CellCount) * (MaxIntChars + 1);

// The buffer fits the longest value exactly: -2147483648 takes 11 characters. to_chars writes no
// terminator, so the end comes from result.ptr.
void AppendInt(std::string& out, std::int32_t value) {
    char digits[MaxIntChars];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

} // namespace

// Every value other than O is named "X".
std::string_view ServerMessage::SideName(Core::Player side) {
    return side == Core::Player::O ? "O" : "X";
}

std::string ServerMessage::Created(std::string_view code, Core::Player you) {
    return Platform::JsonWriter::Compact({{"t", "created"}, {"code", code}, {"you", SideName(you)}});
}

// The state is written by hand: it is sent twice for every move, and it holds nothing but
// numbers and fixed names, so there is nothing to escape.
void ServerMessage::AppendState(std::string& out, const Core::GameState& state) {
    out += "{\"board\":[";
    // The cells go into one stack buffer and are appended at once: appending them one by one,
    // each with its own capacity check, was most of the time spent on a state.
    const Core::Board& board = state.Board();
    std::array<char, BoardChars> cells;
    char* at = cells.data();
    for (std::int32_t r = 0; r < Core::Board::Size; ++r) {
        for (std::int32_t c = 0; c < Core::Board::Size; ++c) {
            // Only the first cell finds the pointer still at the start, so commas stand between
            // cells and none trails. Cells go out flat, row by row: cell (r, c) is element r *
            // Size + c.
            if (at != cells.data()) {
                *at++ = ',';
            }
            at = std::to_chars(at, at + MaxIntChars, board(r, c)).ptr;
        }
    }
    // Only the part written is appended; the rest of the array was never initialised.
    out.append(cells.data(), at);
    out += "],\"cur\":\"";
    out += SideName(state.Current());
    out += "\",\"sx\":";
    AppendInt(out, state.ScoreOf(Core::Player::X));
    out += ",\"so\":";
    AppendInt(out, state.ScoreOf(Core::Player::O));
    out += ",\"over\":";
    out += state.IsOver() ? "true" : "false";
    out += ",\"winner\":\"";
    // Without a winner the key stays, with an empty string as its value.
    if (const std::optional<Core::Player> winner = state.Winner()) {
        out += SideName(*winner);
    }
    out += "\"}";
}

std::string ServerMessage::Start(Core::Player you, const Core::GameState& state, std::string_view token) {
    std::string out;
    out.reserve(320);
    out += "{\"t\":\"start\",\"you\":\"";
    out += SideName(you);
    out += '"';
    // An empty token leaves the key out altogether. Otherwise it is copied in unescaped, so it
    // must hold no quote, backslash or control character.
    if (!token.empty()) {
        out += ",\"token\":\"";
        out += token;
        out += '"';
    }
    out += ",\"state\":";
    AppendState(out, state);
    out += '}';
    return out;
}

// Shares its "t" with StateAfter; a reader tells the two apart by the presence of "last", "caps"
// and "combo".
std::string ServerMessage::State(const Core::GameState& state) {
    std::string out;
    out.reserve(256);
    out += "{\"t\":\"state\",\"state\":";
    AppendState(out, state);
    out += '}';
    return out;
}

// Starts with a comma and closes no outer brace, so it must follow a member of an object that the
// caller still has open. A move without captures gives an empty "caps" and a false "combo".
void ServerMessage::AppendMove(std::string& out, const Room::PlayedMove& move) {
    out += ",\"last\":{\"r\":";
    AppendInt(out, move.At.R);
    out += ",\"c\":";
    AppendInt(out, move.At.C);
    out += ",\"p\":\"";
    out += SideName(move.By);
    out += "\"},\"caps\":[";
    bool first = true;
    for (const Core::AxisCapture& capture : move.Captures) {
        // Find gives null when the selection has nothing for this axis; the capture's best
        // resolution is then reported instead.
        const Core::CaptureResolution* chosen = move.Selection.Find(capture.Axis());
        const Core::CaptureResolution& struck = chosen != nullptr ? *chosen : capture.Best();
        out += first ? "{\"a\":" : ",{\"a\":";
        first = false;
        AppendInt(out, static_cast<std::int32_t>(capture.Axis()));
        out += ",\"cells\":[";
        bool firstCell = true;
        // Each cell becomes a pair, so crossing (2,3) and (2,4) gives [[2,3],[2,4]].
        for (const Core::Pos& cell : struck.Crossed()) {
            out += firstCell ? "[" : ",[";
            firstCell = false;
            AppendInt(out, cell.R);
            out += ',';
            AppendInt(out, cell.C);
            out += ']';
        }
        out += "],\"pts\":";
        AppendInt(out, struck.Score());
        out += '}';
    }
    out += "],\"combo\":";
    out += move.Captures.Count() > 1 ? "true" : "false";
}

std::string ServerMessage::StateAfter(const Core::GameState& state, const Room::PlayedMove& move) {
    std::string out;
    out.reserve(400);
    out += "{\"t\":\"state\",\"state\":";
    AppendState(out, state);
    // The move's keys land beside "state", not inside it, because AppendState has already closed
    // its own object.
    AppendMove(out, move);
    out += '}';
    return out;
}

// Unlike Start, this writes the token key even when the token is empty.
std::string ServerMessage::Resumed(Core::Player you, std::string_view token, const Core::GameState& state) {
    std::string out;
    out.reserve(320);
    out += "{\"t\":\"resumed\",\"you\":\"";
    out += SideName(you);
    out += "\",\"token\":\"";
    out += token;
    out += "\",\"state\":";
    AppendState(out, state);
    out += '}';
    return out;
}

// "by" is relative to the receiver, so the two players need different texts for the same offer.
std::string ServerMessage::Offer(bool byYou) {
    return byYou ? "{\"t\":\"offer\",\"by\":\"you\"}" : "{\"t\":\"offer\",\"by\":\"them\"}";
}

std::string ServerMessage::OfferEnd() {
    return "{\"t\":\"offer_end\"}";
}

std::string ServerMessage::Away() {
    return "{\"t\":\"away\"}";
}

std::string ServerMessage::Back() {
    return "{\"t\":\"back\"}";
}

std::string ServerMessage::Err(std::string_view text) {
    return Platform::JsonWriter::Compact({{"t", "err"}, {"m", text}});
}

std::string ServerMessage::Left() {
    return "{\"t\":\"left\"}";
}

std::string ServerMessage::Hello() {
    return Platform::JsonWriter::Compact({{"t", "hello"}, {"v", Protocol}, {"min", MinProtocol}});
}

std::string ServerMessage::Pong() {
    return "{\"t\":\"pong\"}";
}

} // namespace Zarvek::Server
