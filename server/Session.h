#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "server/FrameMeter.h"
#include "server/NetErrors.h"
#include "server/Peer.h"
#include "server/RateLimiter.h"
#include "server/SessionSettings.h"
#include "server/SharedState.h"

namespace Zarvek::Server {

// One player's connection, from the accepted socket to its end: the TLS handshake (when the
// stream is TLS), the HTTP upgrade on the game's path, then a read loop that hands each message
// to the shared state and a write queue with one write in flight. Limits are enforced here:
// handshake and idle timeouts (with pings), the largest message, the message rate, and the
// length of the write queue (a peer that falls that far behind is dropped). Every frame the
// client sends, pings and empty continuation frames included, takes one token from the rate
// limiter (see FrameMeter); binary messages are refused. Every handler runs on the
// connection's strand. Stream is beast::tcp_stream or LeanTlsStream.
//
// Sections: start and handshakes; reading; writing; ending.
template <class Stream>
class Session final : public Peer, public std::enable_shared_from_this<Session<Stream>> {
public:
    static constexpr bool IsTls = !std::is_same_v<Stream, boost::beast::tcp_stream>;

    template <class... StreamArgs>
    Session(std::shared_ptr<SharedState> state, const SessionSettings& settings, ConnectionId id,
            StreamArgs&&... streamArgs)
        : _ws(std::forward<StreamArgs>(streamArgs)...), _state(std::move(state)), _settings(settings),
          _id(id), _limiter(settings.MessagesPerSecond, settings.MessageBurst, RateLimiter::Clock::now()) {
        _state->SessionStarted();
    }

    ~Session() override {
        _state->Leave(_id);
        _state->SessionEnded();
    }

    void Run() {
        boost::asio::dispatch(_ws.get_executor(),
                              boost::beast::bind_front_handler(&Session::Start, this->shared_from_this()));
    }

    // Safe from any thread: the letter waits in the inbox, in order, until this session's
    // thread takes it.
    bool Hand(Letter letter) override {
        std::lock_guard lock(_inboxMutex);
        _inbox.push_back(std::move(letter));
        return _inbox.size() == 1;
    }

    void Wake() override {
        boost::asio::post(_ws.get_executor(), [self = this->shared_from_this()] { self->OpenInbox(); });
    }

    // Keeps the TLS context this session was made with alive as long as the session, so a
    // certificate reload can replace the listener's context under running connections.
    void HoldTls(std::shared_ptr<boost::asio::ssl::context> tls) { _tlsContext = std::move(tls); }

private:
    using ErrorCode = boost::beast::error_code;

    // Section: start and handshakes.

    void Start() {
        boost::beast::get_lowest_layer(_ws).expires_after(_settings.HandshakeTimeout);
        if constexpr (IsTls) {
            _ws.next_layer().next_layer().async_handshake(
                boost::asio::ssl::stream_base::server,
                boost::beast::bind_front_handler(&Session::OnTlsHandshake, this->shared_from_this()));
        } else {
            ReadUpgrade();
        }
    }

    void OnTlsHandshake(ErrorCode ec) {
        if (ec) {
            _state->Stats().CountHandshakeFailure(Metrics::Handshake::Tls);
            return Fail(ec, "TLS handshake");
        }
        ReadUpgrade();
    }

    void ReadUpgrade() {
        _upgrade.emplace();
        _upgrade->header_limit(8192);
        boost::beast::http::async_read(
            _ws.next_layer(), _buffer, *_upgrade,
            boost::beast::bind_front_handler(&Session::OnUpgradeRead, this->shared_from_this()));
    }

