/*
 * Turns client messages, lost connections and passing time into room changes, and collects in an
 * Outcome what the caller has to send, log, count and drop. Handle passes a message to one
 * handler. Three tables must agree: _members leads from a connection to its room code, _rooms from
 * a code to the room, and _tokens from a token's digest to a seat. Join and Resume file tokens,
 * and RemoveRoom takes a room out of all three. Deadlines are queued and not withdrawn, so Expire
 * checks each one against the room's present state when it falls due.
 */
#include "server/RoomManager.h"

#include <random>
#include <stdexcept>

#include <openssl/rand.h>

#include "server/RoomCodes.h"
#include "server/ServerMessage.h"
#include "server/ShrinkTable.h"

namespace Zarvek::Server {

namespace {

// The texts a player may see.
constexpr std::string_view ErrMalformed = "Некорректное сообщение";
constexpr std::string_view ErrAlreadyInRoom = "Вы уже в комнате";
constexpr std::string_view ErrServerFull = "Сервер переполнен, попробуйте позже";
constexpr std::string_view ErrNoSuchRoom = "Комната не найдена";
constexpr std::string_view ErrRoomFull = "Комната уже занята";
constexpr std::string_view ErrTooManyJoins = "Слишком много попыток входа";
constexpr std::string_view ErrNoGame = "Игра не идёт";
constexpr std::string_view ErrNotYourTurn = "Сейчас ход соперника";
constexpr std::string_view ErrOffBoard = "Такой клетки нет";
constexpr std::string_view ErrOccupied = "Клетка занята";
constexpr std::string_view ErrNoOpponent = "Соперника пока нет";
constexpr std::string_view ErrOutdated = "Обновите игру";
constexpr std::string_view ErrBadChoice = "Недопустимый выбор удара";
constexpr std::string_view ErrCannotResume = "Не удалось вернуться в игру";
constexpr std::string_view ErrWaitedTooLong = "Время ожидания истекло";

// The label each error text is counted under in the operators' metrics.
struct RefusalLabel {
    std::string_view Text;
    std::string_view Label;
};
constexpr RefusalLabel RefusalLabels[] = {
    {ErrMalformed, "malformed"},
    {ErrAlreadyInRoom, "already_in_room"},
    {ErrServerFull, "server_full"},
    {ErrNoSuchRoom, "no_such_room"},
    {ErrRoomFull, "room_full"},
    {ErrTooManyJoins, "too_many_joins"},
    {ErrNoGame, "no_game"},
    {ErrNotYourTurn, "not_your_turn"},
    {ErrOffBoard, "off_board"},
    {ErrOccupied, "occupied"},
    {ErrNoOpponent, "no_opponent"},
    {ErrOutdated, "outdated_client"},
    {ErrBadChoice, "bad_choice"},
    {ErrCannotResume, "cannot_resume"},
    {ErrWaitedTooLong, "waited_too_long"},
};

// The match is by text, so an error text without a row in the table is counted as "other".
std::string_view RefusalLabelOf(std::string_view text) {
    for (const RefusalLabel& entry : RefusalLabels) {
        if (entry.Text == text) {
            return entry.Label;
        }
    }
    return "other";
}

// Random draws before a free code is searched for in order; with the room cap far below
// the number of codes, a draw almost always succeeds at once.
constexpr int RandomCodeAttempts = 32;

std::string Describe(ConnectionId id) {
    return "connection " + std::to_string(id);
}

// Throws rather than returning the initial zero, which would look like a valid draw.
std::uint64_t SecureRandom() {
    std::uint64_t value = 0;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&value), sizeof value) != 1) {
        throw std::runtime_error("the random generator failed");
    }
    return value;
}

// Lets several deliveries point at one string, as SendState and SendOfferEnd do when both seats
// get the same text.
std::shared_ptr<const std::string> Shared(std::string text) {
    return std::make_shared<const std::string>(std::move(text));
}

} // namespace

