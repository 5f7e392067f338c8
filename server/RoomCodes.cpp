/*
 * Converts between a code's number, its text and what a player typed. FromIndex writes the number
 * in base 24 with the alphabet as digits, and Random feeds it an evenly drawn number. Normalize
 * does not judge its input: characters it cannot map pass through, and a wrong code fails at the
 * later lookup.
 */
#include "server/RoomCodes.h"

#include <array>
#include <utility>

namespace Zarvek::Server {

namespace {

// Cyrillic capitals (U+0410..U+042F) and small letters (U+0430..U+044F) that share their
// shape with a Latin capital, paired with that capital.
constexpr std::array<std::pair<char32_t, char>, 12> LookAlikes{{
    {U'А', 'A'},
    {U'В', 'B'},
    {U'Е', 'E'},
    {U'К', 'K'},
    {U'М', 'M'},
    {U'Н', 'H'},
    {U'О', 'O'},
    {U'Р', 'P'},
    {U'С', 'C'},
    {U'Т', 'T'},
    {U'У', 'Y'},
    {U'Х', 'X'},
}};

char LatinLookAlike(char32_t cyrillic) {
    // Small letters lie 32 above their capitals, so U+0430 becomes U+0410 and the table needs
    // capitals only.
    const char32_t capital = (cyrillic >= U'а' && cyrillic <= U'я') ? cyrillic - (U'а' - U'А') : cyrillic;
    for (const auto& [from, to] : LookAlikes) {
        if (from == capital) {
            return to;
        }
    }
    // Zero means no look-alike and reads as false in Normalize.
    return 0;
}

bool IsBlank(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
}

} // namespace

static_assert(RoomCodes::Alphabet.size() == 24);
static_assert(RoomCodes::Count == 24 * 24 * 24 * 24);

std::string RoomCodes::FromIndex(std::size_t index) {
    std::string code(Length, ' ');
    for (std::size_t i = Length; i-- > 0;) {
        // Filled from the right: index 25 leaves 1, a B, then 25 / 24 = 1 gives another B, then
        // two A's: "AABB".
        code[i] = Alphabet[index % Alphabet.size()];
        index /= Alphabet.size();
    }
    return code;
}

std::string RoomCodes::Random(std::mt19937_64& random) {
    std::uniform_int_distribution<std::size_t> pick(0, Count - 1);
    return FromIndex(pick(random));
}

std::string RoomCodes::Normalize(std::string_view typed) {
    while (!typed.empty() && IsBlank(typed.front())) {
        typed.remove_prefix(1);
    }
    while (!typed.empty() && IsBlank(typed.back())) {
        typed.remove_suffix(1);
    }
    std::string out;
    out.reserve(typed.size());
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const auto byte = static_cast<unsigned char>(typed[i]);
        if (byte >= 'a' && byte <= 'z') {
            out += static_cast<char>(byte - 'a' + 'A');
            continue;
        }
        // Cyrillic letters are two bytes in UTF-8, led by 0xD0 or 0xD1.
        if ((byte == 0xD0 || byte == 0xD1) && i + 1 < typed.size()) {
            const auto next = static_cast<unsigned char>(typed[i + 1]);
            if ((next & 0xC0) == 0x80) {
                // The bytes D0 90 give (0x10 << 6) | 0x10 = 0x410, the Cyrillic capital A.
                const char32_t cp = (static_cast<char32_t>(byte & 0x1F) << 6) | (next & 0x3F);
                if (const char latin = LatinLookAlike(cp)) {
                    out += latin;
                    // Skips the second byte of the letter; the loop's own step skips the first.
                    ++i;
                    continue;
                }
            }
        }
        // A Cyrillic letter without a look-alike is copied unchanged, one byte per pass.
        out += static_cast<char>(byte);
    }
    return out;
}

} // namespace Zarvek::Server
