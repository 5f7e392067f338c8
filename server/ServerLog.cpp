/*
 * Stamps each text with the UTC time in whole seconds and writes it to the log stream as one line.
 */
#include "server/ServerLog.h"

#include <chrono>
#include <ctime>
#include <string>

namespace Zarvek::Server {

void ServerLog::Line(std::string_view text) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    const std::size_t stampLength = std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ ", &utc);
    std::string line(stamp, stampLength);
    line.append(text);
    line += '\n';
    // Stamps are taken before the lock, so racing lines may land out of order.
    std::lock_guard lock(_mutex);
    std::fwrite(line.data(), 1, line.size(), _out);
    std::fflush(_out);
}

} // namespace Zarvek::Server
