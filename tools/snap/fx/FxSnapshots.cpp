// Renders the strike styles and the capture effects offscreen so their look can be
// reviewed: for a dark and a light theme, one picture per strike style (three strokes of
// different lengths and directions on a board-sized panel) and one per capture effect, a
// few frames into its flight over a struck line. The effects are combined from the
// particle primitives the way the game's effects combine them per choice; the board shake
// is left out, since a still picture cannot show it. Usage: zarvek_snap_fx OUTPUT_FOLDER.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "client/services/CaptureFx.h"
#include "client/services/CaptureFxNames.h"
#include "client/services/CaptureFxService.h"
#include "client/services/SpriteSet.h"
#include "client/services/StrikeRenderer.h"
#include "client/services/StrikeStyles.h"
#include "client/services/Theme.h"
#include "client/services/Themes.h"
#include "core/Pos.h"
#include "platform/app/Application.h"
#include "platform/random/RandomSource.h"
#include "platform/scene/Image.h"
#include "platform/scene/Label.h"
#include "platform/scene/Node.h"
#include "platform/time/RoutineHost.h"
#include "tools/snap/support/SnapshotCamera.h"

namespace {

using namespace Zarvek;
using Client::Services::CaptureFx;
using Client::Services::CaptureFxNames;
using Client::Services::CaptureFxService;
using Client::Services::SpriteSet;
using Client::Services::StrikeRenderer;
using Client::Services::StrikeStyle;
using Client::Services::StrikeStyles;
using Client::Services::Theme;
using Platform::Color;
using Platform::Node;
using Platform::Vector2;
using Tools::SnapshotCamera;

constexpr int Width = 720;
constexpr int Height = 1280;
constexpr float Cell = 74.0f;
constexpr float Gap = 6.0f;
constexpr float Content = 8.0f * Cell + 7.0f * Gap;
constexpr float Delta = 1.0f / 60.0f;
constexpr std::uint32_t Seed = 7;

// Where the game's board overlay puts the centre of a cell: row 0 on top, column 0 left.
Vector2 CellCenter(Core::Pos p) {
    const float half = Content / 2.0f;
    return {(Cell + Gap) * static_cast<float>(p.C) + Cell / 2.0f - half,
            half - Cell / 2.0f - (Cell + Gap) * static_cast<float>(p.R)};
}

std::vector<Vector2> Centers(const std::vector<Core::Pos>& cells) {
    std::vector<Vector2> out;
    for (const Core::Pos& p : cells) {
        out.push_back(CellCenter(p));
    }
    return out;
}

std::vector<Core::Pos> Line(Core::Pos from, int dr, int dc, int length) {
    std::vector<Core::Pos> out;
    for (int i = 0; i < length; ++i) {
        out.push_back(Core::Pos{from.R + dr * i, from.C + dc * i});
    }
    return out;
}

// One picture: a fresh application with the theme's background, a board-sized panel with
// an overlay centred on it, and a caption above.
class Stage {
public:
    Stage(const SpriteSet& sprites, const Theme& theme, const std::string& caption)
        : _app(Platform::AssetLocator()), _host(_app.Scheduler()) {
        _app.Resize(Width, Height);
        _app.SetClearColor(theme.Bg);
        Node& root = _app.Canvas();

        Node& panel = StrikeRenderer::NewRect("Board", root);
        panel.SetSizeDelta({Content + 36.0f, Content + 36.0f});
        auto& image = panel.AddComponent<Platform::Image>();
        image.SetSprite(sprites.Round);
        image.SetType(Platform::Image::Type::Sliced);
        image.SetColor(theme.Surface);
        _overlay = &StrikeRenderer::NewRect("Overlay", panel);
        _overlay->SetSizeDelta({Content, Content});

        Node& title = StrikeRenderer::NewRect("Caption", root);
        title.SetAnchoredPosition({0.0f, Content / 2.0f + 90.0f});
        title.SetSizeDelta({680.0f, 80.0f});
        auto& label = title.AddComponent<Platform::Label>();
        label.SetText(caption);
        label.SetFontSize(44.0f);
        label.SetBold(true);
        label.SetAlignment(Platform::Alignment::MiddleCenter);
        label.SetColor(theme.Ink);
    }

    Node& Overlay() { return *_overlay; }
    Node& Canvas() { return _app.Canvas(); }
    Platform::RoutineHost& Host() { return _host; }

    void Advance(int frames) {
        for (int i = 0; i < frames; ++i) {
            _app.Step(Delta);
        }
    }