// The random source serves FreshCode alone; resume tokens take their bytes from OpenSSL whichever
// constructor is used.
RoomManager::RoomManager(Limits limits, std::function<std::uint64_t()> random)
    : _limits(limits), _random(std::move(random)), _joins(limits.Joins) {}

RoomManager::RoomManager(Limits limits) : RoomManager(limits, std::function<std::uint64_t()>(SecureRandom)) {}

// A fixed seed makes the drawn room codes repeatable. The generator lives inside the lambda and
// advances with each call, hence mutable.
RoomManager::RoomManager(Limits limits, std::uint64_t seed)
    : RoomManager(limits, [generator = std::mt19937_64(seed)]() mutable { return generator(); }) {}

const Room* RoomManager::FindRoom(std::string_view code) const {
    const auto it = _rooms.find(code);
    return it == _rooms.end() ? nullptr : &it->second;
}

const Room* RoomManager::RoomOf(ConnectionId who) const {
    const auto member = _members.find(who);
    // An empty RoomCode means the connection is known but sits in no room.
    if (member == _members.end() || member->second.RoomCode.empty()) {
        return nullptr;
    }
    return FindRoom(member->second.RoomCode);
}

// The same search as RoomOf, for handlers that change the room. A member's RoomCode is set and
// cleared along with its seat's connection, so a room returned here has a seat for who; Move,
// Rematch and Hello dereference SeatOf on the strength of that.
Room* RoomManager::MutableRoomOf(ConnectionId who) {
    const auto member = _members.find(who);
    if (member == _members.end() || member->second.RoomCode.empty()) {
        return nullptr;
    }
    const auto room = _rooms.find(member->second.RoomCode);
    return room == _rooms.end() ? nullptr : &room->second;
}

void RoomManager::ShrinkTables() {
    ShrinkTable(_rooms);
    ShrinkTable(_members);
    ShrinkTable(_tokens);
}

// Sets the address and leaves the rest of an existing entry alone. An empty address takes the
// connection out of the per-address join limit; the per-connection count still applies.
void RoomManager::Connect(ConnectionId id, std::string address) {
    _members[id].Address = std::move(address);
}

Outcome RoomManager::Receive(ConnectionId from, std::string_view text, Clock::time_point now) {
    return Handle(from, ClientMessage::Read(text), now);
}

Outcome RoomManager::Handle(ConnectionId from, const std::optional<ClientMessage>& message,
                            Clock::time_point now) {
    Outcome out;
    // An unreadable message is answered and counted, but does not cost the player the connection
    // or the seat.
    if (!message) {
        Err(from, ErrMalformed, out);
        return out;
    }
    switch (message->Type) {
    case ClientMessage::Kind::Create:
        Create(from, now, out);
        break;
    case ClientMessage::Kind::Join:
        Join(from, message->Code, now, out);
        break;
    case ClientMessage::Kind::Move:
        Move(from, *message, out);
        break;
    case ClientMessage::Kind::Rematch:
        Rematch(from, out);
        break;
    case ClientMessage::Kind::Hello:
        Hello(from, message->Version, out);
        break;
    case ClientMessage::Kind::Resume:
        Resume(from, message->Token, now, out);
        break;
    case ClientMessage::Kind::Leave:
        Leave(from, out);
        break;
    case ClientMessage::Kind::Ping:
        out.Send(from, ServerMessage::Pong());
        break;
    case ClientMessage::Kind::Other:
        // Unknown types are ignored, so newer clients can talk to this server.
        break;
    }
    return out;
}

