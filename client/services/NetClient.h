#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/AsyncLock.h"
#include "platform/net/ConcurrentQueue.h"
#include "platform/net/Event.h"
#include "platform/net/IWebSocketTransport.h"
#include "platform/net/TlsTrust.h"
#include "platform/time/Future.h"

namespace Zarvek::Client::Services {

// The client's single connection to the game server: a secure WebSocket opened by Connect,
// a receive loop on the network I/O thread that assembles complete messages and queues them,
// sends serialised behind a one-permit lock, and Poll, which the controller calls every frame
// on the main thread to deliver the queued messages (OnMessage) and, once per connection that
// has ended, the close reason (OnClosed). Close ends the current connection at once and
// without a notification. The online flow owns one for the rest of the run once the lobby is
// first shown, and reads incoming texts through the message records below.
//
// Threads: Connect, Send*, Poll, Close and Connected are called on the main thread; the I/O
// thread only fills the queue, records why a connection ended and completes futures.
// Subscribing to the events is safe from any thread.
//
// Sections: message records; connection; messages the client sends.
class NetClient {
public:
    // Section: message records. Reading follows the protocol's rules: any member order,
    // unknown members ignored, a missing string or state absent, a missing number 0, a missing
    // flag false. A text that is not a JSON object, a member of the wrong type, or a board
    // with fewer than 64 cells or a cell outside the cell codes (-2..2) makes the whole message
    // unreadable: its Read gives nothing and the flow ignores it, while later messages are
    // processed as usual.

    // Every message's type; read first from each incoming text.
    struct Msg {
        std::optional<std::string> t;
        static std::optional<Msg> Read(std::string_view json);
    };

    // The game state a "start" or "state" carries: the 64 cells row-major in the board's cell
    // codes, the side to move ("O" for O, anything else X), the scores and the end flag.
    struct NetState {
        std::optional<std::vector<std::int32_t>> board;
        std::optional<std::string> cur;
        std::int32_t sx = 0;
        std::int32_t so = 0;
        bool over = false;
        // Sent by the server; the client derives the winner from the scores instead.
        std::optional<std::string> winner;
    };

    // "created": the new room's code and, unused by the client, the side the server states.
    struct Created {
        std::optional<std::string> code;
        std::optional<std::string> you;
        static std::optional<Created> Read(std::string_view json);
    };

    // "start": this client's side ("O" for O, anything else X) and the opening state; from a
    // server that answered hello also the seat's secret resume token.
    struct Start {
        std::optional<std::string> you;
        std::optional<std::string> token;
        std::optional<NetState> state;
        static std::optional<Start> Read(std::string_view json);
    };

    // "hello": the server's protocol version and the oldest client version it serves.
    struct Hello {
        std::int32_t v = 0;
        std::int32_t min = 0;
        static std::optional<Hello> Read(std::string_view json);
    };

    // "offer": a rematch offer stands, made by this player ("you") or the opponent ("them").
    struct Offer {
        std::optional<std::string> by;
        static std::optional<Offer> Read(std::string_view json);
    };

    // "resumed": the seat is back after a new connection, with a fresh token and the state.
    struct Resumed {
        std::optional<std::string> you;
        std::optional<std::string> token;
        std::optional<NetState> state;
        static std::optional<Resumed> Read(std::string_view json);
    };

    // The cell a move was played on and by whom ("O" for O, anything else X).
    struct LastMove {
        std::int32_t r = 0;
        std::int32_t c = 0;
        std::optional<std::string> p;
    };

    // One strike a move made: its axis (the value of Core::Axis), every struck cell in line
    // order as row and column, and its points before a combo doubles them.
    struct Strike {
        std::int32_t a = 0;
        std::vector<std::array<std::int32_t, 2>> cells;
        std::int32_t pts = 0;
    };

    // "err": a text for the lobby's status line, shown verbatim.
    struct Err {
        std::optional<std::string> m;
        static std::optional<Err> Read(std::string_view json);
    };

    // "state": the authoritative state after a move and, from a server that answered hello,
    // what the move did: the cell played, its strikes in the order the rules applied them,
    // and whether they were a combo. Without last the state is a plain one (old server).
    // Cells outside the board, an axis outside 0..3 or a strike without cells make the
    // message unreadable.
    struct StateMsg {
        std::optional<NetState> state;
        std::optional<LastMove> last;
        std::vector<Strike> caps;
        bool combo = false;
        static std::optional<StateMsg> Read(std::string_view json);
    };

