/*
 * Derives brightness and piece colours from a palette's stored fields, changing none of them.
 */
#include "client/services/Theme.h"

#include <algorithm>

namespace Zarvek::Client::Services {

float Theme::Luminance() const {
    return 0.299f * Bg.r + 0.587f * Bg.g + 0.114f * Bg.b;
}

float Theme::DarkFactor() const {
    // A luminance of 0.2 gives 0.4; from 0.5 upwards the result stays at 1.
    return std::clamp(2.0f * Luminance(), 0.0f, 1.0f);
}

Theme::Color Theme::PieceColor(Core::Player player) const {
    return player == Core::Player::X ? X : O;
}

Theme::Color Theme::StoneColor(int cellValue) const {
    return cellValue == 1 || cellValue == -1 ? X : O;
}

Theme::Color Theme::Dead(Color c) const {
    return Color::LerpUnclamped(c, Surface, 0.6f);
}

} // namespace Zarvek::Client::Services
