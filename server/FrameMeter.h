#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/websocket/teardown.hpp>

namespace Zarvek::Server {

// A pass-through stream between the WebSocket layer and the connection that sees every frame
// the client sends. The WebSocket layer handles pings and empty continuation frames inside one
// read and never reports them, so a client sending nothing but those would cost a network
// thread without ever meeting the message rate limit. The meter follows the frame headers in
// the bytes read (client frames are masked, so each costs at least six bytes) and asks OnFrame
// for every frame; once that says no, the flood is reported once through OnFlood and the bytes
// are still passed on, so the session can say why before it closes the connection. Metering
// starts with Start, after the HTTP upgrade.
template <class NextLayer> class FrameMeter {
public:
    using executor_type = typename NextLayer::executor_type;

    template <class... Args> explicit FrameMeter(Args&&... args) : _next(std::forward<Args>(args)...) {}

    NextLayer& next_layer() { return _next; }
    const NextLayer& next_layer() const { return _next; }
    executor_type get_executor() { return _next.get_executor(); }

    // onFrame takes one frame from the budget (false: none left); onFlood runs once after
    // the first refusal.
    void Start(std::function<bool()> onFrame, std::function<void()> onFlood) {
        _onFrame = std::move(onFrame);
        _onFlood = std::move(onFlood);
    }
    bool Flooded() const { return _flooded; }

    template <class MutableBuffers, class Handler>
    auto async_read_some(const MutableBuffers& buffers, Handler&& handler) {
        return _next.async_read_some(buffers, [this, buffers, handler = std::forward<Handler>(handler)](
                                                  boost::beast::error_code ec, std::size_t bytes) mutable {
            if (!ec) {
                Observe(buffers, bytes);
            }
            std::move(handler)(ec, bytes);
        });
    }

    template <class ConstBuffers, class Handler>
    auto async_write_some(const ConstBuffers& buffers, Handler&& handler) {
        return _next.async_write_some(buffers, std::forward<Handler>(handler));
    }

private:
    template <class MutableBuffers> void Observe(const MutableBuffers& buffers, std::size_t bytes) {
        if (!_onFrame || _flooded) {
            return;
        }
        for (auto it = boost::asio::buffer_sequence_begin(buffers);
             it != boost::asio::buffer_sequence_end(buffers) && bytes > 0; ++it) {
            const boost::asio::mutable_buffer buffer = *it;
            const std::size_t length = std::min(buffer.size(), bytes);
            Scan(static_cast<const std::uint8_t*>(buffer.data()), length);
            bytes -= length;
        }
    }

    // Walks the frame structure: a header of 2 to 14 bytes, then the payload it announces.
    void Scan(const std::uint8_t* data, std::size_t length) {
        while (length > 0 && !_flooded) {
            if (_payloadLeft > 0) {
                const std::size_t skip =
                    static_cast<std::size_t>(std::min<std::uint64_t>(_payloadLeft, length));
                _payloadLeft -= skip;
                data += skip;
                length -= skip;
                continue;
            }
            _header[_headerHave++] = *data++;
            --length;
            if (_headerHave == 2) {
                const std::uint8_t len7 = _header[1] & 0x7F;
                _headerNeed = 2 +
                              (len7 == 126   ? 2
                               : len7 == 127 ? 8
                                             : 0) +
                              ((_header[1] & 0x80) != 0 ? 4 : 0);
            }
            if (_headerHave >= 2 && _headerHave == _headerNeed) {
                EndHeader();
            }
        }
    }

    void EndHeader() {
        const std::uint8_t len7 = _header[1] & 0x7F;
        std::uint64_t payload = len7;
        if (len7 == 126) {
            payload = (std::uint64_t{_header[2]} << 8) | _header[3];
        } else if (len7 == 127) {
            payload = 0;
            for (std::size_t i = 2; i < 10; ++i) {
                payload = (payload << 8) | _header[i];
            }
        }
        _payloadLeft = payload;
        _headerHave = 0;
        _headerNeed = 2;
        if (!_onFrame()) {
            _flooded = true;
            _onFlood();
        }
    }

    NextLayer _next;
    std::function<bool()> _onFrame;
    std::function<void()> _onFlood;
    std::array<std::uint8_t, 14> _header{};
    std::size_t _headerHave = 0;
    std::size_t _headerNeed = 2;
    std::uint64_t _payloadLeft = 0;
    bool _flooded = false;
};

// The WebSocket layer tears a connection down through the layer below the meter.
template <class NextLayer>
void teardown(boost::beast::role_type role, FrameMeter<NextLayer>& stream, boost::beast::error_code& ec) {
    using boost::beast::websocket::teardown;
    teardown(role, stream.next_layer(), ec);
}

template <class NextLayer, class Handler>
void async_teardown(boost::beast::role_type role, FrameMeter<NextLayer>& stream, Handler&& handler) {
    using boost::beast::websocket::async_teardown;
    async_teardown(role, stream.next_layer(), std::forward<Handler>(handler));
}

} // namespace Zarvek::Server
