#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "server/ClientMessage.h"
#include "server/JoinGuard.h"
#include "server/Outcome.h"
#include "server/Room.h"

namespace Zarvek::Server {

// The whole of the server's game logic, without sockets: rooms by code, which connection
// sits in which seat, the seats held for players who dropped, and the failed joins of each
// connection and client address. The network side hands it every complete message text of a
// connection, every departure and a regular tick, and carries out the Outcome it returns. It
// is single-threaded by design; the network side serialises calls, with one exception: a move
// (Handle with one) only reads the maps and changes the sender's room, so moves of different
// rooms may run at once while no other call runs. Time is passed in (the
// clock's now by default), so tests drive grace periods and timeouts without waiting.
class RoomManager {
public:
    using Clock = std::chrono::steady_clock;

    // The caps the command line sets on the room logic.
    struct Limits {
        std::size_t MaxRooms = 10000;
        // After this many joins with an unknown or full code the connection is dropped, so
        // codes cannot be found by trying them one after another.
        std::int32_t MaxFailedJoins = 5;
        // The same across the connections of one client address and of the whole server.
        JoinGuard::Limits Joins;
        // How long the seat of a player whose connection dropped is kept for them; 0 frees
        // it at once.
        std::chrono::seconds Grace{60};
        // How long a room waits for its guest before it is closed.
        std::chrono::seconds WaitingRoomTimeout{600};
    };

    // Room codes drawn from OpenSSL's CSPRNG, so seeing many codes tells nothing of the next.
    explicit RoomManager(Limits limits);
    // Room codes from a seeded generator, for tests and fuzzing that need to repeat a run.
    RoomManager(Limits limits, std::uint64_t seed);

    // A new connection from a client address (the key the per-address limits count under);
    // connections never introduced this way are limited per connection only.
    void Connect(ConnectionId id, std::string address);
    Outcome Receive(ConnectionId from, std::string_view text, Clock::time_point now = Clock::now());
    // The same for a text already read (nothing: it was malformed); lets the network side
    // read messages before it takes the lock around the rooms.
    Outcome Handle(ConnectionId from, const std::optional<ClientMessage>& message,
                   Clock::time_point now = Clock::now());
    // The connection is gone: an extended player's seat is held for the grace period and the
    // opponent told they are away; otherwise the opponent is told they left and the room ends.
    Outcome Disconnect(ConnectionId who, Clock::time_point now = Clock::now());
    // Frees held seats whose grace has run out and closes rooms that waited too long.
    Outcome Expire(Clock::time_point now = Clock::now());
    // Hands back the hash tables' room for entries that have gone (see SharedState).
    void ShrinkTables();

    // For a node of a cluster, which reserves a code in the shared directory before it opens a
    // room: a free code when a create from this connection would open a room now, nothing when
    // it would be refused (Handle then gives the refusal).
    std::optional<std::string> CodeForCreate(ConnectionId from);
    // Opens a room under a code reserved elsewhere, with the same checks and answers as a
    // create; the outcome's RoomsClosed names the code when no room was opened under it.
    Outcome CreateWithCode(ConnectionId from, const std::string& code, Clock::time_point now = Clock::now());
    // Whether a join or resume from this connection would be looked up at all (it sits in no
    // room and its address may join); a node asks before it looks a code up elsewhere.
    bool MayLookUp(ConnectionId from, Clock::time_point now = Clock::now());
    // Whether a typed code or a token text names a room or seat held here.
    bool HoldsCode(std::string_view typedCode) const;
    bool HoldsToken(std::string_view tokenText) const;
    // Every room code and token lookup key held, for a node that registers them again.
    std::vector<std::string> Codes() const;
    std::vector<std::string> TokenKeys() const;

    std::size_t RoomCount() const { return _rooms.size(); }
    // Rooms whose creator still waits for a guest.
    std::size_t WaitingRoomCount() const;
    // The room the connection sits in, or null.
    const Room* RoomOf(ConnectionId who) const;
    const Room* FindRoom(std::string_view code) const;

private:
    // What the manager knows of one connection: its room (empty: none), its failed joins, its
    // client address and whether it said hello with the extensions.
    struct Member {
        std::string RoomCode;
        std::int32_t FailedJoins = 0;
        std::string Address;
        bool Extended = false;
    };
    // Where a resume token leads.
    struct SeatRef {
        std::string Code;
        std::size_t Seat = 0;
    };
    // A deadline to look at later: a waiting room's (Seat empty) or a held seat's.
    struct Deadline {
        Clock::time_point At;
        std::string Code;
        std::uint64_t Serial = 0;
        std::optional<std::size_t> Seat;
    };

    RoomManager(Limits limits, std::function<std::uint64_t()> random);

    void Create(ConnectionId from, Clock::time_point now, Outcome& out);
    // The create's checks; false (with the refusal in out) when no room may be opened.
    bool MayCreate(ConnectionId from, Outcome& out);
    void Open(ConnectionId from, std::string code, Clock::time_point now, Outcome& out);
    void Join(ConnectionId from, std::string_view typedCode, Clock::time_point now, Outcome& out);
    // Whether joins from this connection's address may be looked up; drops it otherwise.
    bool MayJoin(ConnectionId from, Clock::time_point now, Outcome& out);
    void FailJoin(ConnectionId from, std::string_view reason, Clock::time_point now, Outcome& out);
    void Move(ConnectionId from, const ClientMessage& message, Outcome& out);
    void Rematch(ConnectionId from, Outcome& out);
    void Hello(ConnectionId from, std::int32_t version, Outcome& out);
    void Resume(ConnectionId from, std::string_view tokenText, Clock::time_point now, Outcome& out);
    void Leave(ConnectionId from, Outcome& out);

    Room* MutableRoomOf(ConnectionId who);
    std::string FreshCode();
    // Ends a room: the connected players still in it are told they are alone ("left") unless
    // they are excluded, and are free to create or join again.
    void RemoveRoom(Room& room, std::optional<ConnectionId> quiet, Outcome& out);
    // Sends text to the seat's connection when it has one and, if extendedOnly, said hello.
    void ToSeat(const Room& room, std::size_t seat, std::shared_ptr<const std::string> text,
                bool extendedOnly, Outcome& out);
    // Sends "start" to both players of a room, each with their own side.
    void SendStart(const Room& room, Outcome& out);
    void SendState(const Room& room, const Room::PlayedMove& move, Outcome& out);
    void SendOffer(const Room& room, Outcome& out);
    void SendOfferEnd(const Room& room, Outcome& out);
    void FileTokens(const Room& room, Outcome& out);
    void Err(ConnectionId to, std::string_view text, Outcome& out);

    // Hashes a code given as a string or a string_view alike, so lookups by view copy nothing.
    struct CodeHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view code) const { return std::hash<std::string_view>{}(code); }
    };

    Limits _limits;
    std::function<std::uint64_t()> _random;
    JoinGuard _joins;
    // Hashed rather than ordered: every move looks its room up under the server's one lock, and
    // with thousands of rooms a tree walk of string comparisons was a good part of that time.
    std::unordered_map<std::string, Room, CodeHash, std::equal_to<>> _rooms;
    std::unordered_map<ConnectionId, Member> _members;
    // Resume tokens by ResumeToken::LookupKey.
    std::unordered_map<std::string, SeatRef> _tokens;
    // Deadlines come in the order they were set: every waiting room waits as long, every
    // held seat is held as long.
    std::deque<Deadline> _waitingRooms;
    std::deque<Deadline> _heldSeats;
    std::uint64_t _nextSerial = 1;
};

} // namespace Zarvek::Server
