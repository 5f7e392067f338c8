/*
 * Builds inputs shared by the board tests: a capture result from a plain list of cells, and a full
 * set of blank sprites that can be told apart by size.
 */
#include "BoardSceneFixture.h"

#include <array>
#include <optional>
#include <span>

#include "core/Side.h"

namespace Zarvek::Client::UI::Testing {

Core::CaptureResolution BoardSceneFixture::Line(Core::Axis axis, std::vector<Core::Pos> cells) {
    // `at` throws when fewer than three cells are given, so `subspan(3)` below is never reached
    // with a list too short for it.
    const std::array<Core::Pos, 3> core{cells.at(0), cells.at(1), cells.at(2)};
    const std::span<const Core::Pos> extension = std::span<const Core::Pos>(cells).subspan(3);
    // A direction is set only when there are cells past the core: three cells give none, four or
    // more give `Side::Pos`.
    const std::optional<Core::Side> direction =
        extension.empty() ? std::nullopt : std::optional<Core::Side>(Core::Side::Pos);
    return Core::CaptureResolution(axis, core, direction, extension);
}

BoardSceneFixture::SpritePtr BoardSceneFixture::MakeSprite(int side, float border) {
    auto texture = std::make_shared<Platform::Texture>(side, side);
    texture->Apply();
    const float s = static_cast<float>(side);
    return std::make_shared<const Platform::Sprite>(texture, Platform::Rect{0.0f, 0.0f, s, s},
                                                    Platform::Vector2{0.5f, 0.5f}, 100.0f,
                                                    Platform::SpriteBorder{border, border, border, border});
}

// Small blank sprites of distinct sizes: enough to tell which one a node shows, without
// painting the real set for every test.
Services::SpriteSet BoardSceneFixture::StandInSprites() {
    Services::SpriteSet set;
    for (const Services::PieceStyle style : Services::AllPieceStyles) {
        // The two ranges lie ten apart, so a style's X and O sprites never have the same size.
        set.X[style] = MakeSprite(20 + static_cast<int>(style));
        set.O[style] = MakeSprite(30 + static_cast<int>(style));
    }
    set.Disc = MakeSprite(16);
    set.Glow = MakeSprite(24);
    set.Gear = MakeSprite(12);
    set.Ring = MakeSprite(32);
    // Borders of 18 on a side of 48 leave 12 units in the middle; the bar's 4 on 16 leave 8.
    set.Round = MakeSprite(48, 18.0f);
    set.Bar = MakeSprite(16, 4.0f);
    return set;
}

} // namespace Zarvek::Client::UI::Testing
