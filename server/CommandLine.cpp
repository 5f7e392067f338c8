/*
 * Turns the argument vector into options the server can run with, or into a text and an exit
 * status to end with. Parse sets the computed default, lets Describe bind most options directly to
 * the fields of one ServerOptions object, then converts by hand those that are read as another
 * type, and hands the result to Validate. Help and version are answered before these conversions,
 * so they need no certificate. Order matters: Describe copies the defaults out of the object as it
 * runs, and Validate has to see the final address, node name and durations.
 */
#include "server/CommandLine.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <boost/asio/ip/address.hpp>
#include <boost/program_options.hpp>
#include <openssl/rand.h>

#include "server/cluster/RelayEnvelope.h"

namespace Zarvek::Server {

namespace po = boost::program_options;

namespace {

constexpr const char* Usage = "Usage: zarvek-server --cert FILE --key FILE [options]\n"
                              "       zarvek-server --plain [options]\n\n"
                              "Serves online games at wss://HOST:PORT/zarvek-competitive/ws.\n"
                              "Prints \"listening on ADDRESS:PORT\" on stdout once it accepts connections;\n"
                              "logs one line per room event on stderr, never message contents.\n"
                              "SIGHUP reloads the certificate and key for new connections.\n";

#ifndef ZARVEK_VERSION
// Stands in when the build defines no version; a build that does must define a string literal,
// since it initialises a constexpr pointer below.
#define ZARVEK_VERSION "unknown"
#endif
constexpr const char* Version = ZARVEK_VERSION;

// The standard lets hardware_concurrency return 0 when the count is unknown, which becomes one
// thread here. Otherwise 4 cores give 4 threads and 32 give 8. The cap bounds only this default:
// --threads may ask for more, up to the limit in Validate.
std::size_t DefaultThreads() {
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware == 0 ? 1 : std::min<std::size_t>(hardware, 8);
}

// The returned description keeps pointers into o, so o must stay in place until notify has written
// the values through them. Options declared with a type but no pointer, such as --redis and the
// durations, write nothing by themselves: Parse has to fetch each from the variables map.
// --address has no default_value on purpose of that map: a defaulted option counts as present, and
// Parse could no longer tell whether one was typed.
po::options_description Describe(ServerOptions& o) {
    po::options_description all("Options");
    // clang-format off
    all.add_options()
        ("help,h", "print this help and exit")
        ("version", "print the version and exit")
        ("cert", po::value(&o.CertificateFile),
            "TLS certificate chain (PEM) presented to players; required unless --plain")
        ("key", po::value(&o.KeyFile), "private key (PEM) of the certificate; required unless --plain")
        ("plain", po::bool_switch(&o.Plain),
            "serve plain WebSocket without TLS, for a TLS-terminating proxy in front; "
            "only allowed on a loopback address")
        ("address", po::value(&o.Address),
            "address to listen on (default 0.0.0.0; 127.0.0.1 with --plain)")
        ("port", po::value(&o.Port)->default_value(o.Port),
            "port to listen on; 0 picks a free port (see the \"listening on\" line)")
        ("metrics-port", po::value<std::uint16_t>(),
            "serve Prometheus metrics over plain HTTP at http://METRICS-ADDRESS:PORT/metrics; "
            "0 picks a free port (see the \"metrics on\" line); none by default")
        ("metrics-address", po::value(&o.MetricsAddress)->default_value(o.MetricsAddress),
            "loopback address of the metrics endpoint")
        ("redis", po::value<std::string>(),
            "join a cluster of nodes on this Redis, redis://[[user]:password@]host[:port][/db]; "
            "the password may come from the environment variable ZARVEK_REDIS_PASSWORD instead; "
            "none by default: the server runs alone")
        ("node-name", po::value(&o.NodeName),
            "this node's name in the cluster (letters, digits, '.', '_', '-'; at most 64); "
            "random by default")
        ("proxy-from", po::value<std::string>(),
            "ADDR[/BITS][,...]: load balancers (addresses or CIDR prefixes) that start each connection "
            "with a PROXY protocol header (version 1 or 2) naming the client, whose address the "
            "per-address limits then count; a connection from them without a valid header within "
            "--handshake-timeout is closed; none by default: no header is read")
        ("threads", po::value(&o.Threads)->default_value(o.Threads),
            "network threads (TLS and framing run in parallel; the room logic is serialised)")
        ("max-connections", po::value(&o.MaxConnections)->default_value(o.MaxConnections),
            "open connections at most, handshakes included; more are refused at once")
        ("max-connections-per-address",
            po::value(&o.MaxConnectionsPerAddress)->default_value(o.MaxConnectionsPerAddress),
            "open connections from one client address (an IPv6 /64 counts as one) at most")
        ("max-rooms", po::value(&o.Rooms.MaxRooms)->default_value(o.Rooms.MaxRooms),
            "rooms at most; a create beyond it is answered with an error")
        ("max-failed-joins", po::value(&o.Rooms.MaxFailedJoins)->default_value(o.Rooms.MaxFailedJoins),
            "joins with an unknown or full code after which a connection is dropped")
        ("address-failed-joins", po::value(&o.Rooms.Joins.PerAddress)->default_value(o.Rooms.Joins.PerAddress),
            "failed joins from one client address within --address-join-window after which it may "
            "not join for that window (doubled at each repeat, up to a day)")
        ("address-join-window", po::value<long>()->default_value(o.Rooms.Joins.Window.count()),
            "seconds over which an address's failed joins are counted, and its first lockout")
        ("global-failed-joins",
            po::value(&o.Rooms.Joins.GlobalPerMinute)->default_value(o.Rooms.Joins.GlobalPerMinute),
            "failed joins per minute on the whole server beyond which addresses that already failed "
            "may not join until the minute is over")
        ("grace", po::value<long>()->default_value(o.Rooms.Grace.count()),
            "seconds the seat of a player whose connection dropped is held for them to resume; "
            "0 frees it at once")
        ("waiting-room-timeout", po::value<long>()->default_value(o.Rooms.WaitingRoomTimeout.count()),
            "seconds a room waits for its guest before it is closed")
        ("max-message-bytes", po::value(&o.MaxMessageBytes)->default_value(o.MaxMessageBytes),
            "largest incoming message; a larger one closes the connection")
        ("rate", po::value(&o.MessagesPerSecond)->default_value(o.MessagesPerSecond),
            "messages per second a connection may send on average")
        ("burst", po::value(&o.MessageBurst)->default_value(o.MessageBurst),
            "messages a connection may send at once; beyond rate and burst it is dropped")
        ("send-queue", po::value(&o.SendQueueMessages)->default_value(o.SendQueueMessages),
            "outgoing messages waiting per connection; a peer that falls further behind is dropped")
        ("handshake-timeout", po::value<long>()->default_value(o.HandshakeTimeout.count()),
            "seconds allowed for the TLS and WebSocket handshakes (and, apart, for a PROXY header)")
        ("idle-timeout", po::value<long>()->default_value(o.IdleTimeout.count()),
            "seconds of silence before a connection is closed; it is pinged halfway")
        ("shutdown-timeout", po::value<long>()->default_value(o.ShutdownTimeout.count()),
            "seconds a stopping server (SIGINT, SIGTERM) gives its connections to close");
    // clang-format on
    return all;
}

// 64 random bits in hex: two nodes started without names never share one.
std::string RandomNodeName() {
    unsigned char bytes[8];
    // RAND_bytes returns 1 only on success; with anything else the bytes must not be used. The
    // exception leaves Parse as well, because the handler there covers only the reading of the
    // options.
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        throw std::runtime_error("the random generator failed");
    }
    static constexpr char Digits[] = "0123456789abcdef";
    std::string name;
    for (const unsigned char b : bytes) {
        // High half first, so the byte 0xA7 becomes "a7" and eight bytes make 16 characters, which
        // fits the node name rule checked in Validate.
        name.push_back(Digits[b >> 4]);
        name.push_back(Digits[b & 15]);
    }
    return name;
}

bool IsLoopback(const std::string& address) {
    boost::system::error_code ec;
    const auto parsed = boost::asio::ip::make_address(address, ec);
    return !ec && parsed.is_loopback();
}

// Checks the combination of options; an empty text means they can be run.
std::string Validate(const ServerOptions& o) {
    // Checks run in order and the first problem found is the one reported. The parsed address is
    // dropped here, as only the error code matters.
    boost::system::error_code ec;
    boost::asio::ip::make_address(o.Address, ec);
    if (ec) {
        return "--address: not an IP address: " + o.Address;
    }
    if (o.Plain) {
        if (!IsLoopback(o.Address)) {
            return "--plain only listens on a loopback address (127.0.0.1 or ::1), for a TLS proxy in front";
        }
        // Refused rather than ignored, so a start that names a certificate never ends up serving
        // without TLS.
        if (!o.CertificateFile.empty() || !o.KeyFile.empty()) {
            return "--plain takes no --cert or --key";
        }
    } else if (o.CertificateFile.empty() || o.KeyFile.empty()) {
        return "TLS needs both --cert and --key (or --plain for a TLS proxy on loopback)";
    }
    if (o.MetricsPort && !IsLoopback(o.MetricsAddress)) {
        return "--metrics-address: only a loopback address (127.0.0.1 or ::1); scrape through a local agent";
    }
    // Two zeros may stand together, since each asks for a free port of its own; 9000 for both is
    // refused, even if the two addresses differ.
    if (o.MetricsPort && *o.MetricsPort != 0 && *o.MetricsPort == o.Port && o.Port != 0) {
        return "--metrics-port must differ from --port";
    }
    if (!o.NodeName.empty() && !RelayEnvelope::IsNodeName(o.NodeName)) {
        return "--node-name: letters, digits, '.', '_' and '-' only, at most 64";
    }
    // Parse generates a name only when --redis is given, so a name without Redis can only have
    // come from the command line.
    if (!o.NodeName.empty() && !o.Redis) {
        return "--node-name names a node of a cluster: it needs --redis";
    }
    if (o.Threads < 1 || o.Threads > 256) {
        return "--threads: between 1 and 256";
    }
    if (o.MaxConnections < 2 || o.Rooms.MaxRooms < 1 || o.Rooms.MaxRooms > 300000) {
        return "--max-connections at least 2, --max-rooms between 1 and 300000";
    }
    // A limit of 1 is meaningful: with --address-failed-joins 1, the first failure already locks
    // the address out.
    if (o.Rooms.MaxFailedJoins < 1 || o.Rooms.Joins.PerAddress < 1 || o.Rooms.Joins.GlobalPerMinute < 1) {
        return "--max-failed-joins, --address-failed-joins and --global-failed-joins: at least 1";
    }
    if (o.MaxConnectionsPerAddress < 1) {
        return "--max-connections-per-address: at least 1";
    }
    // Negative numbers parse as long and are caught here. Only the grace may be zero. A zero join
    // window would make JoinGuard start a new count at each failure, and doubling a lockout of
    // zero would leave it zero.
    if (o.Rooms.Joins.Window.count() < 1 || o.Rooms.Grace.count() < 0 ||
        o.Rooms.WaitingRoomTimeout.count() < 1 || o.ShutdownTimeout.count() < 1) {
        return "--address-join-window, --waiting-room-timeout and --shutdown-timeout at least 1, "
               "--grace at least 0 seconds";
    }
    // Both ends are allowed; 1 << 20 is the 1048576 of the message.
    if (o.MaxMessageBytes < 64 || o.MaxMessageBytes > 1 << 20) {
        return "--max-message-bytes: between 64 and 1048576";
    }
    // Written as negated comparisons because NaN compares false with everything: this form rejects
    // it, where a test for "<= 0" would let it pass.
    if (!(o.MessagesPerSecond > 0.0) || !(o.MessageBurst >= 1.0)) {
        return "--rate must be above 0 and --burst at least 1";
    }
    if (o.SendQueueMessages < 1) {
        return "--send-queue: at least 1";
    }
    // The connection is pinged halfway through the idle time, so two seconds leave a whole second
    // on either side of the ping.
    if (o.HandshakeTimeout.count() < 1 || o.IdleTimeout.count() < 2) {
        return "--handshake-timeout at least 1, --idle-timeout at least 2 seconds";
    }
    return {};
}

} // namespace