// Forgets the connection, then either holds its seat or closes the room. Holding needs a running
// or finished game, an Extended seat and a grace period above zero; a creator still waiting for a
// guest therefore loses the room at once. Unknown connections, such as one replaced by Resume,
// change nothing.
Outcome RoomManager::Disconnect(ConnectionId who, Clock::time_point now) {
    Outcome out;
    const auto member = _members.find(who);
    if (member == _members.end()) {
        return out;
    }
    // Copied because erasing the member destroys the string.
    const std::string code = member->second.RoomCode;
    _members.erase(member);
    const auto found = _rooms.find(code);
    if (found == _rooms.end()) {
        return out;
    }
    Room& room = found->second;
    const std::optional<std::size_t> seat = room.SeatOf(who);
    if (!seat) {
        return out;
    }
    Room::Seat& mine = room.SeatAt(*seat);
    // A player who can come back keeps the seat for a while; the game goes on meanwhile.
    if (mine.Extended && room.HasGame() && _limits.Grace.count() > 0) {
        mine.Connection.reset();
        mine.AwayUntil = now + _limits.Grace;
        // One grace period for all entries keeps the queue in deadline order, as long as now does
        // not run backwards. The serial ties the entry to this room and not to a later one with
        // the same code.
        _heldSeats.push_back({mine.AwayUntil, code, room.Serial(), *seat});
        // If the other player is away too, nothing is sent; both deadlines stand and the earlier
        // one closes the room.
        ToSeat(room, 1 - *seat, Shared(ServerMessage::Away()), true, out);
        out.Log.push_back("room " + code + ": a player dropped, seat held");
        return out;
    }
    // Emptied first, so that RemoveRoom sends nothing to the lost connection and tells only the
    // other seat.
    mine.Connection.reset();
    RemoveRoom(room, std::nullopt, out);
    return out;
}

// Closes rooms whose held seat or wait for a guest has run out. Both queues are read from the
// front and reading stops at the first entry still in the future, which relies on their being in
// deadline order.
Outcome RoomManager::Expire(Clock::time_point now) {
    Outcome out;
    while (!_heldSeats.empty() && _heldSeats.front().At <= now) {
        // Copied because pop_front destroys the entry.
        const Deadline held = _heldSeats.front();
        _heldSeats.pop_front();
        const auto found = _rooms.find(held.Code);
        // The room may be gone, or its code may have been drawn again; a different serial shows
        // the latter.
        if (found == _rooms.end() || found->second.Serial() != held.Serial) {
            continue;
        }
        Room& room = found->second;
        const Room::Seat& seat = room.SeatAt(*held.Seat);
        // The seat may have been resumed, and dropped again later with a new deadline.
        if (seat.Connection || seat.AwayUntil > now) {
            // With a grace of 60 seconds, a drop at 0, a return at 20 and another drop at 30, the
            // entry for 60 finds AwayUntil at 90 and is skipped; the entry for 90 frees the seat.
            continue;
        }
        out.Log.push_back("room " + held.Code + ": a held seat was freed");
        RemoveRoom(room, std::nullopt, out);
    }
    while (!_waitingRooms.empty() && _waitingRooms.front().At <= now) {
        const Deadline waiting = _waitingRooms.front();
        _waitingRooms.pop_front();
        const auto found = _rooms.find(waiting.Code);
        // A full room has found its guest, so its waiting deadline has no more meaning.
        if (found == _rooms.end() || found->second.Serial() != waiting.Serial || found->second.IsFull()) {
            continue;
        }
        Room& room = found->second;
        ToSeat(room, 0, Shared(ServerMessage::Err(ErrWaitedTooLong)), false, out);
        out.Log.push_back("room " + waiting.Code + ": nobody joined in time");
        // The creator has just been told the reason, so it is passed as the quiet one and gets no
        // Left message on top.
        RemoveRoom(room, room.SeatAt(0).Connection, out);
    }
    _joins.Expire(now);
    return out;
}

