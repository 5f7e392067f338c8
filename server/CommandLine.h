#pragma once

#include <optional>
#include <string>

#include "server/ServerOptions.h"

namespace Zarvek::Server {

// Reads the server's command line into ServerOptions and checks the combination (TLS needs a
// certificate and a key; plain WebSocket only on loopback; limits within sane ranges). main
// calls it once; --help prints the text built here.
struct CommandLine {
    // Options to run with, or a text to print (help or an error) and the exit status to end with.
    struct Result {
        std::optional<ServerOptions> Options;
        std::string Text;
        int ExitCode = 0;
    };

    static Result Parse(int argc, const char* const* argv);
};

} // namespace Zarvek::Server
