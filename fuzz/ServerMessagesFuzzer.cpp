// Fuzzes the server's room logic with sequences of events from four connections: well-formed
// protocol messages built from the input (so rooms get created, joined and played, players say
// hello, choose strikes, offer rematches, leave and resume with the tokens they were given),
// raw text, departures and the passing of time (held seats and waiting rooms expire). Every text the server
// sends must be one JSON object with a type, and the room count must stay within its cap, whatever the input.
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
void Check(const Outcome& outcome, std::string& lastCode, std::string& lastToken) {
    constexpr std::string_view TypeFirst = "{\"t\":\"";
    for (const Outcome::Delivery& delivery : outcome.Deliveries) {
        const std::string& text = *delivery.Text;
        if (!text.starts_with(TypeFirst) || !nlohmann::json::accept(text)) {
            std::abort();
        }
        if (text.starts_with("{\"t\":\"created\"")) {
            lastCode = nlohmann::json::parse(text).value("code", "");
        }
        if (text.starts_with("{\"t\":\"start\"") || text.starts_with("{\"t\":\"resumed\"")) {
            lastToken = nlohmann::json::parse(text).value("token", lastToken);
        }
    }
}

// A "sel" of up to two entries with cells near the board, valid or not.
std::string Selection(Input& in) {
    std::string sel = ",\"sel\":[";
    const int entries = in.Byte() % 3;
    for (int i = 0; i < entries; ++i) {
        sel += i == 0 ? "{" : ",{";
        sel += "\"a\":" + std::to_string(static_cast<int>(in.Byte() % 5));
        for (const char* key : {"r0", "c0", "r1", "c1"}) {
            sel += std::string(",\"") + key + "\":" + std::to_string(static_cast<int>(in.Byte() % 9));
        }
        sel += "}";
    }
    return sel + "]";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    RoomManager::Limits limits;
    limits.MaxRooms = MaxRooms;
    limits.MaxFailedJoins = 4;
    limits.Joins.PerAddress = 6;
    limits.Grace = std::chrono::seconds(2);
    limits.WaitingRoomTimeout = std::chrono::seconds(5);
    RoomManager rooms(limits, 7);
    for (ConnectionId id = 1; id <= 4; ++id) {
        rooms.Connect(id, id <= 2 ? "192.0.2.1" : "192.0.2.2");
    }
    auto now = RoomManager::Clock::time_point() + std::chrono::hours(1);
    Input in{data, size};
    std::string lastCode;
    std::string lastToken;
    while (!in.Empty()) {
        const std::uint8_t op = in.Byte();
        const ConnectionId who = 1 + (op & 3);
        Outcome outcome;
        switch ((op >> 2) % 12) {
        case 0:
            outcome = rooms.Receive(who, R"({"t":"create"})", now);
            break;
        case 1:
            outcome = rooms.Receive(who, R"({"t":"join","code":")" + lastCode + "\"}", now);
            break;
        case 2:
        case 3: {
            const int r = static_cast<int>(in.Byte() % 10) - 1;
            const int c = static_cast<int>(in.Byte() % 10) - 1;
            const std::string sel = (op & 0x80) != 0 ? Selection(in) : "";
            outcome = rooms.Receive(
                who, R"({"t":"move","r":)" + std::to_string(r) + R"(,"c":)" + std::to_string(c) + sel + "}",
                now);
            break;
        }
        case 4:
            outcome = rooms.Receive(who, R"({"t":"rematch"})", now);
            break;
        case 5:
            outcome = rooms.Receive(who, in.Text(in.Byte()), now);
            break;
        case 6:
            outcome = rooms.Receive(who, R"({"t":"hello","v":)" + std::to_string(in.Byte() % 4) + "}", now);
            break;
        case 7:
            outcome = rooms.Receive(who, R"({"t":"resume","token":")" + lastToken + "\"}", now);
            break;
        case 8:
            outcome = rooms.Receive(who, (op & 0x80) != 0 ? R"({"t":"leave"})" : R"({"t":"ping"})", now);
            break;
        case 9:
            now += std::chrono::milliseconds(250 * (1 + in.Byte() % 16));
            outcome = rooms.Expire(now);
            break;
        default:
            outcome = rooms.Disconnect(who, now);
            rooms.Connect(who, who <= 2 ? "192.0.2.1" : "192.0.2.2");
            break;
        }
        Check(outcome, lastCode, lastToken);
        if (rooms.RoomCount() > MaxRooms) {
            std::abort();
        }
    }
    return 0;
}