// Closes a room for both seats: retires their tokens, tells the live players except quiet, and
// frees their member entries so that they can create or join again. The room is destroyed here, so
// callers must not touch their reference afterwards.
void RoomManager::RemoveRoom(Room& room, std::optional<ConnectionId> quiet, Outcome& out) {
    // Copied because the code is still needed after the erase destroys the room that owns it.
    const std::string code = room.Code();
    const bool offerStood = room.OfferBy().has_value();
    for (std::size_t seat = 0; seat < 2; ++seat) {
        if (!room.HasSeat(seat)) {
            continue;
        }
        const Room::Seat& s = room.SeatAt(seat);
        // Tokens are filed when the guest joins. For a room still waiting, the erase finds nothing
        // and no key is reported as retired.
        if (_tokens.erase(s.Token.LookupKey()) != 0) {
            out.TokensRetired.push_back(s.Token.LookupKey());
        }
        if (!s.Connection) {
            continue;
        }
        // The connection is set here, so an empty quiet differs from it and both live players are
        // told.
        if (s.Connection != quiet) {
            if (offerStood) {
                ToSeat(room, seat, Shared(ServerMessage::OfferEnd()), true, out);
            }
            out.Send(*s.Connection, ServerMessage::Left());
            out.Log.push_back("room " + code + ": a player left");
        }
        const auto member = _members.find(*s.Connection);
        if (member != _members.end()) {
            member->second.RoomCode.clear();
        }
    }
    _rooms.erase(code);
    out.RoomsClosed.push_back(code);
    out.Log.push_back("room " + code + ": removed");
}

// Returns a code no room uses at this moment. Nothing is reserved, so the code stays free only
// until the next room opens.
std::string RoomManager::FreshCode() {
    for (int attempt = 0; attempt < RandomCodeAttempts; ++attempt) {
        std::string code = RoomCodes::FromIndex(_random() % RoomCodes::Count);
        if (!_rooms.contains(code)) {
            return code;
        }
    }
    // Walks every code once from a random start, wrapping at the end: from 331775 the next is
    // 331776 % 331776 = 0. A free code is found if there is one.
    const std::size_t start = _random() % RoomCodes::Count;
    for (std::size_t i = 0; i < RoomCodes::Count; ++i) {
        std::string code = RoomCodes::FromIndex((start + i) % RoomCodes::Count);
        if (!_rooms.contains(code)) {
            return code;
        }
    }
    // An empty string means that every code is taken; callers test for it.
    return {};
}

// Answers the sender itself when it refuses, so callers just stop on false. Create and
// CreateWithCode both go through it.
bool RoomManager::MayCreate(ConnectionId from, Outcome& out) {
    if (RoomOf(from) != nullptr) {
        Err(from, ErrAlreadyInRoom, out);
        return false;
    }
    if (_rooms.size() >= _limits.MaxRooms) {
        Err(from, ErrServerFull, out);
        out.Log.push_back("room refused: the server is full");
        return false;
    }
    return true;
}

void RoomManager::Create(ConnectionId from, Clock::time_point now, Outcome& out) {
    if (!MayCreate(from, out)) {
        return;
    }
    std::string code = FreshCode();
    if (code.empty()) {
        Err(from, ErrServerFull, out);
        out.Log.push_back("room refused: the server is full");
        return;
    }
    Open(from, std::move(code), now, out);
}

// Expects that MayCreate has passed and that the code is free. The room, its waiting deadline and
// the member's code are entered together, since Expire and RoomOf depend on them.
void RoomManager::Open(ConnectionId from, std::string code, Clock::time_point now, Outcome& out) {
    Member& member = _members[from];
    // Each room gets a new serial, so a deadline left over from an earlier room with this code
    // cannot close it.
    const std::uint64_t serial = _nextSerial++;
    _rooms.emplace(code, Room(code, from, member.Extended, serial));
    // As with held seats, a single timeout for all entries keeps this queue in deadline order.
    _waitingRooms.push_back({now + _limits.WaitingRoomTimeout, code, serial, std::nullopt});
    member.RoomCode = code;
    out.Send(from, ServerMessage::Created(code, Core::Player::X));
    out.Log.push_back("room " + code + ": created");
}

