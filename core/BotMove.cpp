/*
 * Formats a bot's answer as one line of text; the map pointer is tested before use because a
 * default-built move has none.
 */
#include "core/BotMove.h"

#include <ostream>

namespace Zarvek::Core {

std::string BotMove::ToString() const {
    return "BotMove { At = " + At.ToString() + ", Choices = " + (Choices ? Choices->ToString() : "null") +
           ", ExpectedGain = " + std::to_string(ExpectedGain) + " }";
}

std::ostream& operator<<(std::ostream& out, const BotMove& m) {
    return out << m.ToString();
}

} // namespace Zarvek::Core
