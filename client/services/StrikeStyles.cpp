/*
 * Turns a strike style into its Russian label; the switch has no default, so unlisted values drop
 * through to the numeric text.
 */
#include "client/services/StrikeStyles.h"

namespace Zarvek::Client::Services {

std::string StrikeStyles::Name(StrikeStyle style) {
    switch (style) {
    case StrikeStyle::Dissolve:
        return "Растворение";
    case StrikeStyle::Spray:
        return "Брызги";
    case StrikeStyle::NeonGlow:
        return "Неон";
    }
    return std::to_string(static_cast<int>(style));
}

} // namespace Zarvek::Client::Services