// Applies the limits of MayCreate without answering the sender, and opens nothing. Other rooms may
// open before the code is used, so CreateWithCode checks again.
std::optional<std::string> RoomManager::CodeForCreate(ConnectionId from) {
    if (RoomOf(from) != nullptr || _rooms.size() >= _limits.MaxRooms) {
        return std::nullopt;
    }
    std::string code = FreshCode();
    if (code.empty()) {
        return std::nullopt;
    }
    return code;
}

Outcome RoomManager::CreateWithCode(ConnectionId from, const std::string& code, Clock::time_point now) {
    Outcome out;
    if (!MayCreate(from, out)) {
        // No room was opened, yet the code is listed as closed, so that whoever set it aside can
        // release it.
        out.RoomsClosed.push_back(code);
        return out;
    }
    // Join looks up the normalised form, so a room under a code that Normalize would change could
    // not be found by its guest.
    if (code != RoomCodes::Normalize(code) || _rooms.contains(code)) {
        // The directory handed out a code this node already uses: it must not be opened twice.
        Err(from, ErrServerFull, out);
        out.Log.push_back("room refused: its reserved code is in use here");
        return out;
    }
    Open(from, code, now, out);
    return out;
}

// Tells whether a join or resume is worth looking up, without answering the sender. Unlike MayJoin
// it adds no entry for an unknown connection, which is let through, as is one without an address.
// A connection that already has a room is turned down.
bool RoomManager::MayLookUp(ConnectionId from, Clock::time_point now) {
    const auto member = _members.find(from);
    if (member == _members.end()) {
        return true;
    }
    if (!member->second.RoomCode.empty()) {
        return false;
    }
    return member->second.Address.empty() || _joins.Allows(member->second.Address, now);
}

// Normalises as Join does, so both give the same answer for the same typed text.
bool RoomManager::HoldsCode(std::string_view typedCode) const {
    return FindRoom(RoomCodes::Normalize(typedCode)) != nullptr;
}

// Malformed text gives false. A hit means only that the digest is filed; Resume still compares the
// token itself.
bool RoomManager::HoldsToken(std::string_view tokenText) const {
    const std::optional<ResumeToken> token = ResumeToken::FromHex(tokenText);
    return token && _tokens.contains(token->LookupKey());
}

std::vector<std::string> RoomManager::Codes() const {
    std::vector<std::string> codes;
    codes.reserve(_rooms.size());
    for (const auto& [code, room] : _rooms) {
        codes.push_back(code);
    }
    return codes;
}

// Gives the digests under which seats are filed, not the tokens themselves.
std::vector<std::string> RoomManager::TokenKeys() const {
    std::vector<std::string> keys;
    keys.reserve(_tokens.size());
    for (const auto& [key, seat] : _tokens) {
        keys.push_back(key);
    }
    return keys;
}

// Join and Resume share this gate, so failed codes and failed tokens count toward the same address
// limit. A locked address is answered and then dropped.
bool RoomManager::MayJoin(ConnectionId from, Clock::time_point now, Outcome& out) {
    const Member& member = _members[from];
    if (member.Address.empty() || _joins.Allows(member.Address, now)) {
        return true;
    }
    Err(from, ErrTooManyJoins, out);
    out.Drops.push_back(from);
    out.Log.push_back(Describe(from) + " dropped: its address may not join for now");
    return false;
}

