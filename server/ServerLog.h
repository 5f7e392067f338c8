#pragma once

#include <cstdio>
#include <mutex>
#include <string_view>

namespace Zarvek::Server {

// The server's log: one line per room event (and per unexpected network error), written
// whole to stderr so lines from different threads never interleave. Nothing a player sent is
// ever written here. Owned by main and passed to the parts that log.
class ServerLog {
public:
    explicit ServerLog(std::FILE* out = stderr) : _out(out) {}

    void Line(std::string_view text);

private:
    std::mutex _mutex;
    std::FILE* _out;
};

} // namespace Zarvek::Server
