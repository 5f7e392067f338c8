#pragma once

#include <deque>
#include <memory>
#include <string>

#include <emscripten/websocket.h>

#include "platform/net/IWebSocket.h"

namespace Zarvek::Platform {

// The browser's WebSocket as an IWebSocket. The page's WebSocket does TLS and checks the
// certificate itself; its events arrive on the main thread between frames, and so do all the
// completions here. A browser hands over whole messages: they wait in a queue until the next
// receive takes them, in parts when a message is larger than the receive's buffer.
class BrowserWebSocket : public IWebSocket {
public:
    BrowserWebSocket() = default;
    ~BrowserWebSocket() override;
    BrowserWebSocket(const BrowserWebSocket&) = delete;
    BrowserWebSocket& operator=(const BrowserWebSocket&) = delete;

    State GetState() const override { return _state; }
    std::string CloseReason() const override { return _reason; }

    void ConnectAsync(std::string url, Completion done) override;
    void ReceiveAsync(std::span<char> buffer, ReceiveCompletion done) override;
    void SendAsync(std::string text, Completion done) override;
    void Abort() override;

private:
    static EM_BOOL OnOpen(int eventType, const EmscriptenWebSocketOpenEvent* event, void* self);
    static EM_BOOL OnMessage(int eventType, const EmscriptenWebSocketMessageEvent* event, void* self);
    static EM_BOOL OnError(int eventType, const EmscriptenWebSocketErrorEvent* event, void* self);
    static EM_BOOL OnClose(int eventType, const EmscriptenWebSocketCloseEvent* event, void* self);

    // Ends the connection in state with reason unless it has ended already; fails a pending
    // connect and hands the end to a pending receive. True when this call ended it.
    bool End(State state, std::string reason);
    // Completes the pending receive from the queue (or with the end) for as long as the
    // receiver keeps asking and there is something to give.
    void Deliver();
    void Release();

    EMSCRIPTEN_WEBSOCKET_T _socket = 0;
    State _state = State::None;
    std::string _reason;
    Completion _connectDone;

    std::deque<std::string> _incoming;
    // How much of the queue's first message earlier receives have taken.
    std::size_t _taken = 0;
    std::span<char> _receiveBuffer;
    ReceiveCompletion _receiveDone;
    bool _delivering = false;
};

} // namespace Zarvek::Platform