void RoomManager::Join(ConnectionId from, std::string_view typedCode, Clock::time_point now, Outcome& out) {
    if (RoomOf(from) != nullptr) {
        Err(from, ErrAlreadyInRoom, out);
        return;
    }
    // Asked before the lookup, so that a locked address does not learn whether a code exists.
    if (!MayJoin(from, now, out)) {
        return;
    }
    const std::string code = RoomCodes::Normalize(typedCode);
    const auto room = _rooms.find(code);
    if (room == _rooms.end()) {
        FailJoin(from, ErrNoSuchRoom, now, out);
        return;
    }
    if (room->second.IsFull()) {
        FailJoin(from, ErrRoomFull, now, out);
        return;
    }
    Member& member = _members[from];
    // Fills seat 1 and starts the game. FileTokens and SendStart must follow it, as they read both
    // seats and the game.
    room->second.Join(from, member.Extended);
    member.RoomCode = code;
    FileTokens(room->second, out);
    out.Log.push_back("room " + code + ": joined, game 1 started");
    SendStart(room->second, out);
}

// Counts a failed join or resume against the connection and, if known, its address. With
// MaxFailedJoins at 5, the first four failures are answered with their reason and the fifth with
// ErrTooManyJoins and a drop, unless the address is locked sooner. A successful join does not
// reset the connection's count.
void RoomManager::FailJoin(ConnectionId from, std::string_view reason, Clock::time_point now, Outcome& out) {
    Member& member = _members[from];
    ++member.FailedJoins;
    const bool addressLocked = !member.Address.empty() && _joins.Fail(member.Address, now);
    if (addressLocked) {
        out.Log.push_back("a client address was locked out after repeated failed joins");
    }
    if (member.FailedJoins >= _limits.MaxFailedJoins || addressLocked) {
        Err(from, ErrTooManyJoins, out);
        out.Drops.push_back(from);
        out.Log.push_back(Describe(from) + " dropped after " + std::to_string(member.FailedJoins) +
                          " failed joins");
        return;
    }
    Err(from, reason, out);
}

void RoomManager::Move(ConnectionId from, const ClientMessage& message, Outcome& out) {
    Room* room = MutableRoomOf(from);
    if (room == nullptr) {
        Err(from, ErrNoGame, out);
        return;
    }
    // Read before the move, because an applied move clears the offer and the players must still
    // hear that it ended.
    const bool offerStood = room->OfferBy().has_value();
    Room::PlayedMove played;
    switch (room->Move(*room->SeatOf(from), message.R, message.C, message.Selection, played)) {
    case Room::MoveResult::Applied:
        ++out.MovesApplied;
        if (offerStood) {
            SendOfferEnd(*room, out);
        }
        SendState(*room, played, out);
        if (room->Game().IsOver()) {
            out.Log.push_back("room " + room->Code() + ": game " + std::to_string(room->GamesStarted()) +
                              " finished");
        }
        break;
    case Room::MoveResult::NoGame:
        // Room reports NoGame both when no guest has come and when the game is over; a full room
        // has had a game, so IsFull tells the two apart.
        Err(from, room->IsFull() ? ErrNoGame : ErrNoOpponent, out);
        break;
    case Room::MoveResult::NotYourTurn:
        Err(from, ErrNotYourTurn, out);
        break;
    case Room::MoveResult::OffBoard:
        Err(from, ErrOffBoard, out);
        break;
    case Room::MoveResult::Occupied:
        Err(from, ErrOccupied, out);
        break;
    case Room::MoveResult::BadChoice:
        Err(from, ErrBadChoice, out);
        break;
    }
}

void RoomManager::Rematch(ConnectionId from, Outcome& out) {
    Room* room = MutableRoomOf(from);
    if (room == nullptr) {
        Err(from, ErrNoGame, out);
        return;
    }
    switch (room->RequestRematch(*room->SeatOf(from))) {
    case Room::RematchResult::Started:
        out.Log.push_back("room " + room->Code() + ": rematch, game " + std::to_string(room->GamesStarted()) +
                          " started");
        // The sides have swapped, so each seat is sent its new side along with the fresh game.
        SendStart(*room, out);
        break;
    case Room::RematchResult::Offered:
        SendOffer(*room, out);
        break;
    case Room::RematchResult::NoOpponent:
        Err(from, ErrNoOpponent, out);
        break;
    }
}

