#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/gfx/DrawList.h"
#include "platform/gfx/Sprite.h"
#include "platform/gfx/Texture.h"
#include "platform/gl/PngWriter.h"
#include "platform/resources/AssetLocator.h"
#include "platform/scene/Clip.h"
#include "platform/scene/DrawWalker.h"
#include "platform/scene/GroupFader.h"
#include "platform/scene/Image.h"
#include "platform/scene/Label.h"
#include "platform/scene/Node.h"
#include "platform/scene/Outline.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Shadow.h"
#include "platform/scene/TextBackend.h"
#include "platform/text/TextEngine.h"
#include "tests/platform/gl/OffscreenGl.h"

namespace Zarvek::Platform::Testing {
namespace {

constexpr Color Backdrop{0.08f, 0.09f, 0.14f};
constexpr Color PanelTint{0.2f, 0.3f, 0.5f};
constexpr Color Orange{1.0f, 0.55f, 0.1f};
constexpr Color Red{0.9f, 0.1f, 0.1f};
constexpr Color Green{0.2f, 0.8f, 0.3f};
constexpr Color Yellow{1.0f, 0.9f, 0.2f};

// Hands the labels the real text engine (system sans-serif with Cyrillic).
class EngineText : public TextBackend {
public:
    EngineText() : _engine(AssetLocator(std::filesystem::path("/nonexistent"))) {}
    Vector2 PreferredSize(const TextSettings& settings, std::string_view text, float wrapWidth) override {
        return _engine.PreferredSize(settings, text, wrapWidth);
    }
    void Layout(const TextSettings& settings, std::string_view text, Vector2 rectSize, float pixelsPerUnit,
                TextLayout& out) override {
        _engine.Layout(settings, text, rectSize, pixelsPerUnit, out);
    }

private:
    TextEngine _engine;
};

// A white rounded rectangle (radius 16 texels, transparent corners) for sliced panels.
std::shared_ptr<const Sprite> RoundedPanelSprite() {
    auto texture = std::make_shared<Texture>(64, 64);
    constexpr float Radius = 16.0f;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const float cx = std::clamp(static_cast<float>(x) + 0.5f, Radius, 64.0f - Radius);
            const float cy = std::clamp(static_cast<float>(y) + 0.5f, Radius, 64.0f - Radius);
            const float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
            const float coverage = std::clamp(Radius - d + 0.5f, 0.0f, 1.0f);
            texture->SetPixel(x, y, Color{1, 1, 1, coverage});
        }
    }
    texture->Apply();
    return std::make_shared<const Sprite>(texture, Rect{0, 0, 64, 64}, Vector2{0.5f, 0.5f}, 100.0f,
                                          SpriteBorder{20, 20, 20, 20});
}

// A white disc with a soft edge.
std::shared_ptr<const Sprite> DiscSprite() {
    auto texture = std::make_shared<Texture>(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const float d =
                std::hypot(static_cast<float>(x) + 0.5f - 32.0f, static_cast<float>(y) + 0.5f - 32.0f);
            texture->SetPixel(x, y, Color{1, 1, 1, std::clamp(31.0f - d, 0.0f, 1.0f)});
        }
    }
    texture->Apply();
    return std::make_shared<const Sprite>(texture, Rect{0, 0, 64, 64}, Vector2{0.5f, 0.5f});
}

