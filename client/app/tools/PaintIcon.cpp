// Paints the game's icon at build time: the X piece in the first theme's colours over a soft
// glow on a rounded dark tile, written as a PNG. Usage: zarvek_paint_icon OUTPUT.png

#include <algorithm>
#include <cstdio>
#include <memory>

#include "client/services/PieceStyle.h"
#include "client/services/SpriteFactory.h"
#include "client/services/Theme.h"
#include "client/services/Themes.h"
#include "platform/base/Color.h"
#include "platform/gfx/Sprite.h"
#include "platform/gfx/Texture.h"
#include "platform/gl/FrameImage.h"
#include "platform/gl/PngWriter.h"

namespace {

using Zarvek::Client::Services::PieceStyle;
using Zarvek::Client::Services::SpriteFactory;
using Zarvek::Platform::Color;
using Zarvek::Platform::Color32;
using Zarvek::Platform::FrameImage;
using Zarvek::Platform::Texture;

constexpr int IconSize = 256;
constexpr int TileRadius = 56;
constexpr int PieceSize = 184;
constexpr int GlowSize = 240;
constexpr float GlowAlpha = 0.45f;

// The straight-alpha "over" of a source pixel tinted by `tint` onto the image at (x, y).
void Over(FrameImage& image, int x, int y, Color32 source, Color tint) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) {
        return;
    }
    const float sa = source.a / 255.0f * tint.a;
    if (sa <= 0.0f) {
        return;
    }
    Color32& dst = image.pixels[static_cast<std::size_t>(y * image.width + x)];
    const float da = dst.a / 255.0f;
    const float outA = sa + da * (1.0f - sa);
    const auto mix = [&](std::uint8_t s, float t, std::uint8_t d) {
        const float src = s / 255.0f * t;
        const float value = (src * sa + d / 255.0f * da * (1.0f - sa)) / outA;
        return static_cast<std::uint8_t>(std::clamp(value * 255.0f + 0.5f, 0.0f, 255.0f));
    };
    dst = {mix(source.r, tint.r, dst.r), mix(source.g, tint.g, dst.g), mix(source.b, tint.b, dst.b),
           static_cast<std::uint8_t>(std::clamp(outA * 255.0f + 0.5f, 0.0f, 255.0f))};
}

// Draws a sprite's whole texture centred on the image in `tint`.
void Stamp(FrameImage& image, const std::shared_ptr<const Zarvek::Platform::Sprite>& sprite, Color tint) {
    const Texture& texture = *sprite->GetTexture();
    const int x0 = (image.width - texture.Width()) / 2;
    const int y0 = (image.height - texture.Height()) / 2;
    for (int y = 0; y < texture.Height(); ++y) {
        for (int x = 0; x < texture.Width(); ++x) {
            Over(image, x0 + x, y0 + y, texture.GetPixel(x, y), tint);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    const auto& theme = Zarvek::Client::Services::Themes::All().front();
    FrameImage image;
    image.width = IconSize;
    image.height = IconSize;
    image.pixels.assign(static_cast<std::size_t>(IconSize * IconSize), Color32{});

    Stamp(image, SpriteFactory::MakeRoundedRect(IconSize, TileRadius), theme.Bg);
    Stamp(image, SpriteFactory::MakeGlow(GlowSize), theme.X.WithAlpha(GlowAlpha));
    Stamp(image, SpriteFactory::MakeX(PieceSize, PieceStyle::Neon), theme.X);

    if (!Zarvek::Platform::PngWriter::Write(image, argv[1])) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
