/*
 * Connects the page's WebSocket events to the completions of one connection. ConnectAsync creates
 * the socket and registers static handlers that get the object back through their last argument.
 * Messages go from OnMessage into a queue, and Deliver matches that queue with the pending
 * receive. Once connected, a failed send, an error event, a close event and Abort all end the
 * connection through End, where the first one settles the state and the reason. Nothing is locked,
 * so calls and events have to share one thread.
 */
#include "platform/net/BrowserWebSocket.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/net/WebSocketUrl.h"

namespace Zarvek::Platform {

namespace {

constexpr const char* NotOpen = "The WebSocket is not open";
constexpr const char* Aborted = "The operation was aborted";
constexpr const char* ConnectFailed = "Could not connect to the server";
constexpr const char* Lost = "The connection to the server was lost";
// The normal closure code and the one a page uses when it goes away.
constexpr unsigned short NormalClosure = 1000;
constexpr unsigned short GoingAway = 1001;

} // namespace

// Closes and deletes the socket without calling End, so a connect or receive still pending is
// dropped and its completion never runs.
BrowserWebSocket::~BrowserWebSocket() {
    if (_socket > 0) {
        emscripten_websocket_close(_socket, NormalClosure, nullptr);
    }
    Release();
}

// Zeroing the handle makes a second call do nothing, so the destructor can follow an Abort without
// deleting the socket twice.
void BrowserWebSocket::Release() {
    if (_socket > 0) {
        // Also detaches every event handler, so nothing reaches this object any more.
        emscripten_websocket_delete(_socket);
        _socket = 0;
    }
}

// For a bad URL or a failed creation, done runs before this call returns. The state and reason are
// set first, so done already sees the socket as Aborted.
void BrowserWebSocket::ConnectAsync(std::string url, Completion done) {
    _state = State::Connecting;
    std::string error;
    if (!WebSocketUrl::Parse(url, &error)) {
        _state = State::Aborted;
        _reason = error;
        done(error);
        return;
    }
    EmscriptenWebSocketCreateAttributes attributes;
    emscripten_websocket_init_create_attributes(&attributes);
    // The attributes only borrow these characters. The by-value url parameter keeps them alive
    // until the socket has been created.
    attributes.url = url.c_str();
    attributes.protocols = nullptr;
    attributes.createOnMainThread = EM_TRUE;
    const EMSCRIPTEN_WEBSOCKET_T socket = emscripten_websocket_new(&attributes);
    // Emscripten returns a positive handle on success; zero or a negative value means that no
    // socket was made.
    if (socket <= 0) {
        _state = State::Aborted;
        _reason = ConnectFailed;
        done(std::string(ConnectFailed));
        return;
    }
    _socket = socket;
    // Stored before the handlers are registered, so that an open, error or close event finds a
    // completion to call.
    _connectDone = std::move(done);
    emscripten_websocket_set_onopen_callback(_socket, this, &BrowserWebSocket::OnOpen);
    emscripten_websocket_set_onmessage_callback(_socket, this, &BrowserWebSocket::OnMessage);
    emscripten_websocket_set_onerror_callback(_socket, this, &BrowserWebSocket::OnError);
    emscripten_websocket_set_onclose_callback(_socket, this, &BrowserWebSocket::OnClose);
}

// There is one slot for a pending receive. If a message is queued or the connection has ended,
// done runs inside this call; otherwise the buffer must stay valid until a later event fills it.
void BrowserWebSocket::ReceiveAsync(std::span<char> buffer, ReceiveCompletion done) {
    _receiveBuffer = buffer;
    _receiveDone = std::move(done);
    Deliver();
}

void BrowserWebSocket::Deliver() {
    // A completion usually asks for the next part at once; the loop serves that instead of
    // recursing once per queued message.
    if (_delivering) {
        return;
    }
    _delivering = true;
    while (_receiveDone) {
        ReceiveResult result;
        // The queue is looked at before the state, so messages that arrived ahead of a close or
        // failure are still handed over before the receiver learns of the end.
        if (!_incoming.empty()) {
            const std::string& message = _incoming.front();
            // With a 4-byte buffer and a 10-byte message, successive receives get 4, 4 and 2 bytes
            // while _taken goes 4, 8, 10. Only the third sets EndOfMessage. An empty message gives
            // one receive of 0 bytes with EndOfMessage set.
            const std::size_t bytes = std::min(_receiveBuffer.size(), message.size() - _taken);
            std::memcpy(_receiveBuffer.data(), message.data() + _taken, bytes);
            _taken += bytes;
            result.Bytes = bytes;
            result.EndOfMessage = _taken == message.size();
            // The pop destroys the string that message refers to, so nothing may use message after
            // this point.
            if (result.EndOfMessage) {
                _incoming.pop_front();
                _taken = 0;
            }
        } else if (_state == State::Closed) {
            result.IsClose = true;
        } else if (_state == State::Aborted) {
            result.Error = _reason;
        } else {
            // Nothing to give yet: the completion stays stored until OnMessage or End calls
            // Deliver again.
            break;
        }
        // Taken out of the slot before the call, because done may call ReceiveAsync and store its
        // successor there. Clearing the slot afterwards would lose that request. The explicit null
        // is needed since a moved-from std::function has no guaranteed value.
        ReceiveCompletion done = std::move(_receiveDone);
        _receiveDone = nullptr;
        done(std::move(result));
    }
    _delivering = false;
}

// In each branch done runs before the call returns. Success means that the browser accepted the
// text, not that the server has received it.
void BrowserWebSocket::SendAsync(std::string text, Completion done) {
    if (_state != State::Open || _socket <= 0) {
        done(std::string(NotOpen));
        return;
    }
    if (emscripten_websocket_send_utf8_text(_socket, text.c_str()) != EMSCRIPTEN_RESULT_SUCCESS) {
        // Ending first means that done sees the Aborted state, and that a waiting receive is told
        // of the loss as well.
        End(State::Aborted, Lost);
        done(std::string(Lost));
        return;
    }
    done(std::nullopt);
}

// End runs while the handle still exists, and Release then detaches the handlers, so the browser's
// own close event for this socket is not needed to finish pending work.
void BrowserWebSocket::Abort() {
    if (_socket > 0 && (_state == State::Connecting || _state == State::Open)) {
        emscripten_websocket_close(_socket, NormalClosure, nullptr);
    }
    End(State::Aborted, Aborted);
    Release();
}

bool BrowserWebSocket::End(State state, std::string reason) {
    // None counts as not ended, so aborting a socket that never connected still answers a receive
    // waiting on it.
    if (_state != State::None && _state != State::Connecting && _state != State::Open) {
        return false;
    }
    // State and reason are stored before any completion runs, because completions may read them
    // and Deliver chooses its answer from them. A pending connect hears of the end before a
    // pending receive.
    _state = state;
    _reason = std::move(reason);
    if (Completion connectDone = std::move(_connectDone)) {
        _connectDone = nullptr;
        connectDone(_reason);
    }
    Deliver();
    return true;
}

EM_BOOL BrowserWebSocket::OnOpen(int, const EmscriptenWebSocketOpenEvent*, void* self) {
    auto* socket = static_cast<BrowserWebSocket*>(self);
    // An open event that comes after the connection has ended must not bring it back to Open.
    if (socket->_state != State::Connecting) {
        return EM_TRUE;
    }
    socket->_state = State::Open;
    if (Completion connectDone = std::move(socket->_connectDone)) {
        socket->_connectDone = nullptr;
        connectDone(std::nullopt);
    }
    return EM_TRUE;
}

EM_BOOL BrowserWebSocket::OnMessage(int, const EmscriptenWebSocketMessageEvent* event, void* self) {
    auto* socket = static_cast<BrowserWebSocket*>(self);
    if (socket->_state != State::Open) {
        return EM_TRUE;
    }
    // A text frame arrives with a terminating zero that is not part of the message.
    std::size_t bytes = event->numBytes;
    // The text "hi" arrives with numBytes 3 and is queued as 2 bytes, while a binary frame of 3
    // bytes keeps all 3.
    if (event->isText && bytes > 0) {
        --bytes;
    }
    socket->_incoming.emplace_back(reinterpret_cast<const char*>(event->data), bytes);
    socket->Deliver();
    return EM_TRUE;
}

// Browsers follow an error event with a close event. End has already recorded the failure by then,
// so the close changes nothing.
EM_BOOL BrowserWebSocket::OnError(int, const EmscriptenWebSocketErrorEvent*, void* self) {
    auto* socket = static_cast<BrowserWebSocket*>(self);
    // A browser says nothing about the cause (a refused connection and an untrusted
    // certificate look alike to the page).
    socket->End(State::Aborted, socket->_state == State::Connecting ? ConnectFailed : Lost);
    return EM_TRUE;
}

EM_BOOL BrowserWebSocket::OnClose(int, const EmscriptenWebSocketCloseEvent* event, void* self) {
    auto* socket = static_cast<BrowserWebSocket*>(self);
    // A clean close with code 1000 or 1001 ends as Closed. A dropped connection (code 1006, not
    // clean) or a clean close with an error code such as 1011 ends as Aborted.
    const bool orderly = event->wasClean && (event->code == NormalClosure || event->code == GoingAway);
    // A close before the open event is a failed connect, however clean it was.
    if (socket->_state == State::Connecting) {
        socket->End(State::Aborted, ConnectFailed);
    } else {
        socket->End(orderly ? State::Closed : State::Aborted, orderly ? "closed" : Lost);
    }
    return EM_TRUE;
}

} // namespace Zarvek::Platform