// The toolkit's drawing features on one screen, built in canvas units around the centre
// so it fits portrait and landscape: a sliced panel with a bold Cyrillic label in two
// colours, a rotated bar, a clipped box, a half-faded square, a shadowed square and an
// outlined disc.
class DemoScene {
public:
    DemoScene() {
        _scene.SetTextBackend(&_text);
        Node& root = _scene.Root();

        Node& backdrop = root.CreateChild("Backdrop");
        backdrop.SetAnchors({0, 0}, {1, 1});
        backdrop.SetSizeDelta({0, 0});
        backdrop.AddComponent<Image>().SetColor(Backdrop);

        panel = &Box(root, "Panel", {600, 220}, {0, 200});
        auto& panelImage = panel->AddComponent<Image>();
        panelImage.SetSprite(RoundedPanelSprite());
        panelImage.SetType(Image::Type::Sliced);
        panelImage.SetColor(PanelTint);
        label = &panel->CreateChild("Title");
        label->SetAnchors({0, 0.45f}, {1, 1});
        label->SetSizeDelta({0, 0});
        auto& title = label->AddComponent<Label>();
        title.SetText("Крестики-нолики <color=#FFCC00>на очки</color>");
        title.SetFontSize(38);
        title.SetBold(true);
        title.SetAlignment(Alignment::MiddleCenter);
        title.SetWrap(false);

        bar = &Box(root, "Bar", {300, 24}, {-150, -20});
        bar->SetLocalRotation(30);
        bar->AddComponent<Image>().SetColor(Orange);

        clipBox = &Box(root, "ClipBox", {160, 160}, {170, -40});
        clipBox->AddComponent<Clip>();
        Box(*clipBox, "Wide", {400, 60}).AddComponent<Image>().SetColor(Red);

        fader = &Box(root, "Fader", {140, 140}, {-200, -250});
        fader->AddComponent<GroupFader>().SetAlpha(0.5f);
        Node& faded = fader->CreateChild("Faded");
        faded.SetAnchors({0, 0}, {1, 1});
        faded.SetSizeDelta({0, 0});
        faded.AddComponent<Image>().SetColor(Color::White());

        shadowed = &Box(root, "Shadowed", {120, 120}, {0, -250});
        shadowed->AddComponent<Image>().SetColor(Green);
        auto& shadow = shadowed->AddComponent<Shadow>();
        shadow.SetEffectDistance({14, -14});
        shadow.SetEffectColor(Color{0, 0, 0, 0.5f});

        outlined = &Box(root, "Outlined", {120, 120}, {200, -250});
        auto& disc = outlined->AddComponent<Image>();
        disc.SetSprite(DiscSprite());
        disc.SetColor(Color{0.3f, 0.5f, 1.0f});
        auto& outline = outlined->AddComponent<Outline>();
        outline.SetEffectDistance({5, 5});
        outline.SetEffectColor(Yellow);
    }

    const DrawList& Draw(int width, int height) {
        _scene.SetWindowSize(width, height);
        _scene.SettleLayout();
        _walker.Build(_scene, _list);
        return _list;
    }

    float Scale() const { return _scene.ScaleFactor(); }
    // A point given in a node's own space (origin at its pivot), in window pixels.
    Vector2 PixelOf(const Node& node, Vector2 local) const {
        return node.CanvasTransform().Apply(local) * _scene.ScaleFactor();
    }

    Node* panel = nullptr;
    Node* label = nullptr;
    Node* bar = nullptr;
    Node* clipBox = nullptr;
    Node* fader = nullptr;
    Node* shadowed = nullptr;
    Node* outlined = nullptr;

private:
    static Node& Box(Node& parent, const char* name, Vector2 size, Vector2 position = {}) {
        Node& node = parent.CreateChild(name);
        node.SetSizeDelta(size);
        node.SetAnchoredPosition(position);
        return node;
    }

    EngineText _text;
    Scene _scene;
    DrawWalker _walker;
    DrawList _list;
};

// Renders the demo scene offscreen; one case per window orientation.
class SceneSnapshotTest : public OffscreenGl, public ::testing::WithParamInterface<int> {
protected:
    int W() const { return GetParam() == 0 ? 360 : 640; }
    int H() const { return GetParam() == 0 ? 640 : 360; }
    std::string SizeName() const { return std::to_string(W()) + "x" + std::to_string(H()); }

    ::testing::AssertionResult At(const FrameImage& frame, Vector2 pixel, Color expected, int tolerance = 3) {
        return PixelNear(frame, static_cast<int>(pixel.x), static_cast<int>(pixel.y), expected, tolerance);
    }

    DemoScene demo;
};

INSTANTIATE_TEST_SUITE_P(Orientations, SceneSnapshotTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "Portrait" : "Landscape"; });

