/*
 * Converts relay envelopes to JSON with one-letter member names and back. Kind decides which
 * members are present: Encode writes just those, and Decode demands the same ones with the right
 * type and within their limits. The two have to change together, or nodes reject each other's
 * messages. Encode does not check limits; that is left to the receiving side.
 */
#include "server/cluster/RelayEnvelope.h"

#include <array>
#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

namespace Zarvek::Server {

namespace {

using nlohmann::json;

// These names are what travels between nodes, and both directions use this table. A kind without a
// row would be encoded with an empty name, which Decode rejects.
constexpr std::array<std::pair<std::string_view, RelayEnvelope::Kind>, 7> Kinds{{
    {"open", RelayEnvelope::Kind::Open},
    {"text", RelayEnvelope::Kind::Text},
    {"close", RelayEnvelope::Kind::Close},
    {"send", RelayEnvelope::Kind::Send},
    {"drop", RelayEnvelope::Kind::Drop},
    {"release", RelayEnvelope::Kind::Release},
    {"bounce", RelayEnvelope::Kind::Bounce},
}};

std::string_view NameOf(RelayEnvelope::Kind kind) {
    for (const auto& [name, k] : Kinds) {
        if (k == kind) {
            return name;
        }
    }
    return {};
}

// Shared by Encode and Decode, so both agree on which kinds have a text.
bool CarriesText(RelayEnvelope::Kind kind) {
    using Kind = RelayEnvelope::Kind;
    return kind == Kind::Open || kind == Kind::Text || kind == Kind::Send || kind == Kind::Bounce;
}

// A member that must be there with the given type, or nothing.
const json* Member(const json& object, const char* key, json::value_t type) {
    const auto it = object.find(key);
    if (it == object.end()) {
        return nullptr;
    }
    // Non-negative integers parse as unsigned; both are accepted where a signed one is asked.
    const bool matches = it->type() == type || (type == json::value_t::number_integer &&
                                                it->type() == json::value_t::number_unsigned);
    return matches ? &*it : nullptr;
}

} // namespace

// The name becomes part of a Redis key and channel, and ClusterNode also checks directory entries
// with this. Explicit ranges keep the answer independent of the locale. A name of 64 characters
// passes; an empty one or one of 65 does not.
bool RelayEnvelope::IsNodeName(std::string_view name) {
    if (name.empty() || name.size() > MaxNodeName) {
        return false;
    }
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '_' || c == '-';
        if (!ok) {
            return false;
        }
    }
    return true;
}

std::string RelayEnvelope::Encode() const {
    json out = json::object();
    out["k"] = NameOf(Type);
    out["n"] = From;
    out["c"] = Connection;
    // Kinds without a sequence number leave it out, so the receiver sees the default 0.
    if (Type == Kind::Text || Type == Kind::Release || Type == Kind::Bounce) {
        out["s"] = Seq;
    }
    if (Type == Kind::Open) {
        out["a"] = Address;
        out["v"] = Hello;
    }
    if (CarriesText(Type)) {
        out["x"] = Text;
    }
    // A player's text is relayed as it came; bytes that are not UTF-8 cannot be in a text
    // message the WebSocket layer accepted, but must not stop the relay either.
    return out.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<RelayEnvelope> RelayEnvelope::Decode(std::string_view payload) {
    // Checked before parsing, so an oversized payload costs no parse. The limit is about twice
    // MaxText because quotes and backslashes double in length when escaped.
    if (payload.size() > MaxPayload) {
        return std::nullopt;
    }
    // With exceptions off, bad JSON gives a discarded value, which is not an object and so fails
    // the next test.
    const json in = json::parse(payload, nullptr, false);
    if (!in.is_object()) {
        return std::nullopt;
    }
    RelayEnvelope envelope;
    const json* kind = Member(in, "k", json::value_t::string);
    if (kind == nullptr) {
        return std::nullopt;
    }
    bool known = false;
    for (const auto& [name, k] : Kinds) {
        if (kind->get_ref<const std::string&>() == name) {
            envelope.Type = k;
            known = true;
        }
    }
    const json* from = Member(in, "n", json::value_t::string);
    // Asking for unsigned turns away -1 and 1.0. Zero is refused below, since it is the value of
    // an envelope whose connection was never set.
    const json* connection = Member(in, "c", json::value_t::number_unsigned);
    if (!known || from == nullptr || !IsNodeName(from->get_ref<const std::string&>()) ||
        connection == nullptr || connection->get<std::uint64_t>() == 0) {
        return std::nullopt;
    }
    envelope.From = from->get<std::string>();
    envelope.Connection = connection->get<std::uint64_t>();
    if (envelope.Type == Kind::Text || envelope.Type == Kind::Release || envelope.Type == Kind::Bounce) {
        const json* seq = Member(in, "s", json::value_t::number_unsigned);
        if (seq == nullptr) {
            return std::nullopt;
        }
        envelope.Seq = seq->get<std::uint64_t>();
    }
    if (envelope.Type == Kind::Open) {
        const json* address = Member(in, "a", json::value_t::string);
        const json* hello = Member(in, "v", json::value_t::number_integer);
        if (address == nullptr || address->get_ref<const std::string&>().size() > MaxAddress ||
            hello == nullptr) {
            return std::nullopt;
        }
        const auto version = hello->get<std::int64_t>();
        // Tested on the unsigned value because one beyond the int64 range changes in the
        // conversion: 18446744073709551615 becomes -1. The largest version accepted is 2147483647.
        if (hello->is_number_unsigned() &&
            hello->get<std::uint64_t>() > std::numeric_limits<std::int32_t>::max()) {
            return std::nullopt;
        }
        // A negative version parses as signed, skips the test above and is caught here.
        if (version < 0 || version > std::numeric_limits<std::int32_t>::max()) {
            return std::nullopt;
        }
        envelope.Address = address->get<std::string>();
        envelope.Hello = static_cast<std::int32_t>(version);
    }
    if (CarriesText(envelope.Type)) {
        const json* text = Member(in, "x", json::value_t::string);
        // The size is that of the unescaped text in bytes, so escaping does not count against the
        // limit.
        if (text == nullptr || text->get_ref<const std::string&>().size() > MaxText) {
            return std::nullopt;
        }
        envelope.Text = text->get<std::string>();
    }
    // Members the kind does not use are ignored, and their fields keep their defaults: a close
    // with an "x" still has an empty Text.
    return envelope;
}

} // namespace Zarvek::Server
