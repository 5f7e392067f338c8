/*
 * Compares the code with a fixed list, so whatever is not named here, success included, counts as
 * not routine.
 */
#include "server/NetErrors.h"

#include <boost/asio/error.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/websocket/error.hpp>

namespace Zarvek::Server {

bool NetErrors::IsRoutine(const boost::system::error_code& ec) {
    namespace net = boost::asio;
    // The last entry, stream_truncated, is a peer that closed its TCP connection without ending
    // TLS first.
    return ec == net::error::operation_aborted || ec == net::error::eof ||
           ec == net::error::connection_reset || ec == net::error::broken_pipe ||
           ec == net::error::not_connected || ec == net::error::bad_descriptor ||
           ec == net::error::timed_out || ec == boost::beast::error::timeout ||
           ec == boost::beast::websocket::error::closed || ec == boost::beast::http::error::end_of_stream ||
           ec == net::ssl::error::stream_truncated;
}

} // namespace Zarvek::Server