TEST_P(SceneSnapshotTest, DrawsEveryFeatureWhereTheSceneSaysAndWritesPngs) {
    const DrawList& list = demo.Draw(W(), H());
    const FrameImage frame = RenderFrame(list, Color::Black(), W(), H());
    ASSERT_TRUE(PngWriter::Write(frame, OutputPath("demo_scene_" + SizeName() + ".png")));
    EXPECT_EQ(Renderer().LastFrameStats().drawCalls, static_cast<int>(list.Commands().size()));

    EXPECT_TRUE(At(frame, {3, 3}, Backdrop));
    // Panel: the tinted middle, and the transparent rounded corner showing the backdrop.
    EXPECT_TRUE(At(frame, demo.PixelOf(*demo.panel, {0, -80}), PanelTint));
    EXPECT_TRUE(At(frame, demo.PixelOf(*demo.panel, {-298, -108}), Backdrop));
    // Bar: along its rotated axis it is orange, along the unrotated one the backdrop shows.
    const float r = 130.0f;
    EXPECT_TRUE(At(frame, demo.PixelOf(*demo.bar, {0, 0}), Orange));
    EXPECT_TRUE(At(frame, demo.PixelOf(*demo.bar, {r, 0}), Orange));
    EXPECT_TRUE(At(frame, demo.PixelOf(*demo.bar, {0, 0}) + Vector2{r * demo.Scale(), 0}, Backdrop));
    // Clip: the wide child shows inside the box and not beyond it.
    EXPECT_TRUE(At(frame, demo.PixelOf(*demo.clipBox, {70, 0}), Red));
    EXPECT_TRUE(At(frame, demo.PixelOf(*demo.clipBox, {95, 0}), Backdrop));
    // Fader: white at half alpha over the backdrop.
    EXPECT_TRUE(At(frame, demo.PixelOf(*demo.fader, {0, 0}), Color::Lerp(Backdrop, Color::White(), 0.5f)));
    // Shadow: the graphic on top, its half-black copy to the lower right.
    EXPECT_TRUE(At(frame, demo.PixelOf(*demo.shadowed, {0, 0}), Green));
    EXPECT_TRUE(At(frame, demo.PixelOf(*demo.shadowed, {66, -66}),
                   Color{Backdrop.r * 0.5f, Backdrop.g * 0.5f, Backdrop.b * 0.5f}));
    EXPECT_TRUE(At(frame, demo.PixelOf(*demo.shadowed, {-66, 66}), Backdrop));
    // Outline: the disc in the middle, a yellow rim just outside it, nothing further out.
    EXPECT_TRUE(At(frame, demo.PixelOf(*demo.outlined, {0, 0}), Color{0.3f, 0.5f, 1.0f}));
    // The rim is five units (two or three pixels) wide with soft edges on both sides.
    EXPECT_TRUE(At(frame, demo.PixelOf(*demo.outlined, {60, 0}), Yellow, 16));
    EXPECT_TRUE(At(frame, demo.PixelOf(*demo.outlined, {75, 0}), Backdrop));
}

TEST_P(SceneSnapshotTest, TitleShowsWhiteAndRichTextYellowGlyphs) {
    const FrameImage frame = RenderFrame(demo.Draw(W(), H()), Color::Black(), W(), H());
    const Vector2 lo = demo.PixelOf(*demo.label, {-300, -60});
    const Vector2 hi = demo.PixelOf(*demo.label, {300, 60});
    int white = 0;
    int yellow = 0;
    for (int y = static_cast<int>(lo.y); y < static_cast<int>(hi.y); ++y) {
        for (int x = static_cast<int>(lo.x); x < static_cast<int>(hi.x); ++x) {
            const Color32 p = frame.At(x, y);
            white += p.r > 220 && p.g > 220 && p.b > 220;
            yellow += p.r > 220 && p.g > 170 && p.g < 230 && p.b < 60;
        }
    }
    EXPECT_GT(white, 200);
    EXPECT_GT(yellow, 100);
}

TEST_P(SceneSnapshotTest, WithBloomTheSceneStillReadsAndTheBackdropStaysPut) {
    Renderer().SetBloom(BloomSettings{});
    const FrameImage frame = RenderFrame(demo.Draw(W(), H()), Color::Black(), W(), H());
    ASSERT_TRUE(PngWriter::Write(frame, OutputPath("demo_scene_bloom_" + SizeName() + ".png")));

    EXPECT_TRUE(At(frame, {3, 3}, Backdrop, 2));
    EXPECT_TRUE(At(frame, demo.PixelOf(*demo.shadowed, {0, 0}), Green, 6));
}

} // namespace
} // namespace Zarvek::Platform::Testing
