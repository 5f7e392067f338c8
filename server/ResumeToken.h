#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace Zarvek::Server {

// The secret that lets a player take their seat back after a dropped connection: 128 bits
// from OpenSSL's CSPRNG, sent to the seat's owner only, as 32 lower-case hex digits. The room
// logic finds a seat by LookupKey (a SHA-256 of the token, so the search over all seats leaks
// nothing useful through its timing) and then compares the token itself in constant time.
// Never logged.
class ResumeToken {
public:
    static constexpr std::size_t Bytes = 16;

    // A fresh token; throws std::runtime_error when the CSPRNG cannot deliver.
    static ResumeToken Fresh();
    // The token written in text, or nothing when text is not exactly 32 hex digits.
    static std::optional<ResumeToken> FromHex(std::string_view text);

    std::string Hex() const;
    // Constant-time comparison of the whole token.
    bool Matches(const ResumeToken& other) const;
    // The key under which the room logic files the token's seat.
    std::string LookupKey() const;

private:
    ResumeToken() = default;

    std::array<unsigned char, Bytes> _bytes{};
};

} // namespace Zarvek::Server
