/*
 * Builds small node trees, turns them into a draw list with DrawWalker and reads the quads and
 * commands back to check geometry, colour, clipping and batching. Each test sets up nodes, settles
 * the layout, builds the list and then inspects vertices in groups of four. Unless a test resizes
 * the window, one unit is one pixel and the root's centre is at (360, 640), with y growing
 * upwards. A second fixture draws the same scene through an atlas-backed walker too, so its output
 * can be compared vertex by vertex with the plain one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "FakeTextBackend.h"
#include "platform/gfx/DrawList.h"
#include "platform/gfx/Sprite.h"
#include "platform/gfx/TextureAtlas.h"
#include "platform/scene/Clip.h"
#include "platform/scene/DrawWalker.h"
#include "platform/scene/GroupFader.h"
#include "platform/scene/Image.h"
#include "platform/scene/Label.h"
#include "platform/scene/Node.h"
#include "platform/scene/Outline.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Shadow.h"

namespace Zarvek::Platform {
namespace {

constexpr float Tolerance = 1e-3f;

// One drawn quad read back from the draw list: its pixel bounds, first corner and colour.
struct DrawnQuad {
    Rect bounds;
    Vector2 first;
    Color color;
    // Starts at the first vertex and reaches to the opposite one, so a mirrored quad would give a
    // negative width or height.
    Rect uv;
};

// A scene with the fake text engine, a walker and a draw list to read quads back from.
class DrawWalkerTest : public testing::Test {
protected:
    DrawWalkerTest() { scene.SetTextBackend(&text); }

    // With the default position the new node's pivot sits at its parent's centre, which is where
    // the expected bounds in the tests are worked out from.
    Node& Box(Node& parent, const char* name, Vector2 size, Vector2 position = {}) {
        Node& node = parent.CreateChild(name);
        node.SetSizeDelta(size);
        node.SetAnchoredPosition(position);
        return node;
    }
    Image& Filled(Node& node, Color color) {
        auto& image = node.AddComponent<Image>();
        image.SetColor(color);
        return image;
    }
    // The layout has to be settled before the walker reads it, or it would see the rectangles of
    // an earlier state. Build starts the list afresh, so a test may change the scene and call this
    // again without old quads piling up.
    void Draw() {
        scene.SettleLayout();
        walker.Build(scene, list);
    }
    // Needs an index below QuadCount. The result holds copies, so it stays valid when the list is
    // rebuilt.
    DrawnQuad Quad(std::size_t index) const {
        const auto v = list.Vertices().subspan(index * 4, 4);
        // The bounds are searched over all four corners because a rotated node's first vertex need
        // not be its lowest or leftmost.
        float minX = v[0].x, maxX = v[0].x, minY = v[0].y, maxY = v[0].y;
        for (const auto& c : v) {
            minX = std::min(minX, c.x);
            maxX = std::max(maxX, c.x);
            minY = std::min(minY, c.y);
            maxY = std::max(maxY, c.y);
        }
        return {{minX, minY, maxX - minX, maxY - minY},
                {v[0].x, v[0].y},
                {v[0].r, v[0].g, v[0].b, v[0].a},
                {v[0].u, v[0].v, v[2].u - v[0].u, v[2].v - v[0].v}};
    }
    static void ExpectBounds(const DrawnQuad& q, Rect expected) {
        EXPECT_NEAR(q.bounds.x, expected.x, Tolerance);
        EXPECT_NEAR(q.bounds.y, expected.y, Tolerance);
        EXPECT_NEAR(q.bounds.width, expected.width, Tolerance);
        EXPECT_NEAR(q.bounds.height, expected.height, Tolerance);
    }
    static std::shared_ptr<const Sprite> MakeSprite(int w, int h, SpriteBorder border = {}) {
        auto texture = std::make_shared<Texture>(w, h);
        return std::make_shared<Sprite>(texture, Rect{0, 0, static_cast<float>(w), static_cast<float>(h)},
                                        Vector2{0.5f, 0.5f}, 100.0f, border);
    }

    // Declared before the scene, which is given its address, so it is destroyed after the scene.
    Testing::FakeTextBackend text;
    Scene scene;
    DrawWalker walker;
    DrawList list;
};

TEST_F(DrawWalkerTest, PlainImageBecomesOneUntexturedQuadInWindowPixels) {
    scene.SetWindowSize(1440, 2560); // two pixels per unit
    Filled(Box(scene.Root(), "Panel", {100, 50}), Color{1, 0, 0, 1});
    Draw();
    ASSERT_EQ(list.QuadCount(), 1u);
    // The centre of the window is (720, 1280) and the box is 200 x 100 pixels there, so its corner
    // lies at 720 - 100 = 620 and 1280 - 50 = 1230.
    ExpectBounds(Quad(0), {620, 1230, 200, 100});
    EXPECT_EQ(Quad(0).color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(list.Commands()[0].texture, nullptr);
    EXPECT_FALSE(list.Commands()[0].clip.has_value());
}

TEST_F(DrawWalkerTest, ChildrenDrawAfterParentsAndLaterSiblingsLast) {
    Node& panel = Box(scene.Root(), "Panel", {200, 200});
    Filled(panel, Color{1, 0, 0, 1});
    Filled(Box(panel, "A", {10, 10}), Color{0, 1, 0, 1});
    Node& b = Box(panel, "B", {10, 10});
    Filled(b, Color{0, 0, 1, 1});
    Draw();
    ASSERT_EQ(list.QuadCount(), 3u);
    EXPECT_EQ(Quad(2).color, (Color{0, 0, 1, 1}));
    // The drawing order changes from panel, A, B to panel, B, A, which moves the blue quad from
    // index 2 to index 1.
    b.SetAsFirstSibling();
    Draw();
    EXPECT_EQ(Quad(1).color, (Color{0, 0, 1, 1}));
    // Consecutive untextured quads share one draw command.
    EXPECT_EQ(list.Commands().size(), 1u);
}

// Five separate reasons to skip a graphic: inactive node, disabled component, zero alpha, zero
// height, and a real size squashed to zero width by the scale. The single count covers them
// together, so one stray quad fails the test.
TEST_F(DrawWalkerTest, HiddenDisabledTransparentAndEmptyGraphicsAreLeftOut) {
    Filled(Box(scene.Root(), "Inactive", {10, 10}), Color::White()).GetNode().SetActive(false);
    Filled(Box(scene.Root(), "Disabled", {10, 10}), Color::White()).SetEnabled(false);
    Filled(Box(scene.Root(), "Clear", {10, 10}), Color{1, 1, 1, 0});
    Filled(Box(scene.Root(), "Flat", {10, 0}), Color::White());
    Node& squashed = Box(scene.Root(), "Squashed", {10, 10});
    squashed.SetLocalScale({0, 1, 1});
    Filled(squashed, Color::White());
    Draw();
    EXPECT_EQ(list.QuadCount(), 0u);
}

// One sliced-image case: the rectangle, the multiplier and what the corner quad becomes.
struct SliceCase {
    const char* name;
    Vector2 rectSize;
    float multiplier;
    // Nine for a full 3 x 3 grid, fewer when a middle row or column has no size left.
    int quads;
    float cornerWidth; // width of the lower-left corner quad, in units
    float cornerHeight;
};

void PrintTo(const SliceCase& c, std::ostream* os) {
    *os << c.name;
}

// Runs the sliced-image table.
class SlicedImage : public DrawWalkerTest, public testing::WithParamInterface<SliceCase> {};

// A 48 px sprite with an 18 px border on every side, as the kit's rounded panels use.
TEST_P(SlicedImage, KeepsBordersAndShrinksThemWhenTheyDoNotFit) {
    const SliceCase& c = GetParam();
    Node& node = Box(scene.Root(), "Panel", c.rectSize);
    auto& image = Filled(node, Color::White());
    image.SetSprite(MakeSprite(48, 48, {18, 18, 18, 18}));
    image.SetType(Image::Type::Sliced);
    image.SetPixelsPerUnitMultiplier(c.multiplier);
    Draw();
    ASSERT_EQ(list.QuadCount(), static_cast<std::size_t>(c.quads));
    const DrawnQuad corner = Quad(0);
    EXPECT_NEAR(corner.bounds.width, c.cornerWidth, Tolerance);
    EXPECT_NEAR(corner.bounds.height, c.cornerHeight, Tolerance);
    // The corner always shows the sprite's whole border.
    EXPECT_NEAR(corner.uv.width, 18.0f / 48.0f, 1e-5f);
    EXPECT_NEAR(corner.uv.height, 18.0f / 48.0f, 1e-5f);
}

// A multiplier of 0.5 doubles the borders: 18 / 0.5 = 36. TooNarrow is 30 wide but its two borders
// need 36, so each shrinks to 15, the middle column vanishes and 2 x 3 = 6 quads remain. Its
// height of 100 has room, so the borders stay 18 high. TooSmallBothWays gives halves of 10 and 6
// and 2 x 2 = 4 quads.
INSTANTIATE_TEST_SUITE_P(Cases, SlicedImage,
                         testing::Values(SliceCase{"Roomy", {200, 100}, 1.0f, 9, 18, 18},
                                         SliceCase{
                                             "HalfMultiplierDoublesBorders", {200, 100}, 0.5f, 9, 36, 36},
                                         SliceCase{"TooNarrow", {30, 100}, 1.0f, 6, 15, 18},
                                         SliceCase{"TooSmallBothWays", {20, 12}, 1.0f, 4, 10, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrawWalkerTest, PreservedAspectFitsInsideAndSplitsTheRestByThePivot) {
    Node& centred = Box(scene.Root(), "Centred", {100, 100});
    auto& image = Filled(centred, Color::White());
    image.SetSprite(MakeSprite(200, 100));
    image.SetPreserveAspect(true);
    Node& low = Box(scene.Root(), "Low", {100, 100});
    low.SetPivot({0, 0});
    auto& lowImage = Filled(low, Color::White());
    lowImage.SetSprite(MakeSprite(200, 100));
    lowImage.SetPreserveAspect(true);
    Draw();
    ASSERT_EQ(list.QuadCount(), 2u);
    // A 200 x 100 sprite fits a 100 x 100 box as 100 x 50, leaving 50 units of height. The centred
    // pivot puts half of that below: 590 + 25 = 615.
    ExpectBounds(Quad(0), {310, 615, 100, 50});
    // With the pivot at the lower left the box itself starts at (360, 640), and no spare height
    // goes below the picture.
    ExpectBounds(Quad(1), {360, 640, 100, 50});
}

TEST_F(DrawWalkerTest, ShadowLiesBeneathWithTheGraphicsAlpha) {
    Node& node = Box(scene.Root(), "Card", {100, 100});
    Filled(node, Color{1, 1, 1, 0.5f});
    auto& shadow = node.AddComponent<Shadow>();
    shadow.SetEffectColor({0, 0, 0, 0.5f});
    shadow.SetEffectDistance({0, -5});
    Draw();
    ASSERT_EQ(list.QuadCount(), 2u);
    // The shadow comes first in the list, so the card paints over it. It lies 5 units lower, at
    // 590 - 5 = 585, and its alpha is its own 0.5 times the graphic's 0.5.
    ExpectBounds(Quad(0), {310, 585, 100, 100});
    EXPECT_NEAR(Quad(0).color.a, 0.25f, 1e-6f);
    ExpectBounds(Quad(1), {310, 590, 100, 100});

    shadow.SetUseGraphicAlpha(false);
    Draw();
    // With the graphic's alpha ignored, the shadow keeps its own 0.5.
    EXPECT_NEAR(Quad(0).color.a, 0.5f, 1e-6f);
}

TEST_F(DrawWalkerTest, OutlineDrawsFourCopiesAndEffectsStackBeneathInReverseOrder) {
    Node& node = Box(scene.Root(), "Frame", {100, 100});
    Filled(node, Color::White());
    auto& shadow = node.AddComponent<Shadow>();
    shadow.SetEffectColor({0, 0, 1, 1});
    auto& outline = node.AddComponent<Outline>();
    outline.SetEffectColor({1, 0, 0, 1});
    outline.SetEffectDistance({2, -2});
    Draw();
    // Each effect copies the graphic alone and not the other effect's quads: four for the outline,
    // one for the shadow and one for the frame. The outline was added last and so lies at the very
    // bottom.
    ASSERT_EQ(list.QuadCount(), 6u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Quad(i).color, (Color{1, 0, 0, 1}));
    }
    // The frame's left edge is at 310, so the first copy is shifted by +2 and the last by -2.
    EXPECT_NEAR(Quad(0).first.x, 312, Tolerance);
    EXPECT_NEAR(Quad(3).first.x, 308, Tolerance);
    EXPECT_EQ(Quad(4).color, (Color{0, 0, 1, 1}));
    EXPECT_EQ(Quad(5).color, Color::White());
}

TEST_F(DrawWalkerTest, NestedFadersMultiplyAndAZeroFaderHidesItsSubtree) {
    Node& outer = Box(scene.Root(), "Outer", {100, 100});
    outer.AddComponent<GroupFader>().SetAlpha(0.5f);
    Node& inner = Box(outer, "Inner", {50, 50});
    auto& innerFader = inner.AddComponent<GroupFader>();
    innerFader.SetAlpha(0.5f);
    Filled(inner, Color{1, 1, 1, 0.8f});
    Draw();
    ASSERT_EQ(list.QuadCount(), 1u);
    // The alphas multiply down the tree: 0.5 * 0.5 * 0.8 = 0.2.
    EXPECT_NEAR(Quad(0).color.a, 0.2f, 1e-6f);
    innerFader.SetAlpha(0.0f);
    Draw();
    EXPECT_EQ(list.QuadCount(), 0u);
}

TEST_F(DrawWalkerTest, StateTintMultipliesTheGraphicAndItsEffects) {
    Node& node = Box(scene.Root(), "Button", {100, 100});
    auto& image = Filled(node, Color{1, 0.5f, 1, 1});
    node.AddComponent<Shadow>().SetEffectColor({1, 1, 1, 1});
    image.SetStateTint({0.5f, 0.5f, 0.5f, 0.5f});
    Draw();
    ASSERT_EQ(list.QuadCount(), 2u);
    // The tint reaches the shadow's alpha once, giving 0.5. Applying it both to the graphic's
    // alpha and to the effect would give 0.25.
    EXPECT_EQ(Quad(0).color, (Color{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(Quad(1).color, (Color{0.5f, 0.25f, 0.5f, 0.5f}));
}

TEST_F(DrawWalkerTest, ClipsScissorDescendantsAndIntersectWhenNested) {
    scene.SetWindowSize(1440, 2560);
    Node& box = Box(scene.Root(), "FxPrev", {200, 100});
    box.AddComponent<Clip>();
    Filled(box, Color::White());
    Node& inner = Box(box, "Inner", {100, 300}, {100, 0});
    inner.AddComponent<Clip>();
    Filled(inner, Color::White());
    Filled(Box(inner, "Spark", {10, 10}), Color::White());
    Draw();
    // Untextured quads normally share a command, so it is the differing clips that split these
    // three.
    ASSERT_EQ(list.Commands().size(), 3u);
    EXPECT_FALSE(list.Commands()[0].clip.has_value()); // the clipping node itself is not clipped
    EXPECT_EQ(list.Commands()[1].clip, (ClipRect{520, 1180, 400, 200}));
    // The inner box is centred 200 pixels right of the middle and covers x 820 to 1020, while the
    // outer clip ends at 920, leaving a width of 100. Its height of 600 is cut to the outer 200.
    EXPECT_EQ(list.Commands()[2].clip, (ClipRect{820, 1180, 100, 200}));
}

// The clipping node has no width, so the clip area is empty. The child has a size and colour of
// its own and would be drawn without the clip.
TEST_F(DrawWalkerTest, ClipThatLeavesNothingSkipsItsChildren) {
    Node& box = Box(scene.Root(), "Empty", {0, 100});
    box.AddComponent<Clip>();
    Filled(Box(box, "Child", {10, 10}), Color::White());
    Draw();
    EXPECT_EQ(list.QuadCount(), 0u);
}

TEST_F(DrawWalkerTest, RotationTurnsAboutThePivot) {
    Node& bar = Box(scene.Root(), "Bar", {100, 10});
    bar.SetPivot({0, 0.5f});
    bar.SetLocalRotation(90);
    Filled(bar, Color::White());
    Draw();
    ASSERT_EQ(list.QuadCount(), 1u);
    // The pivot is the middle of the left edge, at (360, 640). A quarter turn counter-clockwise
    // swings the bar upwards from there, so its 10 units of thickness lie from x 355 to 365.
    ExpectBounds(Quad(0), {355, 640, 10, 100});
}

TEST_F(DrawWalkerTest, TexturesSplitCommandsAndSameTextureRunsMerge) {
    auto sprite = MakeSprite(8, 8);
    Filled(Box(scene.Root(), "A", {10, 10}), Color::White()).SetSprite(sprite);
    Filled(Box(scene.Root(), "B", {10, 10}), Color::White()).SetSprite(sprite);
    Filled(Box(scene.Root(), "C", {10, 10}), Color::White());
    Filled(Box(scene.Root(), "D", {10, 10}), Color::White()).SetSprite(sprite);
    Draw();
    // A and B merge, C has no texture, and D needs a new command although its texture was used
    // before. Joining D to the first command would paint it ahead of C and break the sibling
    // order.
    ASSERT_EQ(list.Commands().size(), 3u);
    EXPECT_EQ(list.Commands()[0].quadCount, 2u);
    EXPECT_EQ(list.Commands()[0].texture, sprite->GetTexture().get());
}

TEST_F(DrawWalkerTest, LabelsDrawGlyphsFromTheAtlasAndCacheTheirLayout) {
    Node& node = Box(scene.Root(), "Turn", {200, 40});
    auto& label = node.AddComponent<Label>();
    label.SetFontSize(20);
    label.SetColor({0, 1, 0, 1});
    label.SetText("Ход: X");
    Draw();
    ASSERT_EQ(list.QuadCount(), 5u); // the space draws nothing
    EXPECT_EQ(list.Commands()[0].texture, &text.atlas);
    EXPECT_EQ(Quad(0).color, (Color{0, 1, 0, 1}));
    // The box spans x 260 to 460 and y 620 to 660. The first glyph is 20 high and hangs from the
    // top edge, so its lower side is at 640.
    ExpectBounds(Quad(0), {260, 640, 10, 20}); // upper-left alignment

    Draw();
    // The count is still 1 after two draws, so the second frame used the cached layout.
    EXPECT_EQ(text.layoutCalls, 1);
    label.SetText("Ход: O");
    Draw();
    EXPECT_EQ(text.layoutCalls, 2);
    // The text is unchanged here, but the number of pixels per unit doubles, and that must
    // invalidate the cached layout too.
    scene.SetWindowSize(1440, 2560);
    Draw();
    EXPECT_EQ(text.layoutCalls, 3);
}

TEST_F(DrawWalkerTest, TruncatedLabelDropsLinesOutsideItsRectangle) {
    Node& node = Box(scene.Root(), "Text", {200, 20});
    auto& label = node.AddComponent<Label>();
    label.SetFontSize(20);
    label.SetText("ab\ncd");
    Draw();
    // The box has room for one line of size 20, yet by default the second line is drawn below it.
    EXPECT_EQ(list.QuadCount(), 4u);
    label.SetOverflow(Label::VerticalOverflow::Truncate);
    Draw();
    // Truncation drops the whole second line, leaving the two glyphs of the first.
    EXPECT_EQ(list.QuadCount(), 2u);
}

TEST_F(DrawWalkerTest, ASteadyFrameReusesItsBuffers) {
    for (int i = 0; i < 50; ++i) {
        Filled(Box(scene.Root(), "Box", {10, 10}), Color::White());
    }
    Draw();
    const auto* vertices = list.Vertices().data();
    Draw();
    // An equal address shows that the second build filled the existing storage instead of
    // allocating again. The first draw is needed to grow the buffer to its full size.
    EXPECT_EQ(list.Vertices().data(), vertices);
    EXPECT_EQ(list.QuadCount(), 50u);
}

// The same scene drawn by a walker that redirects textures to a small atlas, beside the
// plain walker of the base fixture for comparison.
class AtlasWalkerTest : public DrawWalkerTest {
protected:
    // The layout is settled once and both walkers read the same state, so vertex i in one list
    // belongs to vertex i in the other.
    void DrawBoth() {
        scene.SettleLayout();
        walker.Build(scene, list);
        atlasWalker.Build(scene, atlasList);
    }
    static std::shared_ptr<Texture> Solid(int size, Color32 colour) {
        auto texture = std::make_shared<Texture>(size, size);
        texture->Fill(colour);
        return texture;
    }
    static std::shared_ptr<const Sprite> SpriteOf(std::shared_ptr<Texture> texture, Rect pixels,
                                                  SpriteBorder border = {}) {
        return std::make_shared<Sprite>(std::move(texture), pixels, Vector2{0.5f, 0.5f}, 100.0f, border);
    }
    // The page texel a vertex's texture coordinates point at.
    Vector2 AtlasTexel(std::size_t vertex) const {
        // Uses the texture of the first command for every vertex, so it is meaningful only when
        // the whole list is one command.
        const DrawVertex& v = atlasList.Vertices()[vertex];
        const Texture* page = atlasList.Commands()[0].texture;
        return {v.u * static_cast<float>(page->Width()), v.v * static_cast<float>(page->Height())};
    }

    // Must be declared before atlasWalker, which is constructed with it.
    TextureAtlas atlas{256};
    DrawWalker atlasWalker{atlas};
    DrawList atlasList;
};

// The nodes alternate between glyphs, two different sprites and no texture, so the plain walker
// has to change texture at each step and needs five commands. The atlas walker gets glyphs,
// sprites and plain rectangles from one page and needs one. The quad count must not change, since
// only the texture source differs.
TEST_F(AtlasWalkerTest, PanelsIconsPlainRectanglesAndLabelsShareOnePageAndOneCommand) {
    auto icon = SpriteOf(Solid(16, {255, 0, 0, 255}), {0, 0, 16, 16});
    auto panel = SpriteOf(Solid(48, {0, 255, 0, 255}), {0, 0, 48, 48}, {18, 18, 18, 18});
    auto& title = Box(scene.Root(), "Title", {200, 40}).AddComponent<Label>();
    title.SetFontSize(20);
    title.SetText("Очки");
    auto& card = Filled(Box(scene.Root(), "Card", {200, 100}), Color::White());
    card.SetSprite(panel);
    card.SetType(Image::Type::Sliced);
    Filled(Box(scene.Root(), "Icon", {16, 16}), Color::White()).SetSprite(icon);
    Filled(Box(scene.Root(), "Plain", {10, 10}), Color{0, 0, 1, 1});
    auto& caption = Box(scene.Root(), "Caption", {200, 40}).AddComponent<Label>();
    caption.SetFontSize(20);
    caption.SetText("Меню");
    DrawBoth();
    EXPECT_GT(list.Commands().size(), 4u);
    ASSERT_EQ(atlasList.Commands().size(), 1u);
    EXPECT_EQ(atlasList.Commands()[0].texture, &atlas.Page(0));
    EXPECT_EQ(atlasList.QuadCount(), list.QuadCount());
}

// One image drawn with and without the atlas: how it is set up.
struct SameTexelsCase {
    const char* name;
    Vector2 rectSize;
    Rect spritePixels; // of a 40 x 24 texture
    SpriteBorder border;
    bool sliced;
    bool preserveAspect;
};

void PrintTo(const SameTexelsCase& c, std::ostream* os) {
    *os << c.name;
}

// Runs the same-texels table.
class SameTexels : public AtlasWalkerTest, public testing::WithParamInterface<SameTexelsCase> {};

// Every corner lands where it did, and samples the page texel that corresponds to the
// texel it sampled in the texture alone.
TEST_P(SameTexels, EveryCornerSamplesTheCorrespondingPageTexel) {
    const SameTexelsCase& c = GetParam();
    auto& image = Filled(Box(scene.Root(), "Image", c.rectSize), Color{1, 1, 1, 0.5f});
    image.SetSprite(SpriteOf(std::make_shared<Texture>(40, 24), c.spritePixels, c.border));
    image.SetType(c.sliced ? Image::Type::Sliced : Image::Type::Simple);
    image.SetPreserveAspect(c.preserveAspect);
    DrawBoth();
    ASSERT_EQ(atlasList.QuadCount(), list.QuadCount());
    ASSERT_EQ(atlasList.Commands().size(), 1u);
    // The texture was placed while drawing, so asking again tells where it lies in the page.
    const AtlasRegion* region = atlas.Place(*image.GetSprite()->GetTexture());
    ASSERT_NE(region, nullptr);
    for (std::size_t i = 0; i < list.Vertices().size(); ++i) {
        const DrawVertex& plain = list.Vertices()[i];
        const DrawVertex& redirected = atlasList.Vertices()[i];
        EXPECT_NEAR(redirected.x, plain.x, Tolerance);
        EXPECT_NEAR(redirected.y, plain.y, Tolerance);
        EXPECT_EQ(redirected.a, plain.a);
        const Vector2 texel = AtlasTexel(i);
        // Subtracting the region's origin turns page texels back into the texture's own. For
        // PartOfTheTexture the left edge has u = 10 / 40 = 0.25 when drawn alone, so the
        // redirected vertex must point 10 texels right of the region's origin.
        EXPECT_NEAR(texel.x - static_cast<float>(region->texels.x), plain.u * 40.0f, 1e-3f) << "vertex " << i;
        EXPECT_NEAR(texel.y - static_cast<float>(region->texels.y), plain.v * 24.0f, 1e-3f) << "vertex " << i;
    }
}

// The sliced rows use four different border widths, so a mixed-up side would show. SlicedTooSmall
// also makes the borders shrink, and PreservedAspect reduces the drawn area from 100 x 100 to 100
// x 60.
INSTANTIATE_TEST_SUITE_P(
    Cases, SameTexels,
    testing::Values(SameTexelsCase{"Simple", {100, 60}, {0, 0, 40, 24}, {}, false, false},
                    SameTexelsCase{"PartOfTheTexture", {50, 50}, {10, 4, 20, 16}, {}, false, false},
                    SameTexelsCase{"Sliced", {200, 90}, {0, 0, 40, 24}, {8, 6, 10, 4}, true, false},
                    SameTexelsCase{"SlicedTooSmall", {10, 6}, {0, 0, 40, 24}, {8, 6, 10, 4}, true, false},
                    SameTexelsCase{"PreservedAspect", {100, 100}, {0, 0, 40, 24}, {}, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AtlasWalkerTest, UntexturedQuadsSampleTheCentreOfTheWhiteRegion) {
    Filled(Box(scene.Root(), "Plain", {10, 10}), Color{0, 0, 1, 1});
    DrawBoth();
    ASSERT_EQ(atlasList.QuadCount(), 1u);
    const AtlasRegion& white = atlas.White();
    // The four corners share one texel position, so the quad reads a single point of white
    // whatever its size. The centre keeps filtering away from neighbouring regions.
    for (std::size_t i = 0; i < 4; ++i) {
        const Vector2 texel = AtlasTexel(i);
        EXPECT_NEAR(texel.x,
                    static_cast<float>(white.texels.x) + 0.5f * static_cast<float>(white.texels.width),
                    1e-3f);
        EXPECT_NEAR(texel.y,
                    static_cast<float>(white.texels.y) + 0.5f * static_cast<float>(white.texels.height),
                    1e-3f);
    }
}

TEST_F(AtlasWalkerTest, ARepaintedTextureIsCopiedAgainAndItsPageUploaded) {
    auto texture = Solid(16, {255, 0, 0, 255});
    Filled(Box(scene.Root(), "Icon", {16, 16}), Color::White()).SetSprite(SpriteOf(texture, {0, 0, 16, 16}));
    DrawBoth();
    // The region is copied, not kept as a pointer, so that the later checks use the place it had
    // before the repaint.
    const AtlasRegion region = *atlas.Place(*texture);
    const std::uint64_t pageVersion = region.page->Version();
    DrawBoth();
    // A page's version must stay put in an unchanged frame, because a rising version is what
    // signals a new upload.
    EXPECT_EQ(region.page->Version(), pageVersion) << "nothing changed, nothing to upload";

    texture->Fill(Color32{0, 0, 255, 255});
    texture->Apply();
    DrawBoth();
    // An offset of 8 lands in the middle of the 16-texel square, well clear of its edges.
    EXPECT_EQ(region.page->GetPixel(region.texels.x + 8, region.texels.y + 8), (Color32{0, 0, 255, 255}));
    EXPECT_GT(region.page->Version(), pageVersion);
    // The reported change covers just this texture's slot, not the whole page.
    EXPECT_EQ(region.page->ChangedSince(pageVersion), region.slot);
}

TEST_F(AtlasWalkerTest, ASpriteSwappedForANewTextureShowsTheNewPixelsAndTheOldSpaceIsGivenBack) {
    auto& image = Filled(Box(scene.Root(), "Piece", {16, 16}), Color::White());
    image.SetSprite(SpriteOf(Solid(16, {255, 0, 0, 255}), {0, 0, 16, 16}));
    DrawBoth();
    EXPECT_EQ(atlas.PlacedTextureCount(), 1u);
    // The image held the only reference: the red texture dies here.
    auto blue = Solid(16, {0, 0, 255, 255});
    // The blue texture was created while the red one was still alive, so the two cannot share an
    // address. The swap then releases the red one, and the next draw has to drop its entry.
    image.SetSprite(SpriteOf(blue, {0, 0, 16, 16}));
    DrawBoth();
    const AtlasRegion* region = atlas.Place(*blue);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->page->GetPixel(region->texels.x + 8, region->texels.y + 8), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(atlas.PlacedTextureCount(), 1u) << "the red texture's entry is gone";
}

TEST_F(AtlasWalkerTest, LargeAndExcludedTexturesAreDrawnAsTheyAre) {
    // One texel over the limit in width alone is enough to keep a texture out of the atlas.
    auto large = std::make_shared<Texture>(TextureAtlas::MaxPlacedSize + 1, 8);
    auto excluded = Solid(8, {255, 255, 255, 255});
    excluded->SetAtlasAllowed(false);
    Filled(Box(scene.Root(), "Backdrop", {100, 100}), Color::White())
        .SetSprite(SpriteOf(large, {0, 0, static_cast<float>(large->Width()), 8}));
    Filled(Box(scene.Root(), "Live", {8, 8}), Color::White()).SetSprite(SpriteOf(excluded, {0, 0, 8, 8}));
    DrawBoth();
    ASSERT_EQ(atlasList.Commands().size(), 2u);
    EXPECT_EQ(atlasList.Commands()[0].texture, large.get());
    EXPECT_EQ(atlasList.Commands()[1].texture, excluded.get());
    // The far corner of the backdrop still has u = 1, so the coordinates refer to its own texture
    // and were not remapped to a page.
    EXPECT_EQ(atlasList.Vertices()[2].u, 1.0f);
}

} // namespace
} // namespace Zarvek::Platform
