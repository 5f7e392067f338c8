// Fuzzes the net client's reading of server messages and its writing of join messages. No
// input may crash a reader; a state that is read must hold at least 64 cells in the cell
// codes and a move report only cells on the board; a join built from any bytes must be one
// JSON object that gives its code back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "client/services/NetClient.h"

namespace {

using Zarvek::Client::Services::NetClient;

void CheckState(const std::optional<NetClient::NetState>& state) {
    if (!state || !state->board) {
        return;
    }
    if (state->board->size() < 64) {
        std::abort();
    }
    for (const std::int32_t cell : *state->board) {
        if (cell < -2 || cell > 2) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    NetClient::Msg::Read(text);
    NetClient::Created::Read(text);
    NetClient::Err::Read(text);
    if (const auto start = NetClient::Start::Read(text)) {
        CheckState(start->state);
    }
    if (const auto state = NetClient::StateMsg::Read(text)) {
        CheckState(state->state);
        // A move report that was read names only cells on the board and real axes.
        const auto onBoard = [](std::int32_t v) { return v >= 0 && v < 8; };
        if (state->last && (!onBoard(state->last->r) || !onBoard(state->last->c))) {
            std::abort();
        }
        for (const NetClient::Strike& strike : state->caps) {
            if (strike.a < 0 || strike.a > 3 || strike.cells.empty()) {
                std::abort();
            }
            for (const auto& cell : strike.cells) {
                if (!onBoard(cell[0]) || !onBoard(cell[1])) {
                    std::abort();
                }
            }
        }
    }
    if (const auto resumed = NetClient::Resumed::Read(text)) {
        CheckState(resumed->state);
    }
    NetClient::Hello::Read(text);
    NetClient::Offer::Read(text);

    const nlohmann::json join = nlohmann::json::parse(NetClient::JoinText(text), nullptr, false);
    if (!join.is_object() || join.value("t", "") != "join" || !join.contains("code") ||
        !join["code"].is_string()) {
        std::abort();
    }
    // Valid UTF-8 comes back unchanged.
    if (nlohmann::json::accept("\"" + std::string(text) + "\"") &&
        text.find_first_of("\"\\") == std::string_view::npos) {
        bool control = false;
        for (const char ch : text) {
            control = control || static_cast<unsigned char>(ch) < 0x20;
        }
        if (!control && join["code"].get<std::string>() != text) {
            std::abort();
        }
    }
    return 0;
}
