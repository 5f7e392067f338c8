#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace Zarvek::Testing {

// A plain HTTP GET on loopback for the server's metrics endpoint, bounded by a timeout, and
// the Prometheus text it answers read into samples by name and labels.
struct MetricsScrape {
    struct Answer {
        unsigned Status = 0;
        std::string ContentType;
        std::string Body;
    };

    // Nothing when the endpoint does not answer within a few seconds.
    static std::optional<Answer> Get(std::uint16_t port, const std::string& target = "/metrics");
    // Every sample line of a text exposition: "name{labels}" (or "name") to its value. Comment
    // lines are skipped; a line that is not of the format makes the whole result empty.
    static std::map<std::string, double> Samples(const std::string& body);
};

} // namespace Zarvek::Testing
