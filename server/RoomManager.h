#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/ClientMessage.h"
#include "server/Outcome.h"
#include "server/Room.h"

namespace Zarvek::Server {

// The whole of the server's game logic, without sockets: rooms by code, which connection
// sits in which room, and the failed joins of each connection. The network side hands it every
// complete message text of a connection and every departure, and carries out the Outcome it
// returns. It is single-threaded by design; the network side serialises calls.
class RoomManager {
public:
    // The caps the command line sets on the room logic.
    struct Limits {
        std::size_t MaxRooms = 10000;
        // After this many joins with an unknown or full code the connection is dropped, so
        // codes cannot be found by trying them one after another.
        std::int32_t MaxFailedJoins = 5;
    };

    RoomManager(Limits limits, std::uint64_t seed);

    Outcome Receive(ConnectionId from, std::string_view text);
    // The same for a text already read (nothing: it was malformed); lets the network side
    // read messages before it takes the lock around the rooms.
    Outcome Handle(ConnectionId from, const std::optional<ClientMessage>& message);
    // The connection is gone: its opponent (if any) is told, and its room is dissolved.
    Outcome Disconnect(ConnectionId who);

    std::size_t RoomCount() const { return _rooms.size(); }
    // Rooms whose creator still waits for a guest.
    std::size_t WaitingRoomCount() const;
    // The room the connection sits in, or null.
    const Room* RoomOf(ConnectionId who) const;
    const Room* FindRoom(std::string_view code) const;

private:
    // What the manager knows of one connection: its room (empty: none) and its failed joins.
    struct Member {
        std::string RoomCode;
        std::int32_t FailedJoins = 0;
        // Said hello with a version that has the extensions: gets the new message types.
        bool Extended = false;
    };

    void Create(ConnectionId from, Outcome& out);
    void Join(ConnectionId from, std::string_view typedCode, Outcome& out);
    void FailJoin(ConnectionId from, std::string_view reason, Outcome& out);
    void Move(ConnectionId from, std::int32_t r, std::int32_t c, Outcome& out);
    void Rematch(ConnectionId from, Outcome& out);
    void Hello(ConnectionId from, std::int32_t version, Outcome& out);

    Room* MutableRoomOf(ConnectionId who);
    std::string FreshCode();
    // Sends "start" to both players of a room, each with their own side.
    void SendStart(const Room& room, Outcome& out);
    void SendState(const Room& room, Outcome& out);
    void Err(ConnectionId to, std::string_view text, Outcome& out);

    Limits _limits;
    std::mt19937_64 _random;
    std::map<std::string, Room, std::less<>> _rooms;
    std::unordered_map<ConnectionId, Member> _members;
};

} // namespace Zarvek::Server
