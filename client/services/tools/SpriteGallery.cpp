// Writes every procedural sprite as a PNG, composited over a dark and a light theme's
// background and tinted the way the game tints it, plus one contact sheet per background.
// A developer's tool for looking at the shading; the game and the tests never run it.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "client/services/SpriteFactory.h"
#include "client/services/SpriteSet.h"
#include "client/services/Themes.h"
#include "client/services/tools/PngWriter.h"

namespace {

using namespace Zarvek::Client::Services;
using Zarvek::Platform::Color;
using Zarvek::Platform::Color32;

const char* StyleName(PieceStyle style) {
    switch (style) {
    case PieceStyle::Neon:
        return "neon";
    case PieceStyle::Gem:
        return "gem";
    case PieceStyle::Clay:
        return "clay";
    case PieceStyle::Flat:
        return "flat";
    }
    return "style";
}

// One sprite to show and the palette colour the game would tint it with.
struct Exhibit {
    std::string Name;
    SpriteFactory::SpritePtr Sprite;
    Color Tint;
};

// A background-filled RGBA canvas in texture order (row 0 at the bottom).
struct Canvas {
    int Width;
    int Height;
    std::vector<Color32> Pixels;

    Canvas(int width, int height, Color bg)
        : Width(width), Height(height),
          Pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                 Zarvek::Platform::Texture::ToBytes(bg)) {}

    // Straight-alpha "over" of the tinted sprite with its lower-left corner at (ox, oy).
    void Draw(const Exhibit& e, int ox, int oy) {
        const auto& tex = *e.Sprite->GetTexture();
        for (int y = 0; y < tex.Height(); ++y) {
            for (int x = 0; x < tex.Width(); ++x) {
                const int cx = ox + x;
                const int cy = oy + y;
                if (cx < 0 || cy < 0 || cx >= Width || cy >= Height) {
                    continue;
                }
                const Color32 s = tex.GetPixel(x, y);
                auto& d = Pixels[static_cast<std::size_t>(cy) * static_cast<std::size_t>(Width) +
                                 static_cast<std::size_t>(cx)];
                const float a = s.a / 255.0f * e.Tint.a;
                auto mix = [a](std::uint8_t dst, std::uint8_t src, float tint) {
                    const float top = std::min(1.0f, src / 255.0f * tint);
                    return static_cast<std::uint8_t>((dst / 255.0f * (1.0f - a) + top * a) * 255.0f + 0.5f);
                };
                d = {mix(d.r, s.r, e.Tint.r), mix(d.g, s.g, e.Tint.g), mix(d.b, s.b, e.Tint.b), 255};
            }
        }
    }
};

std::vector<Exhibit> Exhibits(const SpriteSet& set, const Theme& theme, const Theme& gemTheme) {
    std::vector<Exhibit> out;
    for (const PieceStyle style : AllPieceStyles) {
        // Gem pieces are shown in a theme where X and O differ in colour.
        const Theme& t = style == PieceStyle::Gem && theme.IsDark() ? gemTheme : theme;
        out.push_back({std::string("x_") + StyleName(style), set.X.at(style), t.X});
        out.push_back({std::string("o_") + StyleName(style), set.O.at(style), t.O});
    }
    out.push_back({"disc", set.Disc, theme.Accent});
    out.push_back({"glow", set.Glow, theme.Accent});
    out.push_back({"gear", set.Gear, theme.Ink});
    out.push_back({"ring", set.Ring, theme.O});
    out.push_back({"round", set.Round, theme.Surface2});
    out.push_back({"bar", set.Bar, theme.Accent});
    out.push_back({"cell_tile", SpriteFactory::MakeCellTile(48, 18), theme.CellA});
    out.push_back({"vignette", SpriteFactory::MakeVignette(256), Color::White()});
    return out;
}

bool WriteAll(const std::filesystem::path& dir, const std::string& label,
              const std::vector<Exhibit>& exhibits, Color bg) {
    constexpr int Margin = 16;
    constexpr std::size_t PiecesPerRow = 8;
    bool ok = true;
    // The sheet wraps after the pieces so it stays viewable: pieces on top, shapes below.
    int rowWidths[2] = {Margin, Margin};
    for (std::size_t i = 0; i < exhibits.size(); ++i) {
        const auto& e = exhibits[i];
        const int size = e.Sprite->GetTexture()->Width();
        Canvas single(size + 2 * Margin, size + 2 * Margin, bg);
        single.Draw(e, Margin, Margin);
        ok &= Zarvek::Client::Services::Tools::WritePng(dir / (label + "_" + e.Name + ".png"), single.Width,
                                                        single.Height, single.Pixels);
        rowWidths[i < PiecesPerRow ? 0 : 1] += size + Margin;
    }
    Canvas sheet(std::max(rowWidths[0], rowWidths[1]), 2 * (256 + Margin) + Margin, bg);
    int x = Margin;
    int y = 256 + 2 * Margin;
    for (std::size_t i = 0; i < exhibits.size(); ++i) {
        if (i == PiecesPerRow) {
            x = Margin;
            y = Margin;
        }
        sheet.Draw(exhibits[i], x, y);
        x += exhibits[i].Sprite->GetTexture()->Width() + Margin;
    }
    ok &= Zarvek::Client::Services::Tools::WritePng(dir / (label + "_sheet.png"), sheet.Width, sheet.Height,
                                                    sheet.Pixels);
    return ok;
}

} // namespace

int main() {
    const std::filesystem::path dir = ZARVEK_GALLERY_DIR;
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
        std::fprintf(stderr, "cannot create %s: %s\n", dir.c_str(), error.message().c_str());
        return 1;
    }
    SpriteSet set;
    set.Fill();
    const auto& themes = Themes::All();
    const bool ok = WriteAll(dir, "dark", Exhibits(set, themes[0], themes[3]), themes[0].Bg) &&
                    WriteAll(dir, "light", Exhibits(set, themes[4], themes[4]), themes[4].Bg);
    std::printf("%s sprites to %s\n", ok ? "wrote" : "FAILED to write some", dir.c_str());
    return ok ? 0 : 1;
}
