#include "server/RoomManager.h"

#include "server/RoomCodes.h"
#include "server/ServerMessage.h"

namespace Zarvek::Server {

namespace {

// The texts a player may see in the lobby's status line.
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

// The label each error text is counted under in the operators' metrics.
struct RefusalLabel {
    std::string_view Text;
    std::string_view Label;
};
constexpr RefusalLabel RefusalLabels[] = {
    {ErrMalformed, "malformed"},    {ErrAlreadyInRoom, "already_in_room"},
    {ErrServerFull, "server_full"}, {ErrNoSuchRoom, "no_such_room"},
    {ErrRoomFull, "room_full"},     {ErrTooManyJoins, "too_many_joins"},
    {ErrNoGame, "no_game"},         {ErrNotYourTurn, "not_your_turn"},
    {ErrOffBoard, "off_board"},     {ErrOccupied, "occupied"},
    {ErrNoOpponent, "no_opponent"}, {ErrOutdated, "outdated_client"},
};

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

} // namespace

RoomManager::RoomManager(Limits limits, std::uint64_t seed) : _limits(limits), _random(seed) {}

const Room* RoomManager::FindRoom(std::string_view code) const {
    const auto it = _rooms.find(code);
    return it == _rooms.end() ? nullptr : &it->second;
}

const Room* RoomManager::RoomOf(ConnectionId who) const {
    const auto member = _members.find(who);
    if (member == _members.end() || member->second.RoomCode.empty()) {
        return nullptr;
    }
    return FindRoom(member->second.RoomCode);
}

Room* RoomManager::MutableRoomOf(ConnectionId who) {
    const auto member = _members.find(who);
    if (member == _members.end() || member->second.RoomCode.empty()) {
        return nullptr;
    }
    const auto room = _rooms.find(member->second.RoomCode);
    return room == _rooms.end() ? nullptr : &room->second;
}

Outcome RoomManager::Receive(ConnectionId from, std::string_view text) {
    return Handle(from, ClientMessage::Read(text));
}

Outcome RoomManager::Handle(ConnectionId from, const std::optional<ClientMessage>& message) {
    Outcome out;
    if (!message) {
        Err(from, ErrMalformed, out);
        return out;
    }
    switch (message->Type) {
    case ClientMessage::Kind::Create:
        Create(from, out);
        break;
    case ClientMessage::Kind::Join:
        Join(from, message->Code, out);
        break;
    case ClientMessage::Kind::Move:
        Move(from, message->R, message->C, out);
        break;
    case ClientMessage::Kind::Rematch:
        Rematch(from, out);
        break;
    case ClientMessage::Kind::Hello:
        Hello(from, message->Version, out);
        break;
    case ClientMessage::Kind::Ping:
        out.Send(from, ServerMessage::Pong());
        break;
    case ClientMessage::Kind::Resume:
    case ClientMessage::Kind::Leave:
    case ClientMessage::Kind::Other:
        // Unknown types are ignored, so newer clients can talk to this server.
        break;
    }
    return out;
}

Outcome RoomManager::Disconnect(ConnectionId who) {
    Outcome out;
    const auto member = _members.find(who);
    if (member == _members.end()) {
        return out;
    }
    const std::string code = member->second.RoomCode;
    _members.erase(member);
    const auto room = _rooms.find(code);
    if (room == _rooms.end()) {
        return out;
    }
    // A room never outlives a departure: the one who stays is told and is free to create or
    // join another room, and the code becomes available again.
    if (const std::optional<ConnectionId> opponent = room->second.Opponent(who)) {
        out.Send(*opponent, ServerMessage::Left());
        _members[*opponent].RoomCode.clear();
        out.Log.push_back("room " + code + ": a player left");
    }
    _rooms.erase(room);
    out.Log.push_back("room " + code + ": removed");
    return out;
}

std::string RoomManager::FreshCode() {
    for (int attempt = 0; attempt < RandomCodeAttempts; ++attempt) {
        std::string code = RoomCodes::Random(_random);
        if (!_rooms.contains(code)) {
            return code;
        }
    }
    std::uniform_int_distribution<std::size_t> pick(0, RoomCodes::Count - 1);
    const std::size_t start = pick(_random);
    for (std::size_t i = 0; i < RoomCodes::Count; ++i) {
        std::string code = RoomCodes::FromIndex((start + i) % RoomCodes::Count);
        if (!_rooms.contains(code)) {
            return code;
        }
    }
    return {};
}

void RoomManager::Create(ConnectionId from, Outcome& out) {
    if (RoomOf(from) != nullptr) {
        Err(from, ErrAlreadyInRoom, out);
        return;
    }
    std::string code = _rooms.size() < _limits.MaxRooms ? FreshCode() : std::string();
    if (code.empty()) {
        Err(from, ErrServerFull, out);
        out.Log.push_back("room refused: the server is full");
        return;
    }
    _rooms.emplace(code, Room(code, from));
    _members[from].RoomCode = code;
    out.Send(from, ServerMessage::Created(code, Core::Player::X));
    out.Log.push_back("room " + code + ": created");
}

void RoomManager::Join(ConnectionId from, std::string_view typedCode, Outcome& out) {
    if (RoomOf(from) != nullptr) {
        Err(from, ErrAlreadyInRoom, out);
        return;
    }
    const std::string code = RoomCodes::Normalize(typedCode);
    const auto room = _rooms.find(code);
    if (room == _rooms.end()) {
        FailJoin(from, ErrNoSuchRoom, out);
        return;
    }
    if (room->second.IsFull()) {
        FailJoin(from, ErrRoomFull, out);
        return;
    }
    room->second.Join(from);
    _members[from].RoomCode = code;
    out.Log.push_back("room " + code + ": joined, game 1 started");
    SendStart(room->second, out);
}

void RoomManager::FailJoin(ConnectionId from, std::string_view reason, Outcome& out) {
    Member& member = _members[from];
    ++member.FailedJoins;
    if (member.FailedJoins >= _limits.MaxFailedJoins) {
        Err(from, ErrTooManyJoins, out);
        out.Drops.push_back(from);
        out.Log.push_back(Describe(from) + " dropped after " + std::to_string(member.FailedJoins) +
                          " failed joins");
        return;
    }
    Err(from, reason, out);
}

void RoomManager::Move(ConnectionId from, std::int32_t r, std::int32_t c, Outcome& out) {
    Room* room = MutableRoomOf(from);
    if (room == nullptr) {
        Err(from, ErrNoGame, out);
        return;
    }
    switch (room->Move(from, r, c)) {
    case Room::MoveResult::Applied:
        ++out.MovesApplied;
        SendState(*room, out);
        if (room->Game().IsOver()) {
            out.Log.push_back("room " + room->Code() + ": game " + std::to_string(room->GamesStarted()) +
                              " finished");
        }
        break;
    case Room::MoveResult::NoGame:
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
    }
}

void RoomManager::Rematch(ConnectionId from, Outcome& out) {
    Room* room = MutableRoomOf(from);
    if (room == nullptr) {
        Err(from, ErrNoGame, out);
        return;
    }
    switch (room->RequestRematch(from)) {
    case Room::RematchResult::Started:
        out.Log.push_back("room " + room->Code() + ": rematch, game " + std::to_string(room->GamesStarted()) +
                          " started");
        SendStart(*room, out);
        break;
    case Room::RematchResult::Waiting:
        break;
    case Room::RematchResult::NoOpponent:
        Err(from, ErrNoOpponent, out);
        break;
    }
}

void RoomManager::Hello(ConnectionId from, std::int32_t version, Outcome& out) {
    if (version < ServerMessage::MinProtocol) {
        Err(from, ErrOutdated, out);
        return;
    }
    _members[from].Extended = version >= ServerMessage::Protocol;
    out.Send(from, ServerMessage::Hello());
}

void RoomManager::SendStart(const Room& room, Outcome& out) {
    const ConnectionId guest = *room.Guest();
    out.Send(room.Creator(), ServerMessage::Start(room.SideOf(room.Creator()), room.Game()));
    out.Send(guest, ServerMessage::Start(room.SideOf(guest), room.Game()));
}

void RoomManager::SendState(const Room& room, Outcome& out) {
    auto text = std::make_shared<const std::string>(ServerMessage::State(room.Game()));
    out.Send(room.Creator(), text);
    out.Send(*room.Guest(), std::move(text));
}

void RoomManager::Err(ConnectionId to, std::string_view text, Outcome& out) {
    out.Send(to, ServerMessage::Err(text));
    out.Refusals.push_back(RefusalLabelOf(text));
}

std::size_t RoomManager::WaitingRoomCount() const {
    std::size_t waiting = 0;
    for (const auto& [code, room] : _rooms) {
        waiting += room.IsFull() ? 0 : 1;
    }
    return waiting;
}

} // namespace Zarvek::Server