    // One entry of a move's "sel": the axis the mover chose on and the two end cells of the
    // chosen strike line.
    struct Choice {
        std::int32_t a = 0;
        std::int32_t r0 = 0;
        std::int32_t c0 = 0;
        std::int32_t r1 = 0;
        std::int32_t c1 = 0;
    };

    // The protocol version this client speaks.
    static constexpr std::int32_t ProtocolVersion = 2;

    // Section: connection.

    // Trusts the system's store plus the build setting's CA, if any.
    NetClient();
    // Trusts the system's store plus trust's extra CA (tests pass a throwaway one).
    explicit NetClient(const Platform::TlsTrust& trust);
    ~NetClient();
    NetClient(const NetClient&) = delete;
    NetClient& operator=(const NetClient&) = delete;

    // Each complete incoming message text, on the main thread, from Poll.
    Platform::Event<const std::string&> OnMessage;
    // Why a connection ended, once per connection, on the main thread, from Poll.
    Platform::Event<const std::string&> OnClosed;

    // A socket exists and is open.
    bool Connected() const;

    // Ends any previous connection silently, then opens url (wss://host[:port]/path). True
    // once the socket is open and the receive loop runs; false when opening failed (or was
    // cancelled by Close), after which the next Poll raises OnClosed unless Close came first.
    Platform::Future<bool> Connect(const std::string& url);

    // Sends json as one text message when the socket is open; otherwise nothing happens.
    // Never fails towards the caller: a failed send is recorded as the close reason and shows
    // through Poll once the socket reports the loss.
    Platform::Future<void> Send(std::string json);
    Platform::Future<void> SendCreate() { return Send(CreateText()); }
    Platform::Future<void> SendJoin(std::string_view code) { return Send(JoinText(code)); }
    Platform::Future<void> SendMove(int r, int c, std::span<const Choice> sel = {}) {
        return Send(MoveText(r, c, sel));
    }
    Platform::Future<void> SendRematch() { return Send(RematchText()); }
    Platform::Future<void> SendHello() { return Send(HelloText()); }
    Platform::Future<void> SendResume(std::string_view token) { return Send(ResumeText(token)); }
    Platform::Future<void> SendPing() { return Send(PingText()); }

    // Sends json, then ends the connection once it is written; like Close, at once no message
    // of that connection is delivered any more and no OnClosed follows. The player leaving
    // on purpose says so this way.
    void SendAndClose(std::string json);

    // Main thread, every frame: delivers every queued message in arrival order (also those
    // queued by a callback meanwhile), then the closed notification when it is due.
    void Poll();

    // Ends the current connection at once: pending connect, receive and send are cancelled,
    // the socket is dropped and no OnClosed follows. Messages of that connection still queued
    // are dropped: what a closed connection said must not reach a screen that moved on.
    void Close();

    // Section: messages the client sends, in the wire's compact form.
    static std::string CreateText();
    static std::string JoinText(std::string_view code);
    // "sel" only when the mover chose somewhere.
    static std::string MoveText(int r, int c, std::span<const Choice> sel = {});
    static std::string RematchText();
    static std::string HelloText();
    static std::string ResumeText(std::string_view token);
    static std::string LeaveText();
    static std::string PingText();

private:
    using Socket = Platform::IWebSocket;

    // One message and the connection it came on.
    struct Incoming {
        std::uint64_t connection = 0;
        std::string text;
    };

    // The receive loop of one connection; lives in its handlers.
    struct ReceiveLoop;
    // Drops the current socket from the client (no more messages or OnClosed from it) and
    // hands it back, or null.
    std::shared_ptr<Platform::IWebSocket> Detach();
    void ReceiveMessage(const std::shared_ptr<ReceiveLoop>& loop);
    void ReceivePart(const std::shared_ptr<ReceiveLoop>& loop);

    // The transport (on the desktop, the I/O thread) is declared first so that it is destroyed
    // last: nothing below is touched by a handler once it has been stopped.
    std::unique_ptr<Platform::IWebSocketTransport> _transport;
    Platform::ConcurrentQueue<Incoming> _in;
    Platform::AsyncLock _sendLock;

    mutable std::mutex _mutex;
    std::shared_ptr<Socket> _ws;
    bool _closedRaised = false;
    // Counts connections; a message is delivered only while its connection is the current one.
    std::uint64_t _connection = 0;
};

} // namespace Zarvek::Client::Services
