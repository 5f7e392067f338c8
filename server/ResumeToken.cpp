/*
 * Turns random bytes into the two forms a seat's secret takes: hex text for its owner and a raw
 * digest as table key. FromHex is the way back and refuses the whole text on one bad digit.
 */
#include "server/ResumeToken.h"

#include <stdexcept>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace Zarvek::Server {

namespace {

constexpr std::string_view HexDigits = "0123456789abcdef";

int HexValue(char ch) {
    if (ch >= '0' && ch <= '9') {
        return ch - '0';
    }
    if (ch >= 'a' && ch <= 'f') {
        return ch - 'a' + 10;
    }
    if (ch >= 'A' && ch <= 'F') {
        return ch - 'A' + 10;
    }
    return -1;
}

} // namespace

ResumeToken ResumeToken::Fresh() {
    ResumeToken token;
    // RAND_bytes returns 1 on success; anything else throws, so a token still holding its initial
    // zero bytes is not returned.
    if (RAND_bytes(token._bytes.data(), static_cast<int>(token._bytes.size())) != 1) {
        throw std::runtime_error("the random generator failed");
    }
    return token;
}

std::optional<ResumeToken> ResumeToken::FromHex(std::string_view text) {
    if (text.size() != Bytes * 2) {
        return std::nullopt;
    }
    ResumeToken token;
    for (std::size_t i = 0; i < Bytes; ++i) {
        const int high = HexValue(text[2 * i]);
        const int low = HexValue(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // The first digit is the high half: "a7" gives 10 * 16 + 7 = 167.
        token._bytes[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return token;
}

std::string ResumeToken::Hex() const {
    std::string text;
    text.reserve(Bytes * 2);
    for (const unsigned char byte : _bytes) {
        text += HexDigits[byte >> 4];
        text += HexDigits[byte & 15];
    }
    return text;
}

bool ResumeToken::Matches(const ResumeToken& other) const {
    return CRYPTO_memcmp(_bytes.data(), other._bytes.data(), Bytes) == 0;
}

std::string ResumeToken::LookupKey() const {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(_bytes.data(), _bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 failed");
    }
    // The length is passed because the raw digest may contain zero bytes, which would end a C
    // string early.
    return std::string(reinterpret_cast<const char*>(digest), length);
}

} // namespace Zarvek::Server
