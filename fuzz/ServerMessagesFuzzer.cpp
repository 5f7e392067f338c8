// Fuzzes the server's room logic with sequences of events from four connections: well-formed
// protocol messages built from the input (so rooms get created, joined and played), raw text,
// and departures. Every text the server sends must be one JSON object with a type, and the
// room count must stay within its cap, whatever the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "server/RoomManager.h"

namespace {

using Zarvek::Server::ConnectionId;
using Zarvek::Server::Outcome;
using Zarvek::Server::RoomManager;

constexpr std::size_t MaxRooms = 3;

// Reads the input a byte at a time, 0 once it is used up.
struct Input {
    const std::uint8_t* Data;
    std::size_t Size;

    bool Empty() const { return Size == 0; }
    std::uint8_t Byte() {
        if (Size == 0) {
            return 0;
        }
        --Size;
        return *Data++;
    }
    std::string_view Text(std::size_t length) {
        length = std::min(length, Size);
        const std::string_view text(reinterpret_cast<const char*>(Data), length);
        Data += length;
        Size -= length;
        return text;
    }
};

// Every text is well-formed JSON and, as the server writes all of them, opens with its type.
void Check(const Outcome& outcome, std::string& lastCode) {
    constexpr std::string_view TypeFirst = "{\"t\":\"";
    for (const Outcome::Delivery& delivery : outcome.Deliveries) {
        const std::string& text = *delivery.Text;
        if (!text.starts_with(TypeFirst) || !nlohmann::json::accept(text)) {
            std::abort();
        }
        if (text.starts_with("{\"t\":\"created\"")) {
            lastCode = nlohmann::json::parse(text).value("code", "");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    RoomManager rooms({.MaxRooms = MaxRooms, .MaxFailedJoins = 4}, 7);
    Input in{data, size};
    std::string lastCode;
    while (!in.Empty()) {
        const std::uint8_t op = in.Byte();
        const ConnectionId who = 1 + (op & 3);
        Outcome outcome;
        switch ((op >> 2) % 7) {
        case 0:
            outcome = rooms.Receive(who, R"({"t":"create"})");
            break;
        case 1:
            outcome = rooms.Receive(who, R"({"t":"join","code":")" + lastCode + "\"}");
            break;
        case 2:
        case 3: {
            const int r = static_cast<int>(in.Byte() % 10) - 1;
            const int c = static_cast<int>(in.Byte() % 10) - 1;
            outcome = rooms.Receive(who, R"({"t":"move","r":)" + std::to_string(r) + R"(,"c":)" +
                                             std::to_string(c) + "}");
            break;
        }
        case 4:
            outcome = rooms.Receive(who, R"({"t":"rematch"})");
            break;
        case 5:
            outcome = rooms.Receive(who, in.Text(in.Byte()));
            break;
        default:
            outcome = rooms.Disconnect(who);
            break;
        }
        Check(outcome, lastCode);
        if (rooms.RoomCount() > MaxRooms) {
            std::abort();
        }
    }
    return 0;
}
