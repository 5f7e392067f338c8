#pragma once

#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Zarvek::Server {

// Every connection gets a number for its lifetime; numbers are never reused within a run.
using ConnectionId = std::uint64_t;

// What the room logic asks the network side to do after one event of one connection: the
// texts to send (in order, per receiver), the connections to close once their pending texts
// are out, and one log line per room event. It is plain data, so the room logic stays free of
// sockets and can be tested and fuzzed on its own.
struct Outcome {
    // One text for one connection. A text sent to both players of a room is shared.
    struct Delivery {
        ConnectionId To = 0;
        std::shared_ptr<const std::string> Text;
    };

    std::vector<Delivery> Deliveries;
    std::vector<ConnectionId> Drops;
    std::vector<std::string> Log;
    // For the operators' counters: moves applied, and a short label for each "err" answered.
    std::uint64_t MovesApplied = 0;
    std::vector<std::string_view> Refusals;
    // For a node of a cluster, whose room directory must follow: codes of rooms that ended,
    // and the lookup keys of resume tokens filed for a seat or retired. A lone server ignores
    // them.
    std::vector<std::string> RoomsClosed;
    std::vector<std::string> TokensFiled;
    std::vector<std::string> TokensRetired;

    void Send(ConnectionId to, std::shared_ptr<const std::string> text) {
        Deliveries.push_back({to, std::move(text)});
    }
    void Send(ConnectionId to, std::string text) {
        Send(to, std::make_shared<const std::string>(std::move(text)));
    }
    // Adds what a later event asked for, after what this one did.
    void Append(Outcome&& later) {
        const auto move = [](auto& into, auto& from) {
            into.insert(into.end(), std::make_move_iterator(from.begin()),
                        std::make_move_iterator(from.end()));
        };
        move(Deliveries, later.Deliveries);
        move(Drops, later.Drops);
        move(Log, later.Log);
        MovesApplied += later.MovesApplied;
        move(Refusals, later.Refusals);
        move(RoomsClosed, later.RoomsClosed);
        move(TokensFiled, later.TokensFiled);
        move(TokensRetired, later.TokensRetired);
    }
};

} // namespace Zarvek::Server
