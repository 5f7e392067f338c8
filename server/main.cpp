// zarvek-server: the online game server. Reads its options, binds, announces the port on
// stdout (after the metrics port, when there is one) and serves until SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>

#include "server/CommandLine.h"
#include "server/Server.h"
#include "server/ServerLog.h"

int main(int argc, char** argv) {
    using namespace Zarvek::Server;
    const CommandLine::Result parsed = CommandLine::Parse(argc, argv);
    if (!parsed.Options) {
        (parsed.ExitCode == 0 ? std::cout : std::cerr) << parsed.Text;
        return parsed.ExitCode;
    }
    // OpenSSL writes to the sockets itself, without MSG_NOSIGNAL: a peer that has gone must
    // show up as EPIPE on that connection, not as a signal that ends the process.
    std::signal(SIGPIPE, SIG_IGN);
    ServerLog log;
    try {
        Server server(*parsed.Options, log);
        if (const std::optional<std::uint16_t> metrics = server.MetricsPort()) {
            std::cout << "metrics on " << parsed.Options->MetricsAddress << ':' << *metrics << std::endl;
        }
        std::cout << "listening on " << parsed.Options->Address << ':' << server.Port()
                  << (parsed.Options->Plain ? " (plain WebSocket for a TLS proxy)" : "") << std::endl;
        server.Run();
    } catch (const std::exception& e) {
        std::cerr << "zarvek-server: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
