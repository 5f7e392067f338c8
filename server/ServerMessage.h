#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/GameState.h"
#include "core/Player.h"
#include "server/Room.h"

namespace Zarvek::Server {

// Builds the texts the server sends, in the compact form the clients read (server/PROTOCOL.md
// lists them all). The room logic calls these; the state object carries the
// whole board, the side to move, both scores, the end flag and the winner ("X", "O", or empty
// while playing and after a draw).
struct ServerMessage {
    // The protocol version this server speaks, and the oldest client version it still serves.
    static constexpr std::int32_t Protocol = 2;
    static constexpr std::int32_t MinProtocol = 1;

    static std::string Created(std::string_view code, Core::Player you);
    // token: the seat's resume token, only for clients that said hello.
    static std::string Start(Core::Player you, const Core::GameState& state, std::string_view token = {});
    static std::string State(const Core::GameState& state);
    // The state after a move together with what the move did, for clients that said hello.
    static std::string StateAfter(const Core::GameState& state, const Room::PlayedMove& move);
    static std::string Resumed(Core::Player you, std::string_view token, const Core::GameState& state);
    static std::string Offer(bool byYou);
    static std::string OfferEnd();
    static std::string Away();
    static std::string Back();
    static std::string Err(std::string_view text);
    static std::string Left();
    static std::string Hello();
    static std::string Pong();

    // "X" or "O".
    static std::string_view SideName(Core::Player side);

private:
    // Appends the state object, without any enclosing member name.
    static void AppendState(std::string& out, const Core::GameState& state);
    // Appends the "last", "caps" and "combo" members (each with its leading comma).
    static void AppendMove(std::string& out, const Room::PlayedMove& move);
};

} // namespace Zarvek::Server