    bool Write(SnapshotCamera& camera, const std::filesystem::path& path) {
        _app.Step(0.0f); // lay out and build the draw list without moving time on
        return camera.Write(_app.Draw(), _app.ClearColor(), Width, Height, path);
    }

private:
    Platform::Application _app;
    Platform::RoutineHost _host;
    Node* _overlay = nullptr;
};

std::string FileTag(const std::string& name) {
    std::string out;
    for (char c : name) {
        out += c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

bool SnapStrikes(SnapshotCamera& camera, const SpriteSet& sprites, const Theme& theme,
                 const std::filesystem::path& out) {
    bool ok = true;
    for (int s = 0; s < StrikeStyles::Count; ++s) {
        const auto style = static_cast<StrikeStyle>(s);
        Stage stage(sprites, theme, StrikeStyles::Name(style));
        Platform::RandomSource random(Seed);
        const StrikeRenderer strike(sprites.Bar, sprites.Disc, random);
        // A bare triple, a long diagonal, a vertical through the board and a lone-cell mark.
        strike.Render(stage.Overlay(), Centers(Line({1, 1}, 0, 1, 3)), 14.0f, theme.X, style);
        strike.Render(stage.Overlay(), Centers(Line({2, 0}, 1, 1, 6)), 14.0f, theme.O, style);
        strike.Render(stage.Overlay(), Centers(Line({0, 7}, 1, 0, 8)), 14.0f, theme.Strike, style);
        strike.Render(stage.Overlay(), Centers(Line({6, 1}, -1, 1, 4)), 14.0f, theme.X, style);
        strike.Render(stage.Overlay(), Centers({{4, 5}}), 14.0f, theme.Strike, style);
        ok &= stage.Write(camera,
                          out / ("fx_strike_" + std::to_string(s) + "_" + FileTag(theme.Name) + ".png"));
    }
    return ok;
}

// The screen flash of the full effect, as it stands `elapsed` seconds into its 0.18 s fade.
void Flash(Node& canvas, Color col, float elapsed) {
    Node& flash = canvas.CreateChild("Flash");
    flash.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    flash.SetSizeDelta({0.0f, 0.0f});
    auto& image = flash.AddComponent<Platform::Image>();
    image.SetRaycastTarget(false);
    image.SetColor(col.WithAlpha(0.16f * std::max(0.0f, 1.0f - elapsed / 0.18f)));
}

void PlayEffect(CaptureFx fx, CaptureFxService& service, Stage& stage, const std::vector<Core::Pos>& cells,
                const Theme& theme, float flashAge) {
    Node& overlay = stage.Overlay();
    const Color col = theme.Strike;
    const auto burst = [&] {
        const Vector2 mid = (CellCenter(cells.front()) + CellCenter(cells.back())) * 0.5f;
        service.Shockwave(overlay, mid, col, Cell, static_cast<int>(cells.size()));
        for (const Core::Pos& p : cells) {
            service.SparksAt(overlay, CellCenter(p), col, 5);
        }
    };
    switch (fx) {
    case CaptureFx::Sparkle:
        for (const Core::Pos& p : cells) {
            service.Sparkles(overlay, CellCenter(p), Cell, col);
        }
        break;
    case CaptureFx::Bubbles:
        for (const Core::Pos& p : cells) {
            service.Bubble(overlay, CellCenter(p), Cell, col);
        }
        break;
    case CaptureFx::SparksWave:
        burst();
        break;
    case CaptureFx::PixelDissolve:
        for (const Core::Pos& p : cells) {
            service.Pixels(overlay, CellCenter(p), theme.StoneColor(-1), 8);
        }
        break;
    case CaptureFx::FullJuice:
    default:
        Flash(stage.Canvas(), col, flashAge);
        burst();
        break;
    }
}

bool SnapCaptures(SnapshotCamera& camera, const SpriteSet& sprites, const Theme& theme,
                  const std::filesystem::path& out) {
    // Far enough into the effect that every particle kind is on its way and the twinkles'
    // start delays have mostly run out.
    constexpr int Frames = 8;
    bool ok = true;
    for (int f = 0; f < CaptureFxNames::Count; ++f) {
        const auto fx = static_cast<CaptureFx>(f);
        Stage stage(sprites, theme, CaptureFxNames::Name(fx));
        Platform::RandomSource random(Seed);
        const StrikeRenderer strike(sprites.Bar, sprites.Disc, random);
        CaptureFxService service(stage.Host(), sprites.Disc, sprites.Ring, random);
        const std::vector<Core::Pos> cells = Line({3, 1}, 0, 1, 5);
        strike.Render(stage.Overlay(), Centers(cells), 14.0f, theme.X, StrikeStyle::Dissolve);
        PlayEffect(fx, service, stage, cells, theme, Frames * Delta);
        stage.Advance(Frames);
        ok &= stage.Write(camera,
                          out / ("fx_capture_" + std::to_string(f) + "_" + FileTag(theme.Name) + ".png"));
    }
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: zarvek_snap_fx OUTPUT_FOLDER\n";
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    SnapshotCamera camera;

    SpriteSet sprites;
    sprites.Fill();

    bool ok = true;
    for (const Theme* theme :
         {&Client::Services::Themes::All().front(), &Client::Services::Themes::All().back()}) {
        ok &= SnapStrikes(camera, sprites, *theme, out);
        ok &= SnapCaptures(camera, sprites, *theme, out);
    }
    return ok ? 0 : 1;
}