// Sorts versions into three ranges: below MinProtocol is refused, from there to just under
// Protocol is served the plain messages, and Protocol or higher is Extended.
void RoomManager::Hello(ConnectionId from, std::int32_t version, Outcome& out) {
    if (version < ServerMessage::MinProtocol) {
        Err(from, ErrOutdated, out);
        return;
    }
    const bool extended = version >= ServerMessage::Protocol;
    _members[from].Extended = extended;
    // The seat keeps its own copy of the flag, so a hello sent after sitting down must update that
    // one too.
    if (Room* room = MutableRoomOf(from)) {
        room->SeatAt(*room->SeatOf(from)).Extended = extended;
    }
    out.Send(from, ServerMessage::Hello());
}

// Moves a seat to a new connection in exchange for its token. The seat is found by digest, the
// token is compared in full, and only then does anything change. Each failure from the lookup on
// counts as a failed join.
void RoomManager::Resume(ConnectionId from, std::string_view tokenText, Clock::time_point now, Outcome& out) {
    if (RoomOf(from) != nullptr) {
        Err(from, ErrAlreadyInRoom, out);
        return;
    }
    if (!MayJoin(from, now, out)) {
        return;
    }
    const std::optional<ResumeToken> token = ResumeToken::FromHex(tokenText);
    // Malformed text ends up at end(), so it takes the same path as an unknown token.
    const auto ref = token ? _tokens.find(token->LookupKey()) : _tokens.end();
    Room* room = nullptr;
    if (ref != _tokens.end()) {
        const auto found = _rooms.find(ref->second.Code);
        if (found != _rooms.end() && found->second.SeatAt(ref->second.Seat).Token.Matches(*token)) {
            room = &found->second;
        }
    }
    if (room == nullptr) {
        FailJoin(from, ErrCannotResume, now, out);
        return;
    }
    // A room was found, so ref is valid. The seat number is copied because the erase below
    // invalidates ref.
    const std::size_t seatIndex = ref->second.Seat;
    Room::Seat& seat = room->SeatAt(seatIndex);
    const bool wasAway = !seat.Connection.has_value();
    if (seat.Connection) {
        // The player noticed a dead link before the server did: the old connection goes.
        _members.erase(*seat.Connection);
        // With its member entry gone, a later Disconnect for the old connection returns early and
        // leaves the resumed seat alone.
        out.Drops.push_back(*seat.Connection);
    }
    // Reported before the erase, which destroys the key.
    out.TokensRetired.push_back(ref->first);
    _tokens.erase(ref);
    seat.Connection = from;
    seat.Extended = true;
    // A token works once: the used one is retired, and the new one is filed and sent to the player
    // in Resumed.
    seat.Token = ResumeToken::Fresh();
    _tokens[seat.Token.LookupKey()] = {room->Code(), seatIndex};
    out.TokensFiled.push_back(seat.Token.LookupKey());
    Member& member = _members[from];
    member.RoomCode = room->Code();
    member.Extended = true;
    out.Send(from, ServerMessage::Resumed(room->SideOf(seatIndex), seat.Token.Hex(), room->Game()));
    // The new connection has not heard of a standing offer, so it is repeated; the flag says
    // whether the offer is the player's own.
    if (const std::optional<std::size_t> offerBy = room->OfferBy()) {
        out.Send(from, ServerMessage::Offer(*offerBy == seatIndex));
    }
    // The other player was told Away only if the seat had been empty, so taking over a live
    // connection sends no Back.
    if (wasAway) {
        ToSeat(*room, 1 - seatIndex, Shared(ServerMessage::Back()), true, out);
    }
    out.Log.push_back("room " + room->Code() + ": a player resumed");
}

// Closes the room at once, with no grace period, and the other player is told. The leaver gets no
// reply, and a leave from outside a room is ignored.
void RoomManager::Leave(ConnectionId from, Outcome& out) {
    Room* room = MutableRoomOf(from);
    if (room == nullptr) {
        return;
    }
    RemoveRoom(*room, from, out);
}