    void OnUpgradeRead(ErrorCode ec, std::size_t) {
        if (ec) {
            _state->Stats().CountHandshakeFailure(Metrics::Handshake::Upgrade);
            return Fail(ec, "upgrade request");
        }
        const auto& request = _upgrade->get();
        const std::string_view target(request.target().data(), request.target().size());
        if (!boost::beast::websocket::is_upgrade(request) || target != SessionSettings::Path) {
            _state->Stats().CountHandshakeFailure(Metrics::Handshake::WrongPath);
            return Reject(request.version());
        }
        // The WebSocket layer keeps its own time from here on: handshake and idle timeouts,
        // pinging the peer when it has been silent for half the idle time.
        boost::beast::get_lowest_layer(_ws).expires_never();
        boost::beast::websocket::stream_base::timeout timeout{};
        timeout.handshake_timeout = _settings.HandshakeTimeout;
        timeout.idle_timeout = _settings.IdleTimeout;
        timeout.keep_alive_pings = true;
        _ws.set_option(timeout);
        boost::beast::websocket::permessage_deflate deflate;
        deflate.server_enable = false;
        deflate.client_enable = false;
        _ws.set_option(deflate);
        _ws.read_message_max(_settings.MaxMessageBytes);
        _ws.set_option(boost::beast::websocket::stream_base::decorator(
            [](boost::beast::websocket::response_type& response) {
                response.set(boost::beast::http::field::server, "zarvek-server");
            }));
        // The peer may see the upgrade answered before OnAccept runs; what is queued for it
        // meanwhile goes out once the session is open.
        _accepting = true;
        _ws.async_accept(request,
                         boost::beast::bind_front_handler(&Session::OnAccept, this->shared_from_this()));
    }

    // Anything but a WebSocket upgrade on the game's path gets a plain 404 and the door. It
    // stops counting as a connection before the answer goes out: the peer may see the 404
    // before this session has run its last handler.
    void Reject(unsigned version) {
        namespace http = boost::beast::http;
        _state->Leave(_id);
        _rejection.emplace(http::status::not_found, version);
        _rejection->set(http::field::server, "zarvek-server");
        _rejection->set(http::field::content_type, "text/plain");
        _rejection->keep_alive(false);
        _rejection->body() = "Not found\n";
        _rejection->prepare_payload();
        http::async_write(_ws.next_layer(), *_rejection,
                          [self = this->shared_from_this()](ErrorCode, std::size_t) { self->Abort(); });
    }

    void OnAccept(ErrorCode ec) {
        if (ec) {
            _state->Stats().CountHandshakeFailure(Metrics::Handshake::WebSocket);
            return Fail(ec, "WebSocket handshake");
        }
        _upgrade.reset();
        _open = true;
        _ws.text(true);
        _ws.next_layer().Start([this] { return _limiter.TryTake(RateLimiter::Clock::now()); },
                               [this] {
                                   // Reported from inside a read: the session is alive, and the
                                   // reaction waits until that read has handed its bytes on.
                                   boost::asio::post(_ws.get_executor(),
                                                     [self = this->shared_from_this()] { self->OnFlood(); });
                               });
        ReadMessage();
        WriteNext();
    }

    // Section: reading.

    void ReadMessage() {
        _ws.async_read(_buffer, boost::beast::bind_front_handler(&Session::OnRead, this->shared_from_this()));
    }

    void OnRead(ErrorCode ec, std::size_t) {
        if (ec) {
            if (ec == boost::beast::websocket::error::message_too_big) {
                _state->Stats().CountDrop(Metrics::Drop::TooLarge);
            } else if (ec == boost::beast::error::timeout) {
                _state->Stats().CountDrop(Metrics::Drop::Idle);
            }
            return Fail(ec, "read");
        }
        if (!_dropping && !_ws.next_layer().Flooded()) {
            if (_ws.got_binary()) {
                _state->Log().Line("connection " + std::to_string(_id) +
                                   " dropped: it sent a binary message");
                _closeCode = boost::beast::websocket::close_code::unknown_data;
                DropAfterFlush();
            } else {
                const auto data = _buffer.cdata();
                _state->Receive(_id, std::string_view(static_cast<const char*>(data.data()), data.size()));
            }
        }
        _buffer.consume(_buffer.size());
        // After a drop was asked for, reading goes on only to see the peer's closing frame.
        ReadMessage();
    }

    // The client sent more frames than its budget allows: its room hears it left, it hears
    // why, and the connection ends right after that, without waiting for a closing handshake
    // that a flooding peer would only drag out.
    void OnFlood() {
        if (_closing) {
            return;
        }
        _state->Log().Line("connection " + std::to_string(_id) + " dropped for flooding");
        _state->Stats().CountDrop(Metrics::Drop::Flood);
        _state->Leave(_id);
        _abortAfterFlush = true;
        Queue(FloodText());
        DropAfterFlush();
    }

