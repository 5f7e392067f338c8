#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/gfx/DrawList.h"
#include "platform/gfx/Sprite.h"
#include "platform/gfx/Texture.h"
#include "platform/gfx/TextureAtlas.h"
#include "platform/gl/PngWriter.h"
#include "platform/gl/TextureCache.h"
#include "platform/scene/DrawWalker.h"
#include "platform/scene/Image.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "tests/platform/gl/OffscreenGl.h"

namespace Zarvek::Platform::Testing {
namespace {

constexpr Color Backdrop{0.1f, 0.1f, 0.15f};

// Four coloured quadrants with a half-transparent top row: edges between colours and
// against transparency are where a badly padded atlas region would show its neighbours.
std::shared_ptr<Texture> Quadrants() {
    auto texture = std::make_shared<Texture>(8, 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool right = x >= 4;
            const bool top = y >= 4;
            Color32 c = !top ? (right ? Color32{0, 255, 0, 255} : Color32{255, 0, 0, 255})
                             : (right ? Color32{255, 255, 255, 255} : Color32{0, 0, 255, 255});
            c.a = y == 7 ? 128 : 255;
            texture->SetPixel(x, y, c);
        }
    }
    texture->Apply();
    return texture;
}

// A 48-texel gradient panel with transparent corners, for slicing and shrinking.
std::shared_ptr<Texture> GradientPanel() {
    auto texture = std::make_shared<Texture>(48, 48);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            const bool corner = (x < 6 || x >= 42) && (y < 6 || y >= 42);
            texture->SetPixel(x, y,
                              Color32{static_cast<std::uint8_t>(x * 5), static_cast<std::uint8_t>(y * 5), 200,
                                      static_cast<std::uint8_t>(corner ? 0 : 255)});
        }
    }
    texture->Apply();
    return texture;
}

// A handful of images of two textures, magnified, minified, sliced and fitted, drawn by
// a plain walker and by one that draws from an atlas; a contrasting neighbour texture
// sits in the atlas beside them.
class AtlasDrawingTest : public OffscreenGl {
protected:
    AtlasDrawingTest() {
        _scene.SetWindowSize(360, 640); // half a pixel per unit
        auto quadrants = Quadrants();
        auto panel = GradientPanel();
        auto neighbour = std::make_shared<Texture>(16, 16);
        neighbour->Fill(Color32{255, 0, 255, 255});
        // The neighbour goes first so the images under test have it beside them.
        _atlas.Place(*neighbour);
        _keep = neighbour;
        Add("Magnified", quadrants, {0, 0, 8, 8}, {}, {200, 200}, {-200, 300}).SetPixelsPerUnitMultiplier(1);
        Add("Minified", panel, {0, 0, 48, 48}, {}, {37, 29}, {150, 350});
        Add("PartOfTheTexture", quadrants, {2, 2, 4, 4}, {}, {160, 160}, {150, 100});
        auto& fitted = Add("Fitted", quadrants, {0, 0, 8, 4}, {}, {240, 240}, {-200, 0});
        fitted.SetPreserveAspect(true);
        auto& sliced = Add("Sliced", panel, {0, 0, 48, 48}, {12, 12, 12, 12}, {500, 160}, {0, -300});
        sliced.SetType(Image::Type::Sliced);
        sliced.SetPixelsPerUnitMultiplier(0.4f);
        auto& squeezed = Add("Squeezed", panel, {0, 0, 48, 48}, {20, 20, 20, 20}, {30, 50}, {250, -100});
        squeezed.SetType(Image::Type::Sliced);
        _scene.SettleLayout();
    }

    Image& Add(const char* name, std::shared_ptr<Texture> texture, Rect pixels, SpriteBorder border,
               Vector2 size, Vector2 position) {
        Node& node = _scene.Root().CreateChild(name);
        node.SetSizeDelta(size);
        node.SetAnchoredPosition(position);
        auto& image = node.AddComponent<Image>();
        image.SetSprite(
            std::make_shared<Sprite>(std::move(texture), pixels, Vector2{0.5f, 0.5f}, 100.0f, border));
        return image;
    }

