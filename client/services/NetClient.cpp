#include "client/services/NetClient.h"

#include <array>

#include "platform/net/ServerEndpoint.h"

namespace Zarvek::Client::Services {

namespace {

// Why a connection ended before it reported anything else.
constexpr const char* InitialReason = "disconnected";

} // namespace

// The receive buffer and the message assembled so far, for one connection.
struct NetClient::ReceiveLoop {
    ReceiveLoop(std::shared_ptr<Socket> socket, std::uint64_t connection)
        : Ws(std::move(socket)), Connection(connection) {}

    std::shared_ptr<Socket> Ws;
    std::uint64_t Connection;
    std::array<char, 16384> Buffer{};
    std::string Message;
};

NetClient::NetClient() : NetClient(Platform::TlsTrust{std::string(Platform::ServerEndpoint::CaFile)}) {}

NetClient::NetClient(const Platform::TlsTrust& trust)
    : _transport(Platform::IWebSocketTransport::Create(trust)) {}

NetClient::~NetClient() {
    Close();
    _transport->Stop();
}

bool NetClient::Connected() const {
    std::lock_guard lock(_mutex);
    return _ws && _ws->GetState() == Socket::State::Open;
}

Platform::Future<bool> NetClient::Connect(const std::string& url) {
    Close();
    auto promise = std::make_shared<Platform::Promise<bool>>();
    Platform::Future<bool> result = promise->GetFuture();
    std::shared_ptr<Socket> socket = _transport->CreateSocket();
    std::uint64_t connection = 0;
    {
        std::lock_guard lock(_mutex);
        _closedRaised = false;
        _ws = socket;
        connection = ++_connection;
    }
    // The completion is kept by the socket until it runs, so it holds the socket weakly.
    std::weak_ptr<Socket> weakSocket = socket;
    socket->ConnectAsync(url, [this, weakSocket, promise, connection](std::optional<std::string> error) {
        std::shared_ptr<Socket> opened = weakSocket.lock();
        if (error || !opened) {
            promise->SetValue(false);
            return;
        }
        // The loop is started before the caller hears of success, so a message sent at once
        // by the server is never missed.
        ReceiveMessage(std::make_shared<ReceiveLoop>(std::move(opened), connection));
        promise->SetValue(true);
    });
    return result;
}

void NetClient::ReceiveMessage(const std::shared_ptr<ReceiveLoop>& loop) {
    if (loop->Ws->GetState() != Socket::State::Open) {
        return;
    }
    loop->Message.clear();
    ReceivePart(loop);
}

void NetClient::ReceivePart(const std::shared_ptr<ReceiveLoop>& loop) {
    loop->Ws->ReceiveAsync(loop->Buffer, [this, loop](Socket::ReceiveResult part) {
        // A closing frame or a failure ends the loop; the socket has recorded why.
        if (part.IsClose || part.Error) {
            return;
        }
        // Text and binary parts alike; a message may come in any number of parts, and a
        // multi-byte character may be split between two of them.
        loop->Message.append(loop->Buffer.data(), part.Bytes);
        if (!part.EndOfMessage) {
            return ReceivePart(loop);
        }
        _in.Push(Incoming{loop->Connection, std::move(loop->Message)});
        ReceiveMessage(loop);
    });
}

Platform::Future<void> NetClient::Send(std::string json) {
    auto promise = std::make_shared<Platform::Promise<void>>();
    Platform::Future<void> result = promise->GetFuture();
    std::shared_ptr<Socket> socket;
    {
        std::lock_guard lock(_mutex);
        socket = _ws;
    }
    if (!socket || socket->GetState() != Socket::State::Open) {
        promise->SetValue();
        return result;
    }
    _sendLock.Acquire([this, socket, promise, json = std::move(json)]() mutable {
        socket->SendAsync(std::move(json), [this, promise](std::optional<std::string>) {
            // A failure is already the socket's close reason; the caller just goes on.
            _sendLock.Release();
            promise->SetValue();
        });
    });
    return result;
}

void NetClient::SendAndClose(std::string json) {
    std::shared_ptr<Socket> socket = Detach();
    if (!socket) {
        return;
    }
    if (socket->GetState() != Socket::State::Open) {
        socket->Abort();
        return;
    }
    // The socket lives in the completions until the text is written; then it goes.
    _sendLock.Acquire([this, socket, json = std::move(json)]() mutable {
        socket->SendAsync(std::move(json), [this, socket](std::optional<std::string>) {
            _sendLock.Release();
            socket->Abort();
        });
    });
}

void NetClient::Poll() {
    while (std::optional<Incoming> message = _in.TryPop()) {
        std::uint64_t current = 0;
        {
            std::lock_guard lock(_mutex);
            current = _ws ? _connection : 0;
        }
        if (message->connection == current) {
            OnMessage.Raise(message->text);
        }
    }
    std::shared_ptr<Socket> socket;
    {
        std::lock_guard lock(_mutex);
        if (_closedRaised || !_ws) {
            return;
        }
        const Socket::State state = _ws->GetState();
        if (state == Socket::State::Connecting || state == Socket::State::Open) {
            return;
        }
        _closedRaised = true;
        socket = _ws;
    }
    const std::string reason = socket->CloseReason();
    OnClosed.Raise(reason.empty() ? std::string(InitialReason) : reason);
}

std::shared_ptr<Platform::IWebSocket> NetClient::Detach() {
    std::lock_guard lock(_mutex);
    std::shared_ptr<Socket> socket = std::move(_ws);
    _ws = nullptr;
    return socket;
}

void NetClient::Close() {
    if (std::shared_ptr<Socket> socket = Detach()) {
        socket->Abort();
    }
}

} // namespace Zarvek::Client::Services
