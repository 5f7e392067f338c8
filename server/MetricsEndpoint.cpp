/*
 * Answers metrics scrapes and drives the move sampling through callbacks on the io_context passed
 * to the constructor. Run starts two independent chains: Accept hands an accepted socket to a
 * Scrape of its own and waits for the next, while Tick takes a sample and sets its timer again.
 * Pending callbacks hold a shared pointer to their object, so the endpoint must already be owned
 * by a shared_ptr when Run or Stop is called. Both classes refer to the Metrics without owning it,
 * so it must outlive them.
 */
#include "server/MetricsEndpoint.h"

#include <chrono>
#include <optional>

#include <boost/asio/post.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>

namespace Zarvek::Server {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

namespace {

constexpr auto RequestTimeout = std::chrono::seconds(5);
constexpr auto SampleEvery = std::chrono::seconds(1);
constexpr auto AcceptRetryDelay = std::chrono::milliseconds(50);

// One scrape: read the request, write the answer, close.
class Scrape : public std::enable_shared_from_this<Scrape> {
public:
    Scrape(tcp::socket socket, Metrics& metrics, MetricsEndpoint::SnapshotSource snapshot)
        : _stream(std::move(socket)), _metrics(metrics), _snapshot(std::move(snapshot)) {}

    void Run() {
        // Set once, so the five seconds cover reading the request and writing the answer together.
        _stream.expires_after(RequestTimeout);
        _parser.header_limit(8192);
        // A request that carries a body fails the read and, like any failed read, is closed
        // without an answer.
        _parser.body_limit(0);
        http::async_read(_stream, _buffer, _parser,
                         [self = shared_from_this()](beast::error_code ec, std::size_t) {
                             if (!ec) {
                                 self->Answer();
                             }
                         });
    }

private:
    void Answer() {
        const auto& request = _parser.get();
        // The whole target is compared, so "/metrics?x=1" gets the 404.
        const bool found = request.target() == "/metrics" &&
                           (request.method() == http::verb::get || request.method() == http::verb::head);
        _response.emplace(found ? http::status::ok : http::status::not_found, request.version());
        _response->set(http::field::server, "zarvek-server");
        _response->keep_alive(false);
        if (found) {
            _response->set(http::field::content_type, "text/plain; version=0.0.4; charset=utf-8");
            if (request.method() == http::verb::get) {
                _response->body() = _metrics.Render(_snapshot());
            }
        } else {
            _response->set(http::field::content_type, "text/plain");
            _response->body() = "Not found\n";
        }
        _response->prepare_payload();
        http::async_write(_stream, *_response, [self = shared_from_this()](beast::error_code, std::size_t) {
            beast::error_code ignored;
            self->_stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
        });
    }

    beast::tcp_stream _stream;
    beast::flat_buffer _buffer;
    http::request_parser<http::empty_body> _parser;
    // A member because async_write still uses it after Answer has returned.
    std::optional<http::response<http::string_body>> _response;
    Metrics& _metrics;
    MetricsEndpoint::SnapshotSource _snapshot;
};

} // namespace

MetricsEndpoint::MetricsEndpoint(net::io_context& io, const tcp::endpoint& endpoint, Metrics& metrics,
                                 SnapshotSource snapshot)
    : _acceptor(io), _sampler(io), _retry(io), _metrics(metrics), _snapshot(std::move(snapshot)) {
    // The overloads without an error code throw. The address option has to be set between open and
    // bind to have an effect on the bind.
    _acceptor.open(endpoint.protocol());
    _acceptor.set_option(net::socket_base::reuse_address(true));
    _acceptor.bind(endpoint);
    _acceptor.listen();
}

void MetricsEndpoint::Run() {
    Accept();
    Tick();
}

void MetricsEndpoint::Stop() {
    // Posted because the acceptor and timers must not be touched while a callback uses them on
    // another thread.
    net::post(_acceptor.get_executor(), [self = shared_from_this()] {
        boost::system::error_code ignored;
        self->_acceptor.close(ignored);
        self->_sampler.cancel();
        self->_retry.cancel();
    });
}

void MetricsEndpoint::Accept() {
    _acceptor.async_accept([self = shared_from_this()](boost::system::error_code ec, tcp::socket socket) {
        // Looked at before ec: closing the acceptor ends the pending accept with an error, which
        // must not start a retry.
        if (!self->_acceptor.is_open()) {
            return;
        }
        if (ec) {
            // Out of descriptors, most likely: pause instead of spinning on the failure.
            self->_retry.expires_after(AcceptRetryDelay);
            self->_retry.async_wait([self](boost::system::error_code waitError) {
                // Stop cancels this wait. If the timer had already fired, Accept runs once more
                // and ends at the is_open check.
                if (!waitError) {
                    self->Accept();
                }
            });
            return;
        }
        std::make_shared<Scrape>(std::move(socket), self->_metrics, self->_snapshot)->Run();
        self->Accept();
    });
}

void MetricsEndpoint::Tick() {
    _metrics.Sample(std::chrono::steady_clock::now());
    _sampler.expires_after(SampleEvery);
    _sampler.async_wait([self = shared_from_this()](boost::system::error_code ec) {
        if (!ec) {
            self->Tick();
        }
    });
}

} // namespace Zarvek::Server
