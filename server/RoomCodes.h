#pragma once

#include <cstddef>
#include <random>
#include <string>
#include <string_view>

namespace Zarvek::Server {

// The room codes players pass to each other: four upper-case Latin letters without I and O,
// which read like 1 and 0. Players type them on phones, often with a Russian keyboard layout,
// so a typed code is normalised before lookup: surrounding blanks removed, lower case raised,
// and Cyrillic letters that look exactly like Latin ones (А, В, Е, К, М, Н, Р, С, Т, У, Х)
// replaced by those. The room manager draws fresh codes here and normalises every join.
class RoomCodes {
public:
    static constexpr std::string_view Alphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ";
    static constexpr std::size_t Length = 4;
    // How many different codes exist: 24^4.
    static constexpr std::size_t Count = 331776;

    // The code with the given number, 0 <= index < Count; lets callers walk every code.
    static std::string FromIndex(std::size_t index);
    static std::string Random(std::mt19937_64& random);
    static std::string Normalize(std::string_view typed);
};

} // namespace Zarvek::Server
