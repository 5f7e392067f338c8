/*
 * Keeps running counts of server events and renders them, with figures handed in by the caller, as
 * Prometheus text. Refusals are kept in a map by reason and the move samples in a queue, both
 * under _mutex; the other counters are atomics read with relaxed ordering. Sample has to be called
 * regularly, since the move rate is computed from the stored samples alone. Render joins the
 * counters, that rate and the caller's Snapshot into one string, writing each metric's header
 * before its values.
 */
#include "server/Metrics.h"

#include <cstdio>

namespace Zarvek::Server {

namespace {

void Header(std::string& out, std::string_view name, std::string_view type, std::string_view help) {
    out.append("# HELP ").append(name).append(" ").append(help).append("\n");
    out.append("# TYPE ").append(name).append(" ").append(type).append("\n");
}

// Writes one sample line; labels come without their braces, and an empty set leaves the braces
// out. Seventeen significant digits let a double be read back exactly, so 0.1 appears as
// 0.10000000000000001, while whole counts stay exact up to 2^53. The longest such number takes 24
// characters, which fits the buffer.
void Value(std::string& out, std::string_view name, std::string_view labels, double value) {
    char number[32];
    std::snprintf(number, sizeof number, "%.17g", value);
    out.append(name);
    if (!labels.empty()) {
        out.append("{").append(labels).append("}");
    }
    out.append(" ").append(number).append("\n");
}

// The value is inserted as it is, without escaping, so it must not contain a quote, a backslash or
// a line break.
std::string Label(std::string_view key, std::string_view value) {
    return std::string(key) + "=\"" + std::string(value) + "\"";
}

} // namespace

void Metrics::CountRefusal(std::string_view reason) {
    std::lock_guard lock(_mutex);
    const auto it = _refusals.find(reason);
    // The reason is copied into a string of its own only when first seen; later refusals just
    // raise the count.
    if (it == _refusals.end()) {
        _refusals.emplace(std::string(reason), 1);
    } else {
        ++it->second;
    }
}

void Metrics::Sample(std::chrono::steady_clock::time_point now) {
    std::lock_guard lock(_mutex);
    _samples.emplace_back(now, _moves.load(Relaxed));
    // The newest two samples stay even when they are older than the window, because a rate needs
    // two points. With a ten-second window and samples at 0, 5 and 12 seconds, the one at 0 is
    // dropped and the rate covers 5 to 12.
    while (_samples.size() > 2 && now - _samples.front().first > RateWindow) {
        _samples.pop_front();
    }
}

// The rate is as of the last Sample, not the time of this call: 100 moves at 0 seconds and 150 at
// 10 give 5. Fewer than two samples, or two taken at the same instant, give 0 instead of a
// division by zero.
double Metrics::MovesPerSecond() const {
    std::lock_guard lock(_mutex);
    if (_samples.size() < 2) {
        return 0.0;
    }
    const double seconds =
        std::chrono::duration<double>(_samples.back().first - _samples.front().first).count();
    const auto moves = static_cast<double>(_samples.back().second - _samples.front().second);
    return seconds > 0 ? moves / seconds : 0.0;
}

// Render casts indexes from 0 to DropKinds - 1 to this enum, so its values must be contiguous from
// 0. A value without a case here would be reported as "other", and two of them would produce
// duplicate series.
std::string_view Metrics::Name(Drop reason) {
    switch (reason) {
    case Drop::Flood:
        return "flood";
    case Drop::FellBehind:
        return "fell_behind";
    case Drop::TooLarge:
        return "too_large";
    case Drop::Idle:
        return "idle";
    case Drop::RoomLogic:
        return "room_logic";
    case Drop::ConnectionCap:
        return "connection_cap";
    }
    return "other";
}

std::string_view Metrics::Name(Handshake stage) {
    switch (stage) {
    case Handshake::ProxyHeader:
        return "proxy_header";
    case Handshake::Tls:
        return "tls";
    case Handshake::Upgrade:
        return "upgrade";
    case Handshake::WrongPath:
        return "wrong_path";
    case Handshake::WebSocket:
        return "websocket";
    }
    return "other";
}

std::string_view Metrics::Name(Lookup result) {
    switch (result) {
    case Lookup::Here:
        return "here";
    case Lookup::Elsewhere:
        return "elsewhere";
    case Lookup::Nowhere:
        return "nowhere";
    case Lookup::Unavailable:
        return "unavailable";
    }
    return "other";
}

std::string Metrics::Render(const Snapshot& s) const {
    std::string out;
    out.reserve(2048);
    Header(out, "zarvek_connections", "gauge", "Open connections, handshakes included.");
    Value(out, "zarvek_connections", {}, static_cast<double>(s.Connections));
    Header(out, "zarvek_rooms", "gauge", "Rooms on this node: waiting for a guest, or running a game.");
    Value(out, "zarvek_rooms", Label("state", "waiting"), static_cast<double>(s.RoomsWaiting));
    Value(out, "zarvek_rooms", Label("state", "running"), static_cast<double>(s.RoomsRunning));
    Header(out, "zarvek_moves_total", "counter", "Moves applied.");
    Value(out, "zarvek_moves_total", {}, static_cast<double>(_moves.load(Relaxed)));
    Header(out, "zarvek_moves_per_second", "gauge", "Moves applied per second over the last ten seconds.");
    // MovesPerSecond locks _mutex itself, so it is called while Render does not hold it.
    Value(out, "zarvek_moves_per_second", {}, MovesPerSecond());
    Header(out, "zarvek_refused_messages_total", "counter",
           "Messages answered with an error instead of acted on.");
    {
        std::lock_guard lock(_mutex);
        // Only reasons that have occurred get a line; before the first refusal the metric has just
        // its header.
        for (const auto& [reason, count] : _refusals) {
            Value(out, "zarvek_refused_messages_total", Label("reason", reason), static_cast<double>(count));
        }
    }
    Header(out, "zarvek_drops_total", "counter", "Connections the server closed itself.");
    // Every kind is written even at zero, so its series exists before the first event. The
    // counters are loaded one by one while others may be counting, so the output is not a snapshot
    // of a single instant.
    for (std::size_t i = 0; i < DropKinds; ++i) {
        Value(out, "zarvek_drops_total", Label("reason", Name(static_cast<Drop>(i))),
              static_cast<double>(_drops[i].load(Relaxed)));
    }
    Header(out, "zarvek_handshake_failures_total", "counter",
           "Connections that failed before they could play.");
    for (std::size_t i = 0; i < HandshakeKinds; ++i) {
        Value(out, "zarvek_handshake_failures_total", Label("stage", Name(static_cast<Handshake>(i))),
              static_cast<double>(_handshakes[i].load(Relaxed)));
    }
    Header(out, "zarvek_redis_configured", "gauge", "1 when this node is part of a cluster (--redis).");
    // Tells a node that runs without Redis from one that has lost its link: both report 0 as
    // connected, but only the second reports 1 here.
    Value(out, "zarvek_redis_configured", {}, s.RedisConfigured ? 1 : 0);
    Header(out, "zarvek_redis_connected", "gauge", "1 while the link to Redis is up.");
    Value(out, "zarvek_redis_connected", {}, s.RedisConnected ? 1 : 0);
    Header(out, "zarvek_redis_up", "gauge",
           "1 while this node's links to Redis are up (as zarvek_redis_connected).");
    Value(out, "zarvek_redis_up", {}, s.RedisConnected ? 1 : 0);
    Header(out, "zarvek_redis_reconnects_total", "counter", "Connections to Redis made after the first.");
    Value(out, "zarvek_redis_reconnects_total", {}, static_cast<double>(s.RedisReconnects));
    Header(
        out, "zarvek_relayed_connections", "gauge",
        "Players relayed between nodes: out, from here to their room's node; in, from another node to here.");
    Value(out, "zarvek_relayed_connections", Label("direction", "out"), static_cast<double>(s.RelayedOut));
    Value(out, "zarvek_relayed_connections", Label("direction", "in"), static_cast<double>(s.RelayedIn));
    Header(out, "zarvek_cluster_lookups_total", "counter",
           "Joins and resumes looked up in the cluster's directory, by where the room was.");
    for (std::size_t i = 0; i < LookupKinds; ++i) {
        Value(out, "zarvek_cluster_lookups_total", Label("result", Name(static_cast<Lookup>(i))),
              static_cast<double>(_lookups[i].load(Relaxed)));
    }
    Header(out, "zarvek_relay_rejected_total", "counter",
           "Relay envelopes from Redis that were refused as malformed.");
    Value(out, "zarvek_relay_rejected_total", {}, static_cast<double>(_relayRejected.load(Relaxed)));
    return out;
}

} // namespace Zarvek::Server