    FrameImage Render(DrawWalker& walker, DrawList& list) {
        walker.Build(_scene, list);
        return RenderFrame(list, Backdrop, 360, 640);
    }

    Scene _scene;
    TextureAtlas _atlas{256};
    std::shared_ptr<Texture> _keep;
    DrawWalker _plainWalker;
    DrawWalker _atlasWalker{_atlas};
    DrawList _plainList;
    DrawList _atlasList;
};

TEST_F(AtlasDrawingTest, ImagesDrawnFromTheAtlasMatchTheirStandaloneTexturesPixelForPixel) {
    const FrameImage plain = Render(_plainWalker, _plainList);
    const FrameImage atlased = Render(_atlasWalker, _atlasList);
    ASSERT_TRUE(PngWriter::Write(atlased, OutputPath("atlas_images.png")));
    ASSERT_EQ(_atlasList.Commands().size(), 1u);
    EXPECT_EQ(Renderer().LastFrameStats().drawCalls, 1);
    EXPECT_EQ(_plainList.Commands().size(), 4u) << "texture switches: quadrants, panel, quadrants, panel";

    // The images draw at all: the magnified quadrants show their colours.
    EXPECT_TRUE(PixelNear(atlased, 180 - 100 - 25, 320 + 150 - 25, Color{1, 0, 0}));
    EXPECT_TRUE(PixelNear(atlased, 180 - 100 + 25, 320 + 150 - 25, Color{0, 1, 0}));

    int differing = 0;
    int worst = 0;
    for (int y = 0; y < 640; ++y) {
        for (int x = 0; x < 360; ++x) {
            const Color32 a = plain.At(x, y);
            const Color32 b = atlased.At(x, y);
            const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            worst = std::max(worst, d);
            differing += d > 2;
        }
    }
    EXPECT_EQ(differing, 0) << "worst channel difference " << worst;
}

// An atlas page that gains a few glyphs sends only those to the GPU.
TEST_F(AtlasDrawingTest, APageThatGainsARegionUploadsOnlyThatRegion) {
    TextureAtlas atlas(256);
    const AtlasRegion first = atlas.Allocate(8, 8);
    atlas.Write(first, std::vector<Color32>(64, Color32{255, 0, 0, 255}));
    atlas.ApplyChanges();
    const Texture& page = *first.page;
    TextureCache cache;
    cache.Acquire(&page, 1);
    EXPECT_EQ(cache.TakeUploadedTexelCount(), 256 * 256);

    const AtlasRegion second = atlas.Allocate(8, 8);
    atlas.Write(second, std::vector<Color32>(64, Color32{0, 0, 255, 255}));
    atlas.ApplyChanges();
    cache.Acquire(&page, 2);
    EXPECT_EQ(cache.TakeUploadedTexelCount(), second.slot.Area());
    EXPECT_EQ(cache.TakeUploadCount(), 2);
    cache.Acquire(&page, 3);
    EXPECT_EQ(cache.TakeUploadedTexelCount(), 0);

    // What the renderer shows after such a partial upload: both regions, each its colour.
    DrawList list;
    RenderFrame(list, Backdrop, 64, 64); // a frame without the page first
    const AtlasRegion third = atlas.Allocate(8, 8);
    AddRect(list, &page, 0, 0, 20, 20, Color::White(), std::nullopt, first.PageUv({0, 0, 1, 1}));
    AddRect(list, &page, 30, 0, 20, 20, Color::White(), std::nullopt, third.PageUv({0, 0, 1, 1}));
    RenderFrame(list, Backdrop, 64, 64);
    atlas.Write(third, std::vector<Color32>(64, Color32{0, 255, 0, 255}));
    atlas.ApplyChanges();
    const FrameImage frame = RenderFrame(list, Backdrop, 64, 64);
    EXPECT_TRUE(PixelNear(frame, 10, 10, Color{1, 0, 0}, 1));
    EXPECT_TRUE(PixelNear(frame, 40, 10, Color{0, 1, 0}, 1));
}

} // namespace
} // namespace Zarvek::Platform::Testing
