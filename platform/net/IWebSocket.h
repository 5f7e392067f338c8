#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace Zarvek::Platform {

// One secure WebSocket connection as the net client sees it, whatever carries it: connect,
// receive a part of a message, send one whole text message, abort. The state can be read from
// any thread; completions run on the transport's own thread (the network I/O thread on the
// desktop, the main thread in a browser). Every call returns at once. Callers keep at most one
// receive and one send outstanding (the net client's loop and send lock do).
class IWebSocket {
public:
    // Where the connection stands. Closed: the peer closed it; Aborted: a failure or Abort.
    enum class State { None, Connecting, Open, Closed, Aborted };

    // A failure's message, or nothing on success.
    using Completion = std::function<void(std::optional<std::string> error)>;

    // What one receive brought: a part of a message, the closing frame, or a failure.
    struct ReceiveResult {
        std::size_t Bytes = 0;
        bool EndOfMessage = false;
        // The peer sent a closing frame; no bytes come with it.
        bool IsClose = false;
        std::optional<std::string> Error;
    };
    using ReceiveCompletion = std::function<void(ReceiveResult)>;

    virtual ~IWebSocket() = default;

    virtual State GetState() const = 0;
    // Why the connection ended ("closed" when the peer closed it, else the failure's
    // message); empty while it has not ended.
    virtual std::string CloseReason() const = 0;

    // Moves to Connecting at once, then to Open or, on any failure, Aborted. Only wss:// URLs
    // are accepted.
    virtual void ConnectAsync(std::string url, Completion done) = 0;
    // Reads the next part of the current message into buffer, which must outlive the call.
    virtual void ReceiveAsync(std::span<char> buffer, ReceiveCompletion done) = 0;
    // Sends text as one complete text message; fails at once when the socket is not open.
    virtual void SendAsync(std::string text, Completion done) = 0;
    // Cancels everything pending and closes the socket; the state becomes Aborted. Pending
    // operations complete with an error.
    virtual void Abort() = 0;
};

} // namespace Zarvek::Platform
