#pragma once

#include <string>

#include "client/services/CaptureFx.h"

namespace Zarvek::Client::Services {

// How many capture effects there are and what the player reads for each. The settings
// screen uses Count to wrap and clamp its choice and shows Name under the effect preview.
class CaptureFxNames {
public:
    static constexpr int Count = 5;

    // The Russian display name; a value outside the enumeration shows as its number, so a
    // stray value is visible rather than silently renamed.
    static std::string Name(CaptureFx fx);
};

} // namespace Zarvek::Client::Services
