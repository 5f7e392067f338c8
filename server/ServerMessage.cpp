#include "server/ServerMessage.h"

#include <charconv>

#include <nlohmann/json.hpp>

#include "platform/json/JsonWriter.h"

namespace Zarvek::Server {

namespace {

void AppendInt(std::string& out, std::int32_t value) {
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

} // namespace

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
    const Core::Board& board = state.Board();
    for (std::int32_t r = 0; r < Core::Board::Size; ++r) {
        for (std::int32_t c = 0; c < Core::Board::Size; ++c) {
            if (r != 0 || c != 0) {
                out += ',';
            }
            AppendInt(out, board(r, c));
        }
    }
    out += "],\"cur\":\"";
    out += SideName(state.Current());
    out += "\",\"sx\":";
    AppendInt(out, state.ScoreOf(Core::Player::X));
    out += ",\"so\":";
    AppendInt(out, state.ScoreOf(Core::Player::O));
    out += ",\"over\":";
    out += state.IsOver() ? "true" : "false";
    out += ",\"winner\":\"";
    if (const std::optional<Core::Player> winner = state.Winner()) {
        out += SideName(*winner);
    }
    out += "\"}";
}

std::string ServerMessage::Start(Core::Player you, const Core::GameState& state) {
    std::string out;
    out.reserve(256);
    out += "{\"t\":\"start\",\"you\":\"";
    out += SideName(you);
    out += "\",\"state\":";
    AppendState(out, state);
    out += '}';
    return out;
}

std::string ServerMessage::State(const Core::GameState& state) {
    std::string out;
    out.reserve(256);
    out += "{\"t\":\"state\",\"state\":";
    AppendState(out, state);
    out += '}';
    return out;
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
