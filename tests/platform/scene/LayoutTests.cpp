/*
 * Checks the sizes and positions that layout groups, size fitters and layout elements give to
 * nodes, and when those results are applied. The Layout fixture owns a scene; a test builds nodes
 * with Box or Item, calls Frame to settle pending layout, and then compares rectangles measured
 * from the parent's lower-left corner. Because y points up, the rows of a column are expected at
 * falling y values. Two value-parameterized suites run tables of cases, one for sharing a row's
 * width and one for image sizes. The rest covers when layout is applied, resize notifications and
 * labels measured through FakeTextBackend.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "FakeTextBackend.h"
#include "platform/gfx/Sprite.h"
#include "platform/scene/ContentSizeFitter.h"
#include "platform/scene/GridLayoutGroup.h"
#include "platform/scene/HorizontalLayoutGroup.h"
#include "platform/scene/IRectResizedHandler.h"
#include "platform/scene/Image.h"
#include "platform/scene/Label.h"
#include "platform/scene/LayoutElement.h"
#include "platform/scene/LayoutRebuilder.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scene/VerticalLayoutGroup.h"

namespace Zarvek::Platform {
namespace {

constexpr float Tolerance = 1e-3f;

// A node's rectangle relative to its parent's lower-left corner, y up.
Rect InParent(const Node& node) {
    // Corner 0 is used as the lower left and corner 2 as the upper right, so this suits nodes that
    // are not rotated. The node must have a parent.
    const auto corners = node.GetWorldCorners();
    const Vector2 origin = node.Parent()->GetWorldCorners()[0];
    return {corners[0].x - origin.x, corners[0].y - origin.y, corners[2].x - corners[0].x,
            corners[2].y - corners[0].y};
}

void ExpectRect(const Node& node, Rect expected) {
    const Rect r = InParent(node);
    EXPECT_NEAR(r.x, expected.x, Tolerance) << node.Name();
    EXPECT_NEAR(r.y, expected.y, Tolerance) << node.Name();
    EXPECT_NEAR(r.width, expected.width, Tolerance) << node.Name();
    EXPECT_NEAR(r.height, expected.height, Tolerance) << node.Name();
}

// A scene with helpers for sized boxes and children with fixed layout values.
class Layout : public testing::Test {
protected:
    // The size is set on the node itself, so a group that does not control its children keeps it.
    // Under a fitter, the fitted axis is overwritten.
    Node& Box(Node& parent, const char* name, Vector2 size) {
        Node& node = parent.CreateChild(name);
        node.SetSizeDelta(size);
        return node;
    }
    // A child with fixed min and preferred sizes (negative = unset) and flexible values.
    Node& Item(Node& parent, const char* name, Vector2 min, Vector2 preferred, Vector2 flexible = {-1, -1}) {
        Node& node = parent.CreateChild(name);
        auto& element = node.AddComponent<LayoutElement>();
        // A value of -1 leaves that property unset, so the element gives no answer for it and
        // other sources on the node can.
        element.SetMinWidth(min.x);
        element.SetMinHeight(min.y);
        element.SetPreferredWidth(preferred.x);
        element.SetPreferredHeight(preferred.y);
        element.SetFlexibleWidth(flexible.x);
        element.SetFlexibleHeight(flexible.y);
        return node;
    }
    // Layout changes are only marked as pending until this runs, so sizes read before it are the
    // old ones.
    void Frame() { scene.SettleLayout(); }

    Scene scene;
};

// The kit's cards: a column of fixed-height rows whose height follows its content.
TEST_F(Layout, ColumnUnderAFitterIsTheSumOfRowsPaddingAndSpacing) {
    Node& card = Box(scene.Root(), "Card", {600, 0});
    auto& column = card.AddComponent<VerticalLayoutGroup>();
    // The padding order is left, right, top, bottom, as the expected values show: the lowest row
    // starts 36 above the card's bottom edge and the sides take 34 each.
    column.SetPadding({34, 34, 32, 36});
    column.SetSpacing(18);
    column.SetChildAlignment(Alignment::MiddleCenter);
    column.SetChildControlWidth(true);
    column.SetChildControlHeight(true);
    column.SetChildForceExpandWidth(true);
    card.AddComponent<ContentSizeFitter>().SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    Node& a = Item(card, "A", {-1, 72}, {-1, 72});
    Node& b = Item(card, "B", {-1, 74}, {-1, 74});
    Node& c = Item(card, "C", {-1, 34}, {-1, 34});
    Frame();

    // The sum is 284. The card began with height 0, so the whole height comes from the fitter.
    EXPECT_NEAR(card.Size().y, 32 + 72 + 18 + 74 + 18 + 34 + 36, Tolerance);
    // Positions build up from the bottom: C at 36, B at 36 + 34 + 18 = 88 and A at 88 + 74 + 18 =
    // 180. A ends at 252, which leaves the top padding of 32. The width is 600 - 68 = 532.
    ExpectRect(a, {34, 36 + 34 + 18 + 74 + 18, 532, 72});
    ExpectRect(b, {34, 36 + 34 + 18, 532, 74});
    ExpectRect(c, {34, 36, 532, 34});
}

TEST_F(Layout, ForceExpandedRowSplitsItsWidthEvenly) {
    Node& bar = Box(scene.Root(), "Bottom", {720, 110});
    auto& row = bar.AddComponent<HorizontalLayoutGroup>();
    row.SetPadding({30, 30, 12, 12});
    row.SetSpacing(20);
    row.SetChildControlWidth(true);
    row.SetChildControlHeight(true);
    row.SetChildForceExpandWidth(true);
    row.SetChildForceExpandHeight(true);
    // The two children have no layout values of their own, so their size comes entirely from the
    // forced expansion.
    Node& restart = bar.CreateChild("Restart");
    Node& menu = bar.CreateChild("Menu");
    Frame();

    // 720 less 60 of padding and 20 of spacing leaves 640, so each child gets 320. The height is
    // 110 - 24 = 86.
    const float each = (720 - 60 - 20) / 2.0f;
    ExpectRect(restart, {30, 12, each, 86});
    ExpectRect(menu, {30 + each + 20, 12, each, 86});
}

// Two children of a row: their min, preferred and flexible widths and what they get.
struct MainAxisCase {
    const char* name;
    float width;
    // Only the x values matter here, because the row controls width alone; the table leaves the y
    // values unset.
    Vector2 minA, prefA, flexA;
    Vector2 minB, prefB, flexB;
    float expectedA, expectedB;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const MainAxisCase& c, std::ostream* os) {
    *os << c.name;
}

// Runs the main-axis table.
class MainAxis : public Layout, public testing::WithParamInterface<MainAxisCase> {};

// Children grow from min to preferred as room allows, then share what is left by flexibility.
TEST_P(MainAxis, SharesTheRowByMinPreferredAndFlexible) {
    const MainAxisCase& c = GetParam();
    Node& rowNode = Box(scene.Root(), "Row", {c.width, 50});
    auto& row = rowNode.AddComponent<HorizontalLayoutGroup>();
    row.SetSpacing(10);
    row.SetChildControlWidth(true);
    Node& a = Item(rowNode, "A", c.minA, c.prefA, c.flexA);
    Node& b = Item(rowNode, "B", c.minB, c.prefB, c.flexB);
    Frame();
    EXPECT_NEAR(a.Size().x, c.expectedA, Tolerance);
    EXPECT_NEAR(b.Size().x, c.expectedB, Tolerance);
    // The second child follows the first one's actual end plus the spacing, even when the two
    // together overflow the row.
    EXPECT_NEAR(InParent(b).x, InParent(a).XMax() + 10, Tolerance);
}

// The spacing of 10 comes off first. Halfway: 150 lies midway between mins of 100 and preferreds
// of 200, so each gets 75. Below min: 40 cannot hold 50 + 30, so both keep their min and overflow.
// Surplus: 600 - 200 = 400 is split 1 to 3, giving 100 + 100 and 100 + 300. In the last case the
// preferred 80 is raised to the min of 120, and with no flexibility the rest of the row stays
// empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, MainAxis,
    testing::Values(
        MainAxisCase{"HalfwayBetweenMinAndPreferred",
                     160,
                     {50, -1},
                     {100, -1},
                     {-1, -1},
                     {50, -1},
                     {100, -1},
                     {-1, -1},
                     75,
                     75},
        MainAxisCase{
            "BelowMinKeepsMin", 50, {50, -1}, {100, -1}, {-1, -1}, {30, -1}, {40, -1}, {-1, -1}, 50, 30},
        MainAxisCase{"SurplusByFlexibility",
                     610,
                     {-1, -1},
                     {100, -1},
                     {1, -1},
                     {-1, -1},
                     {100, -1},
                     {3, -1},
                     200,
                     400},
        MainAxisCase{"PreferredNeverBelowMin",
                     300,
                     {120, -1},
                     {80, -1},
                     {-1, -1},
                     {-1, -1},
                     {20, -1},
                     {-1, -1},
                     120,
                     20}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Layout, RunWithoutFlexibleRoomIsPlacedByAlignment) {
    Node& logo = Box(scene.Root(), "Logo", {600, 136});
    auto& row = logo.AddComponent<HorizontalLayoutGroup>();
    row.SetSpacing(12);
    row.SetChildAlignment(Alignment::MiddleCenter);
    Node& x = Box(logo, "X", {124, 124});
    Node& o = Box(logo, "O", {124, 124});
    Frame();
    // The two boxes and the gap take 260 of 600, so the run starts at 170 and the second box at
    // 306. Vertically (136 - 124) / 2 gives 6.
    const float start = (600 - 124 - 12 - 124) / 2.0f;
    ExpectRect(x, {start, 6, 124, 124});
    ExpectRect(o, {start + 136, 6, 124, 124});
}

TEST_F(Layout, UncontrolledForceExpandedChildrenAreSpacedOutKeepingTheirSize) {
    Node& rowNode = Box(scene.Root(), "Row", {300, 20});
    auto& row = rowNode.AddComponent<HorizontalLayoutGroup>();
    row.SetChildAlignment(Alignment::MiddleCenter);
    // The row does not control widths, so expanding enlarges the slots and not the children. The
    // first box starts at 75 - 6 = 69 and the second at 150 + 69 = 219; (20 - 12) / 2 gives the
    // height offset of 4.
    row.SetChildForceExpandWidth(true);
    Node& a = Box(rowNode, "A", {12, 12});
    Node& b = Box(rowNode, "B", {12, 12});
    Frame();
    // Each gets a 150-wide slot and sits in its middle.
    ExpectRect(a, {69, 4, 12, 12});
    ExpectRect(b, {219, 4, 12, 12});
}

TEST_F(Layout, CrossAxisFillsWhenFlexibleAndStopsAtPreferredOtherwise) {
    Node& colNode = Box(scene.Root(), "Col", {400, 300});
    auto& column = colNode.AddComponent<VerticalLayoutGroup>();
    column.SetPadding({10, 10, 0, 0});
    column.SetChildAlignment(Alignment::UpperRight);
    column.SetChildControlWidth(true);
    column.SetChildControlHeight(true);
    Node& fixed = Item(colNode, "Fixed", {-1, 20}, {200, 20});
    Node& flexible = Item(colNode, "Flexible", {-1, 20}, {200, 20}, {1, -1});
    Frame();
    // Without flexibility the width stops at the preferred 200, and the right alignment puts it at
    // 400 - 10 - 200 = 190. The flexible child fills the 380 between the paddings.
    ExpectRect(fixed, {190, 280, 200, 20});
    ExpectRect(flexible, {10, 260, 380, 20});
}

TEST_F(Layout, InactiveAndIgnoringChildrenAreSkipped) {
    Node& colNode = Box(scene.Root(), "Col", {100, 300});
    auto& column = colNode.AddComponent<VerticalLayoutGroup>();
    column.SetChildControlHeight(true);
    Node& glow = Box(colNode, "Glow", {372, 252});
    glow.AddComponent<LayoutElement>().SetIgnoreLayout(true);
    Node& hidden = Item(colNode, "Hidden", {-1, 40}, {-1, 40});
    hidden.SetActive(false);
    Node& shown = Item(colNode, "Shown", {-1, 30}, {-1, 30});
    Frame();
    // Only Shown takes up room: its bottom is at 300 - 30 = 270. The column does not control
    // widths, so the child keeps its own 100.
    ExpectRect(shown, {0, 270, 100, 30});
    EXPECT_NEAR(glow.Size().x, 372, Tolerance);
    // The preferred size has to skip the same children as the placement does; otherwise a fitter
    // would leave room for nothing.
    EXPECT_NEAR(LayoutRebuilder::PreferredSize(colNode, LayoutAxis::Vertical), 30, Tolerance);

    hidden.SetActive(true);
    Frame();
    // Hidden now takes the top 40, which pushes Shown down to 300 - 40 - 30 = 230.
    ExpectRect(shown, {0, 230, 100, 30});
    hidden.SetActive(false);
    Frame();
    ExpectRect(shown, {0, 270, 100, 30});
    colNode.SetActive(false);
    // The child is switched on while its parent is inactive. The column must pick the change up
    // when it becomes active again.
    hidden.SetActive(true);
    colNode.SetActive(true);
    Frame();
    ExpectRect(shown, {0, 230, 100, 30});

    // Switching a layout element that ignores layout on and off.
    auto& ignorer = hidden.AddComponent<LayoutElement>();
    // This is a second LayoutElement on the node; the one added by Item still asks for a height of
    // 40. Ignoring takes effect only while the ignoring component is enabled and present, so
    // disabling or destroying it brings the 40 back.
    ignorer.SetIgnoreLayout(true);
    ignorer.SetEnabled(false);
    Frame();
    ExpectRect(shown, {0, 230, 100, 30});
    ignorer.SetEnabled(true);
    Frame();
    ExpectRect(shown, {0, 270, 100, 30});
    ignorer.Destroy();
    Frame();
    ExpectRect(shown, {0, 230, 100, 30});
}

// The board: 8 columns of cell c with gap g, centred in a board of exactly 8c + 7g.
TEST_F(Layout, GridPlacesCellsRowByRowFromTheTop) {
    const float c = 82.3077f;
    const float g = c * 0.051282052f;
    const float content = 8 * c + 7 * g;
    Node& board = Box(scene.Root(), "Board", {content, content});
    auto& grid = board.AddComponent<GridLayoutGroup>();
    grid.SetColumnCount(8);
    grid.SetCellSize({c, c});
    grid.SetSpacing({g, g});
    grid.SetChildAlignment(Alignment::MiddleCenter);
    // The cells fill a row before the next one starts, so index 29 is named Cell_3_5: row 3,
    // column 5.
    for (int i = 0; i < 64; ++i) {
        board.CreateChild("Cell_" + std::to_string(i / 8) + "_" + std::to_string(i % 8));
    }
    Frame();
    for (auto [row, col] : {std::pair{0, 0}, std::pair{3, 5}, std::pair{7, 7}}) {
        const Node& cell = *board.FindChild("Cell_" + std::to_string(row) + "_" + std::to_string(col));
        // Neighbouring cells are c + g apart. Row 0 touches the top of the board, so its lower
        // edge is at content - c, and each further row lies one step lower.
        ExpectRect(cell, {(c + g) * col, content - c - (c + g) * row, c, c});
    }
    EXPECT_NEAR(LayoutRebuilder::PreferredSize(board, LayoutAxis::Horizontal), content, 1e-2f);
}

TEST_F(Layout, GridBlockIsAlignedWhenItHasFewerCells) {
    Node& board = Box(scene.Root(), "Board", {100, 100});
    auto& grid = board.AddComponent<GridLayoutGroup>();
    grid.SetColumnCount(4);
    grid.SetCellSize({10, 10});
    grid.SetSpacing({2, 2});
    grid.SetChildAlignment(Alignment::MiddleCenter);
    Node& first = board.CreateChild("A");
    board.CreateChild("B");
    Frame();
    // The block is as wide as its two cells and not the four columns allowed: 10 + 2 + 10 = 22, so
    // it starts at (100 - 22) / 2 = 39. Its one row gives (100 - 10) / 2 = 45.
    ExpectRect(first, {39, 45, 10, 10});
}

TEST_F(Layout, LayoutElementWinsOverOtherSources) {
    Node& holder = Box(scene.Root(), "Holder", {300, 300});
    auto& column = holder.AddComponent<VerticalLayoutGroup>();
    column.SetChildControlHeight(true);
    Item(holder, "A", {-1, 50}, {-1, 50});
    Frame();
    EXPECT_NEAR(LayoutRebuilder::PreferredSize(holder, LayoutAxis::Vertical), 50, Tolerance);
    auto& element = holder.AddComponent<LayoutElement>();
    // The element sets no min yet, so the min of 50 still comes from the column and lifts the
    // preferred 20 back up.
    element.SetPreferredHeight(20);
    Frame();
    // Preferred never falls below the min the group still offers.
    EXPECT_NEAR(LayoutRebuilder::PreferredSize(holder, LayoutAxis::Vertical), 50, Tolerance);
    // Now the element answers for the min as well. It takes precedence over the column even though
    // its value is smaller, so both sizes become 20.
    element.SetMinHeight(20);
    Frame();
    EXPECT_NEAR(LayoutRebuilder::PreferredSize(holder, LayoutAxis::Vertical), 20, Tolerance);
    EXPECT_NEAR(LayoutRebuilder::MinSize(holder, LayoutAxis::Vertical), 20, Tolerance);
    EXPECT_NEAR(LayoutRebuilder::FlexibleSize(holder, LayoutAxis::Vertical), 0, Tolerance);
}

// The settings stack: blocks sized by their own fitters and columns, stacked top-down.
TEST_F(Layout, NestedColumnsSettleInOnePass) {
    Node& stackNode = scene.Root().CreateChild("Stack");
    stackNode.SetAnchors({0, 0}, {1, 1});
    // The offsets take 104 from the bottom and 112 from the top of the 1280-high canvas, which
    // leaves 1064 for the stack.
    stackNode.SetOffsetMin({0, 104});
    stackNode.SetOffsetMax({0, -112});
    auto& stack = stackNode.AddComponent<VerticalLayoutGroup>();
    stack.SetSpacing(14);
    stack.SetChildAlignment(Alignment::UpperCenter);
    stack.SetChildControlHeight(true);
    Node* blocks[2];
    for (int i = 0; i < 2; ++i) {
        Node& block = Box(stackNode, i == 0 ? "Themes" : "Strike", {560, 0});
        auto& inner = block.AddComponent<VerticalLayoutGroup>();
        inner.SetSpacing(7);
        inner.SetChildControlWidth(true);
        inner.SetChildControlHeight(true);
        inner.SetChildForceExpandWidth(true);
        // A block's height depends on its rows, and the stack's placement depends on the block's
        // height. Inner sizes therefore have to be known before the outer column places anything,
        // all within the single Frame below.
        block.AddComponent<ContentSizeFitter>().SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
        Item(block, "Header", {-1, 38}, {-1, 38});
        Item(block, "Row", {-1, 64}, {-1, 64});
        blocks[i] = &block;
    }
    Frame();
    const float blockHeight = 38 + 7 + 64;
    const float stackHeight = 1280 - 216;
    // Each block is 109 high. The first starts at 1064 - 109 = 955 and the second at 1064 - 218 -
    // 14 = 832. The stack leaves widths alone, so centring gives (720 - 560) / 2 = 80.
    ExpectRect(*blocks[0], {80, stackHeight - blockHeight, 560, blockHeight});
    ExpectRect(*blocks[1], {80, stackHeight - 2 * blockHeight - 14, 560, blockHeight});
    ExpectRect(*blocks[0]->FindChild("Row"), {0, 0, 560, 64});
}

TEST_F(Layout, ChangesWaitForTheFrameUnlessRebuiltImmediately) {
    Node& colNode = Box(scene.Root(), "Col", {100, 200});
    auto& column = colNode.AddComponent<VerticalLayoutGroup>();
    column.SetChildControlHeight(true);
    Node& item = Item(colNode, "Item", {-1, 30}, {-1, 30});
    Frame();
    EXPECT_FALSE(scene.HasPendingLayout());

    item.GetComponent<LayoutElement>()->SetPreferredHeight(60);
    EXPECT_TRUE(scene.HasPendingLayout());
    // The old height is still in place, because the change has only been marked as pending.
    EXPECT_NEAR(item.Size().y, 30, Tolerance);
    // Applies the new height at once, with no Frame in between.
    LayoutRebuilder::RebuildLayoutImmediate(colNode);
    EXPECT_NEAR(item.Size().y, 60, Tolerance);

    column.SetSpacing(5);
    Item(colNode, "Second", {-1, 10}, {-1, 10});
    Frame();
    // Second lies below the 60-high item and the new gap: 200 - 60 - 5 - 10 = 125.
    EXPECT_NEAR(InParent(*colNode.FindChild("Second")).y, 200 - 60 - 5 - 10, Tolerance);
}

TEST_F(Layout, ResizingTheWindowRelaysOutStretchedDescendants) {
    Node& panel = scene.Root().CreateChild("Panel");
    panel.SetAnchors({0, 0}, {1, 1});
    panel.SetSizeDelta({0, 0});
    Node& bar = panel.CreateChild("Bar");
    bar.SetAnchors({0, 0}, {1, 0});
    bar.SetSizeDelta({0, 100});
    auto& row = bar.AddComponent<HorizontalLayoutGroup>();
    row.SetChildControlWidth(true);
    row.SetChildForceExpandWidth(true);
    Node& a = bar.CreateChild("A");
    bar.CreateChild("B");
    Frame();
    EXPECT_NEAR(a.Size().x, 360, Tolerance);
    // The bar gets its width through anchors alone, two levels below the root. The row must be
    // laid out again although none of its own properties changed, going from 720 / 2 to 1280 / 2
    // per child.
    scene.SetWindowSize(1280, 720);
    Frame();
    EXPECT_NEAR(a.Size().x, 640, Tolerance);
}

// Counts its notifications; optionally changes its own size each time it hears one.
class ResizeProbe : public Component, public IRectResizedHandler {
public:
    ResizeProbe(Node& node, bool grow) : Component(node), _grow(grow) {}
    void OnRectResized() override {
        ++calls;
        if (_grow) {
            // Changing the size inside the notification causes another one, so a growing probe
            // never settles by itself.
            GetNode().SetSizeDelta(GetNode().SizeDelta() + Vector2{1, 0});
        }
    }
    int calls = 0;

private:
    bool _grow;
};

TEST_F(Layout, ResizeHandlersHearEnableAndEverySizeChange) {
    Node& root = scene.Root();
    auto& probe = root.AddComponent<ResizeProbe>(false);
    Frame();
    EXPECT_EQ(probe.calls, 1); // enabled
    Frame();
    EXPECT_EQ(probe.calls, 1);
    scene.SetWindowSize(1280, 720);
    Frame();
    EXPECT_EQ(probe.calls, 2);
    // Setting the size it already has is no change, so the handler is not called.
    scene.SetWindowSize(1280, 720);
    Frame();
    EXPECT_EQ(probe.calls, 2);
    probe.SetEnabled(false);
    scene.SetWindowSize(720, 1280);
    Frame();
    EXPECT_EQ(probe.calls, 2);
    // Enabling calls the handler once more, which lets a component catch up with resizes it missed
    // while it was off.
    probe.SetEnabled(true);
    Frame();
    EXPECT_EQ(probe.calls, 3);
}

TEST_F(Layout, ResizeHandlersThatKeepResizingSettleInBoundedPasses) {
    Node& node = Box(scene.Root(), "Restless", {10, 10});
    auto& probe = node.AddComponent<ResizeProbe>(true);
    Frame();
    // The scene stops after a fixed number of passes, so a node that keeps resizing itself cannot
    // hang a frame. The work left over carries on in the next Frame, which doubles the count.
    EXPECT_EQ(probe.calls, Scene::MaxSettlePasses);
    Frame();
    EXPECT_EQ(probe.calls, 2 * Scene::MaxSettlePasses);
}

TEST_F(Layout, SizeChangesByLayoutReachResizeHandlers) {
    Node& colNode = Box(scene.Root(), "Col", {100, 200});
    auto& column = colNode.AddComponent<VerticalLayoutGroup>();
    column.SetChildControlHeight(true);
    Node& item = Item(colNode, "Item", {-1, 30}, {-1, 30});
    auto& probe = item.AddComponent<ResizeProbe>(false);
    Frame();
    // The first settling may call the probe more than once, so the test counts from here instead
    // of assuming a number.
    const int afterFirst = probe.calls;
    item.GetComponent<LayoutElement>()->SetPreferredHeight(40);
    Frame();
    EXPECT_EQ(probe.calls, afterFirst + 1);
}

// An image's sprite, type and multiplier, and the preferred size they give.
struct ImageCase {
    const char* name;
    bool hasSprite;
    Image::Type type;
    float multiplier;
    Vector2 expected;
};

void PrintTo(const ImageCase& c, std::ostream* os) {
    *os << c.name;
}

// Runs the image preferred-size table.
class ImagePreferredSize : public Layout, public testing::WithParamInterface<ImageCase> {};

TEST_P(ImagePreferredSize, FollowsTheSpriteAndTheMultiplier) {
    const ImageCase& c = GetParam();
    Node& node = Box(scene.Root(), "Icon", {10, 10});
    auto& image = node.AddComponent<Image>();
    if (c.hasSprite) {
        auto texture = std::make_shared<Texture>(64, 32);
        // The border sums are 10 + 6 = 16 across and 4 + 8 = 12 down; the sliced cases in the
        // table build on them.
        image.SetSprite(std::make_shared<Sprite>(texture, Rect{0, 0, 64, 32}, Vector2{0.5f, 0.5f}, 100.0f,
                                                 SpriteBorder{10, 4, 6, 8}));
    }
    image.SetType(c.type);
    image.SetPixelsPerUnitMultiplier(c.multiplier);
    Frame();
    EXPECT_NEAR(LayoutRebuilder::PreferredSize(node, LayoutAxis::Horizontal), c.expected.x, Tolerance);
    EXPECT_NEAR(LayoutRebuilder::PreferredSize(node, LayoutAxis::Vertical), c.expected.y, Tolerance);
}

// A simple image asks for its sprite's pixels divided by the multiplier, so 64 by 32 at 2 gives 32
// by 16. A sliced one asks for the sum of its borders, 16 by 12. A multiplier of 0 acts as 0.01,
// which avoids dividing by zero and gives 1600 by 1200.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImagePreferredSize,
    testing::Values(ImageCase{"Plain", false, Image::Type::Simple, 1, {0, 0}},
                    ImageCase{"Simple", true, Image::Type::Simple, 1, {64, 32}},
                    ImageCase{"SimpleDoubleDensity", true, Image::Type::Simple, 2, {32, 16}},
                    ImageCase{"SlicedSumsItsBorders", true, Image::Type::Sliced, 1, {16, 12}},
                    ImageCase{"ZeroMultiplierIsClamped", true, Image::Type::Sliced, 0, {1600, 1200}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Layout, LabelsOfferTheirTextSizeAndWrappedHeightForTheirWidth) {
    Testing::FakeTextBackend text;
    scene.SetTextBackend(&text);
    Node& card = Box(scene.Root(), "Card", {0, 0});
    auto& column = card.AddComponent<VerticalLayoutGroup>();
    column.SetChildControlWidth(true);
    column.SetChildControlHeight(true);
    auto& fitter = card.AddComponent<ContentSizeFitter>();
    // The card starts at 0 by 0 and both axes are fitted, so its size is exactly what the label
    // asks for.
    fitter.SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
    fitter.SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    auto& title = card.CreateChild("Title").AddComponent<Label>();
    title.SetFontSize(20);
    title.SetWrap(false);
    title.SetText("Игра по сети"); // 12 characters, 10 units each
    Frame();
    EXPECT_NEAR(card.Size().x, 120, Tolerance);
    EXPECT_NEAR(card.Size().y, 20, Tolerance);

    // A wrapping label under a fixed width grows downwards.
    Node& box = Box(scene.Root(), "Box", {80, 0});
    auto& boxColumn = box.AddComponent<VerticalLayoutGroup>();
    boxColumn.SetChildControlWidth(true);
    boxColumn.SetChildControlHeight(true);
    box.AddComponent<ContentSizeFitter>().SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    auto& body = box.CreateChild("Body").AddComponent<Label>();
    body.SetFontSize(20);
    // At 10 units per character two words need 90, more than the 80 available, so each word gets
    // its own line: 3 * 20 = 60 high. The preferred width is still the unwrapped 14 * 10 = 140.
    body.SetText("aaaa bbbb cccc");
    Frame();
    EXPECT_NEAR(box.Size().y, 60, Tolerance);
    EXPECT_NEAR(body.PreferredWidth(), 140, Tolerance);

    // An idle frame and a colour change must not measure text again, because neither affects its
    // size. New text must, and five letters bring the card down to 50.
    const int calls = text.measureCalls;
    Frame();
    title.SetColor({1, 0, 0, 1});
    Frame();
    EXPECT_EQ(text.measureCalls, calls);
    title.SetText("Назад");
    Frame();
    EXPECT_NEAR(card.Size().x, 50, Tolerance);
    // The backend is a local variable and the scene belongs to the fixture, which outlives the
    // test body, so the pointer has to be cleared before the backend is destroyed.
    scene.SetTextBackend(nullptr);
}

} // namespace
} // namespace Zarvek::Platform