    static std::shared_ptr<const std::string> FloodText() {
        return std::make_shared<const std::string>("{\"t\":\"err\",\"m\":\"Слишком много сообщений\"}");
    }

    // Section: writing.

    // Takes every letter handed so far. The inbox and the vector it is swapped with keep their
    // capacity, so a steady flow of letters allocates nothing.
    void OpenInbox() {
        {
            std::lock_guard lock(_inboxMutex);
            _opened.swap(_inbox);
        }
        for (Letter& letter : _opened) {
            switch (letter.What) {
            case Letter::Kind::Text:
                Queue(std::move(letter.Text));
                break;
            case Letter::Kind::Drop:
                DropAfterFlush();
                break;
            case Letter::Kind::GoAway:
                GoAwayNow(std::move(letter.Text));
                break;
            }
        }
        _opened.clear();
    }

    void GoAwayNow(std::shared_ptr<const std::string> text) {
        if (!_open && !_accepting) {
            return Abort();
        }
        _closeCode = boost::beast::websocket::close_code::going_away;
        Queue(std::move(text));
        DropAfterFlush();
    }

    void Queue(std::shared_ptr<const std::string> text) {
        if (_closing) {
            return;
        }
        if (_queue.size() >= _settings.SendQueueMessages) {
            _state->Log().Line("connection " + std::to_string(_id) + " dropped: it fell behind");
            _state->Stats().CountDrop(Metrics::Drop::FellBehind);
            _state->Leave(_id);
            return Abort();
        }
        _queue.push_back(std::move(text));
        WriteNext();
    }

    void WriteNext() {
        if (!_open || _writing || _closing) {
            return;
        }
        if (_queue.empty()) {
            if (_dropping) {
                _abortAfterFlush ? Abort() : BeginClose();
            }
            return;
        }
        _writing = true;
        _ws.async_write(boost::asio::buffer(*_queue.front()),
                        boost::beast::bind_front_handler(&Session::OnWrite, this->shared_from_this()));
    }

    void OnWrite(ErrorCode ec, std::size_t) {
        _writing = false;
        if (ec) {
            return Fail(ec, "write");
        }
        _queue.pop_front();
        WriteNext();
    }

    // Section: ending.

    void DropAfterFlush() {
        _dropping = true;
        _state->Leave(_id);
        if (!_open && !_accepting) {
            return Abort();
        }
        WriteNext();
    }

    void BeginClose() {
        _closing = true;
        _ws.async_close(_closeCode, [self = this->shared_from_this()](ErrorCode) { self->Abort(); });
    }

    void Fail(ErrorCode ec, const char* what) {
        if (!NetErrors::IsRoutine(ec)) {
            _state->Log().Line("connection " + std::to_string(_id) + ": " + what + ": " + ec.message());
        }
        _state->Leave(_id);
        Abort();
    }

    // Closes the socket under every pending operation; they all end with an error. The queue
    // is left alone: a write in flight still reads its front text until it completes.
    void Abort() {
        _closing = true;
        ErrorCode ignored;
        boost::beast::get_lowest_layer(_ws).socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both,
                                                              ignored);
        boost::beast::get_lowest_layer(_ws).socket().close(ignored);
    }

    std::shared_ptr<boost::asio::ssl::context> _tlsContext;
    boost::beast::websocket::stream<FrameMeter<Stream>> _ws;
    boost::beast::flat_buffer _buffer;
    std::optional<boost::beast::http::request_parser<boost::beast::http::empty_body>> _upgrade;
    std::optional<boost::beast::http::response<boost::beast::http::string_body>> _rejection;
    std::deque<std::shared_ptr<const std::string>> _queue;
    // Letters from other threads (see Peer), and the ones being acted on (this thread only).
    std::mutex _inboxMutex;
    std::vector<Letter> _inbox;
    std::vector<Letter> _opened;
    std::shared_ptr<SharedState> _state;
    SessionSettings _settings;
    ConnectionId _id;
    RateLimiter _limiter;
    bool _open = false;
    bool _accepting = false;
    bool _writing = false;
    bool _dropping = false;
    bool _closing = false;
    bool _abortAfterFlush = false;
    boost::beast::websocket::close_code _closeCode = boost::beast::websocket::close_code::policy_error;
};

} // namespace Zarvek::Server