// Success returns options with an empty text and status 0. Otherwise the options are empty and the
// text says why: status 0 for help and version, 2 for a command line that cannot be run.
CommandLine::Result CommandLine::Parse(int argc, const char* const* argv) {
    ServerOptions options;
    // Must come before Describe, which copies the value as the default of --threads; set after
    // notify, it would overwrite what the user asked for.
    options.Threads = DefaultThreads();
    const po::options_description description = Describe(options);
    po::variables_map values;
    try {
        // store collects the typed values and the defaults, and only notify writes them to the
        // bound fields. Unknown options and values that do not convert, such as --metrics-port
        // 70000, throw from here.
        po::store(po::parse_command_line(argc, argv, description), values);
        po::notify(values);
    } catch (const po::error& e) {
        std::ostringstream text;
        text << "zarvek-server: " << e.what() << "\n\n" << Usage << '\n' << description;
        return {std::nullopt, text.str(), 2};
    }
    // Tested first, so --help wins when both it and --version are given.
    if (values.count("help") != 0) {
        std::ostringstream text;
        text << Usage << '\n' << description;
        return {std::nullopt, text.str(), 0};
    }
    if (values.count("version") != 0) {
        return {std::nullopt, std::string("zarvek-server ") + Version + "\n", 0};
    }
    // Set only when the option was typed, which keeps "no metrics" apart from an explicit 0, the
    // request for a free port.
    if (values.count("metrics-port") != 0) {
        options.MetricsPort = values["metrics-port"].as<std::uint16_t>();
    }
    if (values.count("redis") != 0) {
        // The address is never echoed: it may hold the password.
        options.Redis = RedisUrl::Parse(values["redis"].as<std::string>());
        if (!options.Redis) {
            return {std::nullopt,
                    "zarvek-server: --redis: not a redis://[[user]:password@]host[:port][/db] address\n", 2};
        }
        // A password in the address wins over the environment, which is consulted only for a
        // cluster. getenv returns null when the variable is unset.
        const char* password = std::getenv("ZARVEK_REDIS_PASSWORD");
        if (options.Redis->Password.empty() && password != nullptr) {
            options.Redis->Password = password;
        }
        // Done only inside the Redis branch: a generated name on a server running alone would be
        // refused by Validate.
        if (options.NodeName.empty()) {
            options.NodeName = RandomNodeName();
        }
    }
    if (values.count("proxy-from") != 0) {
        const std::optional<TrustedProxies> proxies =
            TrustedProxies::Parse(values["proxy-from"].as<std::string>());
        if (!proxies) {
            return {std::nullopt,
                    "zarvek-server: --proxy-from: a comma-separated list of IP addresses or CIDR prefixes "
                    "(10.0.0.0/8, fd00::/8)\n",
                    2};
        }
        options.ProxyFrom = *proxies;
    }
    if (options.Plain && values.count("address") == 0) {
        options.Address = "127.0.0.1";
    }
    // These six have defaults, so the lookups find a value even when nothing was typed. The type
    // given to as must match the one declared in Describe exactly, or it throws.
    options.HandshakeTimeout = std::chrono::seconds(values["handshake-timeout"].as<long>());
    options.IdleTimeout = std::chrono::seconds(values["idle-timeout"].as<long>());
    options.ShutdownTimeout = std::chrono::seconds(values["shutdown-timeout"].as<long>());
    options.Rooms.Joins.Window = std::chrono::seconds(values["address-join-window"].as<long>());
    options.Rooms.Grace = std::chrono::seconds(values["grace"].as<long>());
    options.Rooms.WaitingRoomTimeout = std::chrono::seconds(values["waiting-room-timeout"].as<long>());
    // Runs last, on the finished options. Its errors are printed without the option table, unlike
    // those from parsing.
    if (const std::string problem = Validate(options); !problem.empty()) {
        return {std::nullopt, "zarvek-server: " + problem + "\n", 2};
    }
    return {std::move(options), {}, 0};
}

} // namespace Zarvek::Server
