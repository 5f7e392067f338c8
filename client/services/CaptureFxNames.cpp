/*
 * Turns a capture effect into its label through a switch without a default, so compilers can warn
 * when an enumerator lacks one; a stray 7 reads "7".
 */
#include "client/services/CaptureFxNames.h"

namespace Zarvek::Client::Services {

std::string CaptureFxNames::Name(CaptureFx fx) {
    switch (fx) {
    case CaptureFx::FullJuice:
        return "Полный сок";
    case CaptureFx::Sparkle:
        return "Мерцание";
    case CaptureFx::Bubbles:
        return "Пузыри";
    case CaptureFx::SparksWave:
        return "Искры + волна";
    case CaptureFx::PixelDissolve:
        return "Пиксель-распад";
    }
    return std::to_string(static_cast<int>(fx));
}

} // namespace Zarvek::Client::Services