// Drops the text silently when the seat is unfilled or its player is away, and also when
// extendedOnly is set for a seat without the extensions. Callers therefore need not test these
// cases.
void RoomManager::ToSeat(const Room& room, std::size_t seat, std::shared_ptr<const std::string> text,
                         bool extendedOnly, Outcome& out) {
    if (!room.HasSeat(seat)) {
        return;
    }
    const Room::Seat& s = room.SeatAt(seat);
    if (s.Connection && (s.Extended || !extendedOnly)) {
        out.Send(*s.Connection, std::move(text));
    }
}

// Both seats must be filled, so this runs after Room::Join.
void RoomManager::FileTokens(const Room& room, Outcome& out) {
    for (std::size_t seat = 0; seat < 2; ++seat) {
        _tokens[room.SeatAt(seat).Token.LookupKey()] = {room.Code(), seat};
        out.TokensFiled.push_back(room.SeatAt(seat).Token.LookupKey());
    }
}

void RoomManager::SendStart(const Room& room, Outcome& out) {
    for (std::size_t seat = 0; seat < 2; ++seat) {
        const Room::Seat& s = room.SeatAt(seat);
        if (s.Connection) {
            // A seat without the extensions is sent an empty token in place of its real one.
            const std::string token = s.Extended ? s.Token.Hex() : std::string();
            out.Send(*s.Connection, ServerMessage::Start(room.SideOf(seat), room.Game(), token));
        }
    }
}

// Sends the position after a move to the live seats. Each kind of text is built when first needed
// and shared if both seats are of that kind; an away player gets the game on resuming.
void RoomManager::SendState(const Room& room, const Room::PlayedMove& move, Outcome& out) {
    std::shared_ptr<const std::string> plain;
    std::shared_ptr<const std::string> extended;
    out.Deliveries.reserve(out.Deliveries.size() + 2);
    for (std::size_t seat = 0; seat < 2; ++seat) {
        const Room::Seat& s = room.SeatAt(seat);
        if (!s.Connection) {
            continue;
        }
        // A reference, so that the text built below stays in plain or extended for the other seat.
        std::shared_ptr<const std::string>& text = s.Extended ? extended : plain;
        if (!text) {
            // StateAfter can report the captures because Room::Move fills them in whenever a seat
            // is Extended.
            text = Shared(s.Extended ? ServerMessage::StateAfter(room.Game(), move)
                                     : ServerMessage::State(room.Game()));
        }
        out.Send(*s.Connection, text);
    }
}

// Needs a standing offer. The seat that made it is sent true and the other false.
void RoomManager::SendOffer(const Room& room, Outcome& out) {
    const std::size_t by = *room.OfferBy();
    ToSeat(room, by, Shared(ServerMessage::Offer(true)), true, out);
    ToSeat(room, 1 - by, Shared(ServerMessage::Offer(false)), true, out);
}

void RoomManager::SendOfferEnd(const Room& room, Outcome& out) {
    auto text = Shared(ServerMessage::OfferEnd());
    ToSeat(room, 0, text, true, out);
    ToSeat(room, 1, text, true, out);
}

// Answers the sender and counts the refusal under its label, so handlers refuse through here
// rather than sending the error themselves.
void RoomManager::Err(ConnectionId to, std::string_view text, Outcome& out) {
    out.Send(to, ServerMessage::Err(text));
    out.Refusals.push_back(RefusalLabelOf(text));
}

std::size_t RoomManager::WaitingRoomCount() const {
    std::size_t waiting = 0;
    for (const auto& [code, room] : _rooms) {
        // A held seat still counts as taken, so a game with an away player is not a waiting room.
        waiting += room.IsFull() ? 0 : 1;
    }
    return waiting;
}

} // namespace Zarvek::Server
