// The CPU side of a game-screen frame built with the scene toolkit: about 700 quads from
// images, sliced panels and labels, one node moved per frame so layout has work, then the
// draw walk, batching and submission. Sprites and glyphs share one texture atlas, as in
// the application; the commands the same frame would need without it are reported beside.
// Registered only when the toolkit is in the build.

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/gfx/DrawList.h"
#include "platform/gfx/Sprite.h"
#include "platform/gfx/Texture.h"
#include "platform/gfx/TextureAtlas.h"
#include "platform/gl/GlRenderer.h"
#include "platform/resources/AssetLocator.h"
#include "platform/scene/DrawWalker.h"
#include "platform/scene/Image.h"
#include "platform/scene/Label.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TextBackend.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/text/TextEngine.h"

namespace Zarvek::Platform {
namespace {

// The real text engine behind the benchmark's labels, with glyphs on the shared atlas.
class BenchText : public TextBackend {
public:
    explicit BenchText(TextureAtlas& atlas)
        : _assets(std::filesystem::path("/nonexistent")), _engine(_assets, atlas) {}
    Vector2 PreferredSize(const TextSettings& s, std::string_view text, float wrapWidth) override {
        return _engine.PreferredSize(s, text, wrapWidth);
    }
    void Layout(const TextSettings& s, std::string_view text, Vector2 rectSize, float ppu,
                TextLayout& out) override {
        _engine.Layout(s, text, rectSize, ppu, out);
    }

private:
    AssetLocator _assets;
    TextEngine _engine;
};

std::shared_ptr<const Sprite> SolidSprite(SpriteBorder border = {}) {
    auto texture = std::make_shared<Texture>(64, 64);
    texture->Fill(Color32{255, 255, 255, 255});
    texture->Apply();
    return std::make_shared<const Sprite>(texture, Rect{0, 0, 64, 64}, Vector2{0.5f, 0.5f}, 100.0f, border);
}

// A game screen as the screens build it, layer by layer: board cells, marks, glows, HUD
// panels, their labels, buttons.
class GameScreenScene {
public:
    GameScreenScene()
        : _text(_atlas), _walker(_atlas), _cell(SolidSprite()), _mark(SolidSprite()), _glow(SolidSprite()),
          _panel(SolidSprite({20, 20, 20, 20})) {
        _scene.SetTextBackend(&_text);
        Node& board = Layer("Board");
        for (int i = 0; i < 64; ++i) {
            Picture(board, _cell, 76, {-280.0f + (i % 8) * 80.0f, -200.0f + (i / 8) * 80.0f});
        }
        Node& marks = Layer("Marks");
        Node& glows = Layer("Glows");
        for (int i = 0; i < 40; ++i) {
            const Vector2 at{-280.0f + (i % 8) * 80.0f, -200.0f + (i / 8) * 80.0f};
            _moving = &Picture(marks, _mark, 64, at);
            Picture(glows, _glow, 96, at);
        }
        Node& panels = Layer("Panels");
        Node& labels = Layer("Labels");
        for (int i = 0; i < 14; ++i) {
            const Vector2 at{-175.0f + (i % 2) * 350.0f, 240.0f + (i / 2) * 56.0f};
            Picture(panels, _panel, 0, at);
            Node& label = labels.CreateChild("Label");
            label.SetSizeDelta({320, 50});
            label.SetAnchoredPosition(at);
            auto& text = label.AddComponent<Label>();
            text.SetText(i % 2 == 0 ? "Ход крестиков: двенадцать очков"
                                    : "Очки <color=#FFCC00>12</color> : 9, комбо ×2");
            text.SetFontSize(28);
            text.SetAlignment(Alignment::MiddleCenter);
        }
        // Buttons: a sliced panel with a short caption each.
        for (int i = 0; i < 8; ++i) {
            const Vector2 at{-270.0f + (i % 4) * 180.0f, -520.0f + (i / 4) * 110.0f};
            Picture(panels, _panel, 0, at);
            Node& caption = labels.CreateChild("Caption");
            caption.SetSizeDelta({160, 50});
            caption.SetAnchoredPosition(at);
            auto& text = caption.AddComponent<Label>();
            text.SetText("Меню");
            text.SetFontSize(30);
            text.SetAlignment(Alignment::MiddleCenter);
        }
        for (Node* n : _panelNodes) {
            n->SetSizeDelta({330, 52});
            n->GetComponent<Image>()->SetType(Image::Type::Sliced);
        }
    }

