#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Zarvek::Server {

// One message between two nodes of a cluster about one relayed connection, published as JSON
// on the receiving node's channel. The guest's node (where the player's socket is) sends Open,
// Text and Close; the home node (where the room is) answers with Send, Drop, Release and
// Bounce. Connection is always a number of the guest's node: the home node files what it
// receives under (From, Connection), so an envelope can only ever speak for connections of the
// node it names, and the guest's node checks that an answer comes from the node it relays to.
// Envelopes come from outside the process: Decode checks every field and size, and rejects
// anything else.
struct RelayEnvelope {
    enum class Kind {
        Open,    // a connection starts relaying: Address, Hello, then Text as its first message
        Text,    // the next message of the connection, numbered by Seq
        Close,   // the connection is gone
        Send,    // a text for the player
        Drop,    // close the player's connection once its texts are out
        Release, // the player is in no room there any more; Seq is the last message handled
        Bounce,  // a message (Seq, Text) that arrived after the release, handed back
    };

    // Node names: letters, digits, '.', '_' and '-', as the command line allows.
    static constexpr std::size_t MaxNodeName = 64;
    static constexpr std::size_t MaxAddress = 64;
    // Above the largest message a player may send (the command line caps it at 1 MiB).
    static constexpr std::size_t MaxText = (1u << 20) + 1024;
    static constexpr std::size_t MaxPayload = MaxText * 2 + 512;

    Kind Type = Kind::Text;
    std::string From;
    std::uint64_t Connection = 0;
    std::uint64_t Seq = 0;
    std::string Address;
    // The protocol version of the player's hello (Open; 0: none was sent).
    std::int32_t Hello = 0;
    std::string Text;

    std::string Encode() const;
    // Nothing for a payload that is not a well-formed envelope.
    static std::optional<RelayEnvelope> Decode(std::string_view payload);
    static bool IsNodeName(std::string_view name);
};

} // namespace Zarvek::Server
