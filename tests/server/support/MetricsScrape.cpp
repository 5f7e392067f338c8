/*
 * Fetches a page over HTTP from loopback and turns Prometheus text into a map in which a test can
 * look values up. Get drives one asynchronous chain of connect, write and read on an io_context of
 * its own, so the caller sees a plain blocking call. Samples needs no network and is all or
 * nothing: one malformed line discards the samples already read.
 */
#include "tests/server/support/MetricsScrape.h"

#include <chrono>
#include <sstream>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>

namespace Zarvek::Testing {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

std::optional<MetricsScrape::Answer> MetricsScrape::Get(std::uint16_t port, const std::string& target) {
    net::io_context io;
    beast::tcp_stream stream(io);
    http::request<http::empty_body> request(http::verb::get, target, 11);
    request.set(http::field::host, "127.0.0.1");
    http::response<http::string_body> response;
    beast::flat_buffer buffer;
    bool done = false;
    // Set once and not renewed between the steps, so the 5 seconds cover connect, write and read
    // together.
    stream.expires_after(std::chrono::seconds(5));
    stream.async_connect(
        net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), port), [&](beast::error_code ec) {
            if (ec) {
                return;
            }
            http::async_write(stream, request, [&](beast::error_code writeError, std::size_t) {
                if (writeError) {
                    return;
                }
                http::async_read(stream, buffer, response,
                                 [&](beast::error_code readError, std::size_t) { done = !readError; });
            });
        });
    // Returns when no handler is left: after the read, or once a failed step starts no further
    // one.
    io.run();
    if (!done) {
        return std::nullopt;
    }
    return Answer{response.result_int(), std::string(response[http::field::content_type]), response.body()};
}

std::map<std::string, double> MetricsScrape::Samples(const std::string& body) {
    std::map<std::string, double> samples;
    std::istringstream lines(body);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // Label values may hold spaces, so the last one splits: a{b="c d"} 2 gives the key a{b="c
        // d"} and the value 2.
        const std::size_t space = line.rfind(' ');
        if (space == std::string::npos || space == 0) {
            return {};
        }
        try {
            std::size_t used = 0;
            const double value = std::stod(line.substr(space + 1), &used);
            // stod stops at the first character it cannot use: "12x" gives used 2 against 3
            // characters, and is refused.
            if (used != line.size() - space - 1) {
                return {};
            }
            samples[line.substr(0, space)] = value;
        } catch (const std::exception&) {
            return {};
        }
    }
    return samples;
}

} // namespace Zarvek::Testing
