#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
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

    // "start": this client's side ("O" for O, anything else X) and the opening state.
    struct Start {
        std::optional<std::string> you;
        std::optional<NetState> state;
        static std::optional<Start> Read(std::string_view json);
    };

    // "err": a text for the lobby's status line, shown verbatim.
    struct Err {
        std::optional<std::string> m;
        static std::optional<Err> Read(std::string_view json);
    };

    // "state": the authoritative state after a move.
    struct StateMsg {
        std::optional<NetState> state;
        static std::optional<StateMsg> Read(std::string_view json);
    };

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
    Platform::Future<void> SendMove(int r, int c) { return Send(MoveText(r, c)); }
    Platform::Future<void> SendRematch() { return Send(RematchText()); }

    // Main thread, every frame: delivers every queued message in arrival order (also those
    // queued by a callback meanwhile), then the closed notification when it is due.
    void Poll();

    // Ends the current connection at once: pending connect, receive and send are cancelled,
    // the socket is dropped and no OnClosed follows. Messages already queued stay queued.
    void Close();

    // Section: messages the client sends, in the wire's compact form.
    static std::string CreateText();
    static std::string JoinText(std::string_view code);
    static std::string MoveText(int r, int c);
    static std::string RematchText();

private:
    using Socket = Platform::IWebSocket;

    // The receive loop of one connection; lives in its handlers.
    struct ReceiveLoop;
    void ReceiveMessage(const std::shared_ptr<ReceiveLoop>& loop);
    void ReceivePart(const std::shared_ptr<ReceiveLoop>& loop);

    // The transport (on the desktop, the I/O thread) is declared first so that it is destroyed
    // last: nothing below is touched by a handler once it has been stopped.
    std::unique_ptr<Platform::IWebSocketTransport> _transport;
    Platform::ConcurrentQueue<std::string> _in;
    Platform::AsyncLock _sendLock;

    mutable std::mutex _mutex;
    std::shared_ptr<Socket> _ws;
    bool _closedRaised = false;
};

} // namespace Zarvek::Client::Services
