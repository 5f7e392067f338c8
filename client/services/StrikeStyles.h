#pragma once

#include <string>

#include "client/services/StrikeStyle.h"

namespace Zarvek::Client::Services {

// How many strike styles there are and what the player reads for each. The settings screen
// uses Count to wrap and clamp its choice and shows Name under the sample stroke.
class StrikeStyles {
public:
    static constexpr int Count = 3;

    // The Russian display name; a value outside the enumeration shows as its number, so a
    // stray value is visible rather than silently renamed.
    static std::string Name(StrikeStyle style);
};

} // namespace Zarvek::Client::Services