    const DrawList& Frame(int width, int height, int frame) {
        Update(width, height, frame);
        _walker.Build(_scene, _list);
        return _list;
    }
    // The same frame with every texture drawn standalone.
    const DrawList& PlainFrame(int width, int height, int frame) {
        Update(width, height, frame);
        _plainWalker.Build(_scene, _plainList);
        return _plainList;
    }
    // Commands of the current frame with every texture drawn standalone.
    std::size_t CommandsWithoutAtlas() {
        _plainWalker.Build(_scene, _plainList);
        return _plainList.Commands().size();
    }

private:
    void Update(int width, int height, int frame) {
        _scene.SetWindowSize(width, height);
        _moving->SetAnchoredPosition({-280.0f + std::sin(static_cast<float>(frame) * 0.1f) * 10.0f, 120.0f});
        _scene.SettleLayout();
    }
    Node& Layer(const char* name) {
        Node& node = _scene.Root().CreateChild(name);
        node.SetAnchors({0, 0}, {1, 1});
        node.SetSizeDelta({0, 0});
        return node;
    }
    Node& Picture(Node& parent, const std::shared_ptr<const Sprite>& sprite, float size, Vector2 at) {
        Node& node = parent.CreateChild("Picture");
        node.SetSizeDelta({size, size});
        node.SetAnchoredPosition(at);
        node.AddComponent<Image>().SetSprite(sprite);
        if (sprite == _panel) {
            _panelNodes.push_back(&node);
        }
        return node;
    }

    TextureAtlas _atlas;
    BenchText _text;
    Scene _scene;
    DrawWalker _walker;
    DrawList _list;
    DrawWalker _plainWalker;
    DrawList _plainList;
    std::shared_ptr<const Sprite> _cell;
    std::shared_ptr<const Sprite> _mark;
    std::shared_ptr<const Sprite> _glow;
    std::shared_ptr<const Sprite> _panel;
    std::vector<Node*> _panelNodes;
    Node* _moving = nullptr;
};

void BM_SceneFrame(benchmark::State& state) {
    SdlWindowOptions options;
    options.width = 360;
    options.height = 640;
    options.vsync = false;
    SdlWindow window(options);
    GlRenderer renderer;
    renderer.SetOutput(RenderOutput::Offscreen);
    GameScreenScene screen;
    int frame = 0;
    renderer.Render(screen.Frame(720, 1280, frame++), Color{0.1f, 0.1f, 0.15f}, 720, 1280);
    glFinish();
    for (auto _ : state) {
        const DrawList& list = screen.Frame(720, 1280, frame++);
        renderer.Render(list, Color{0.1f, 0.1f, 0.15f}, 720, 1280);
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    const RenderStats& stats = renderer.LastFrameStats();
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["draw_calls_without_atlas"] = static_cast<double>(screen.CommandsWithoutAtlas());
    state.counters["quads"] = stats.quads;
}
BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMillisecond);

// Update, layout and the draw walk alone, without the GPU; with the atlas (as the
// application draws) and with every texture standalone, to show what redirecting costs.
void BM_SceneUpdateLayoutWalk(benchmark::State& state) {
    const bool withAtlas = state.range(0) != 0;
    GameScreenScene screen;
    int frame = 0;
    std::size_t quads = 0;
    std::size_t commands = 0;
    for (auto _ : state) {
        const DrawList& list =
            withAtlas ? screen.Frame(720, 1280, frame++) : screen.PlainFrame(720, 1280, frame++);
        quads = list.QuadCount();
        commands = list.Commands().size();
        benchmark::DoNotOptimize(list.Vertices().data());
    }
    state.counters["quads"] = static_cast<double>(quads);
    state.counters["commands"] = static_cast<double>(commands);
}
BENCHMARK(BM_SceneUpdateLayoutWalk)->ArgName("atlas")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace Zarvek::Platform
