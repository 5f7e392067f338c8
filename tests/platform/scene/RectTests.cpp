/*
 * Checks how anchors, pivots, offsets, scale and rotation turn into rectangles on the canvas, and
 * how the window size sets the canvas scale. Most checks read world corners, either directly or
 * through CanvasRect, and compare them with hand-computed numbers. A new scene has a 720 x 1280
 * canvas with its origin at the lower left and y pointing up, and the expected values rest on
 * that. Two tables drive the parameterised tests; the other tests cover single cases.
 */
#include <gtest/gtest.h>

#include <array>
#include <ostream>

#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

namespace Zarvek::Platform {
namespace {

// Absolute slack in canvas units. Rotation and scaling go through floating point, so exact
// equality would fail on rounding.
constexpr float Tolerance = 1e-3f;

void ExpectNear(Vector2 actual, Vector2 expected) {
    EXPECT_NEAR(actual.x, expected.x, Tolerance);
    EXPECT_NEAR(actual.y, expected.y, Tolerance);
}

// A node's rectangle in canvas units, corner to corner (no scale or rotation involved).
Rect CanvasRect(const Node& node) {
    // Corner 0 is the lower left and corner 2 the one diagonally opposite, so their difference is
    // the width and height. Under rotation that would no longer hold.
    const auto corners = node.GetWorldCorners();
    return {corners[0].x, corners[0].y, corners[2].x - corners[0].x, corners[2].y - corners[0].y};
}

// Anchors, pivot and offsets of one node, and the rectangle they must give.
struct OffsetCase {
    // Becomes part of the generated test name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    // Anchors are fractions of the parent's size; offsets are distances in units from the anchor
    // points to the rectangle's lower-left and upper-right corners.
    Vector2 anchorMin, anchorMax, pivot, offsetMin, offsetMax;
    Rect expected; // in the 720 x 1280 canvas
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of its
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const OffsetCase& c, std::ostream* os) {
    *os << c.name;
}

// Runs the offsets table.
class RectFromOffsets : public testing::TestWithParam<OffsetCase> {};

TEST_P(RectFromOffsets, PlacesTheRectangle) {
    const OffsetCase& c = GetParam();
    Scene scene;
    Node& node = scene.Root().CreateChild("N");
    // Anchors come first because the offsets are measured from them.
    node.SetAnchors(c.anchorMin, c.anchorMax);
    node.SetPivot(c.pivot);
    node.SetOffsetMin(c.offsetMin);
    node.SetOffsetMax(c.offsetMax);
    const Rect r = CanvasRect(node);
    EXPECT_NEAR(r.x, c.expected.x, Tolerance);
    EXPECT_NEAR(r.y, c.expected.y, Tolerance);
    EXPECT_NEAR(r.width, c.expected.width, Tolerance);
    EXPECT_NEAR(r.height, c.expected.height, Tolerance);
    // Reading both offsets back shows that setting the maximum did not disturb the minimum set
    // before it.
    ExpectNear(node.OffsetMin(), c.offsetMin);
    ExpectNear(node.OffsetMax(), c.offsetMax);
}

// Each edge is anchor times parent size plus offset. TopBand has both y anchors at 1, so it runs
// from 1280 - 234 = 1046 to 1280 - 24 = 1256, a height of 210. PointAnchorOddPivot starts from
// (360, 640) and spans (350, 620) to (390, 680); its pivot does not move the rectangle, since the
// offsets alone fix the edges.
INSTANTIATE_TEST_SUITE_P(
    Cases, RectFromOffsets,
    testing::Values(
        // The settings slider: 224 in from the left, 104 from the right, 20 free above and below.
        OffsetCase{"Slider", {0, 0}, {1, 1}, {0.5f, 0.5f}, {224, 20}, {-104, -20}, {224, 20, 392, 1240}},
        OffsetCase{
            "StretchWithInsets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {30, 40}, {-30, -30}, {30, 40, 660, 1210}},
        OffsetCase{"TopBand", {0, 1}, {1, 1}, {0.5f, 1.0f}, {0, -234}, {0, -24}, {0, 1046, 720, 210}},
        OffsetCase{"PointAnchorOddPivot",
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0.0f, 1.0f},
                   {-10, -20},
                   {30, 40},
                   {350, 620, 40, 60}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Rect, SizeFollowsParentAndSizeDelta) {
    Scene scene;
    Node& bar = scene.Root().CreateChild("Bottom");
    bar.SetAnchors({0, 0}, {1, 0});
    bar.SetPivot({0.5f, 0.0f});
    // The size delta is added to the anchor span: the width is 720 + 0 and the height 0 + 110.
    bar.SetSizeDelta({0, 110});
    // With the pivot on the bottom edge and the anchors at the parent's bottom, 24 is the height
    // of the bar's lower edge.
    bar.SetAnchoredPosition({0, 24});
    ExpectNear(bar.Size(), {720, 110});
    const Rect r = CanvasRect(bar);
    EXPECT_NEAR(r.y, 24.0f, Tolerance);

    // The settings stack: offset min (0, 104), offset max (0, -112).
    Node& stack = scene.Root().CreateChild("Stack");
    stack.SetAnchors({0, 0}, {1, 1});
    stack.SetOffsetMin({0, 104});
    stack.SetOffsetMax({0, -112});
    ExpectNear(stack.Size(), {720, 1280 - 216});
}

TEST(Rect, InsetFromParentEdgeAnchorsToThatEdge) {
    Scene scene;
    Node& parent = scene.Root().CreateChild("P");
    parent.SetSizeDelta({200, 100});
    Node& child = parent.CreateChild("C");
    child.SetPivot({0.5f, 0.5f});
    // Each call fixes one axis, so the two together place the child fully. Measured from the
    // parent's lower-left corner, it spans 10 to 60 across and 75 to 95 up.
    child.SetInsetAndSizeFromParentEdge(Node::Edge::Left, 10, 50);
    child.SetInsetAndSizeFromParentEdge(Node::Edge::Top, 5, 20);
    const Rect r = CanvasRect(child);
    const Rect p = CanvasRect(parent);
    EXPECT_NEAR(r.x - p.x, 10.0f, Tolerance);
    // y points up, so the gap at the top is the parent's upper edge minus the child's.
    EXPECT_NEAR(p.YMax() - r.YMax(), 5.0f, Tolerance);
    ExpectNear(child.Size(), {50, 20});
}

TEST(Rect, ScaleAndRotationTurnAboutThePivotWithoutChangingSize) {
    Scene scene;
    Node& node = scene.Root().CreateChild("Bar");
    node.SetSizeDelta({100, 20});
    node.SetPivot({0.0f, 0.5f}); // the left end's middle sits at the canvas centre
    node.SetLocalRotation(90.0f);
    node.SetLocalScale({2.0f, 1.0f, 1.0f});
    // Size reports the unscaled rectangle: still 100 wide, although the scale makes it cover 200
    // units.
    ExpectNear(node.Size(), {100, 20});
    const auto corners = node.GetWorldCorners();
    // Lower-left (0, -10) local -> scaled (0, -10) -> rotated (10, 0) about (360, 640).
    ExpectNear(corners[0], {370, 640});
    // Lower-right (100, -10) -> (200, -10) -> (10, 200).
    ExpectNear(corners[1], {370, 840});
    // Upper-left (0, 10) turns to (-10, 0), which confirms that positive angles turn
    // counter-clockwise.
    ExpectNear(corners[3], {350, 640});
}

TEST(Rect, ChildTransformsCompose) {
    Scene scene;
    Node& parent = scene.Root().CreateChild("P");
    parent.SetSizeDelta({200, 200});
    parent.SetLocalScale({0.5f, 0.5f, 1.0f});
    Node& child = parent.CreateChild("C");
    child.SetSizeDelta({20, 20});
    child.SetAnchoredPosition({100, 0});
    const auto corners = child.GetWorldCorners();
    // The child's centre is 100 units right of the parent's pivot, halved by its scale.
    ExpectNear((corners[0] + corners[2]) * 0.5f, {410, 640});
    // The parent's scale shrinks the child's extent as well as its offset: 20 * 0.5 = 10.
    EXPECT_NEAR(corners[2].x - corners[0].x, 10.0f, Tolerance);
}

// A window size, the canvas scale it gives and the canvas size in units.
struct ScalerCase {
    int width, height;
    float scale;
    Vector2 canvas;
};

// These cases carry no name of their own, so the window size identifies a failing one.
void PrintTo(const ScalerCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height << " window";
}

// Runs the canvas scaler table.
class CanvasScaler : public testing::TestWithParam<ScalerCase> {};

// The scale is sqrt(width / 720 * height / 1280), and the canvas is the window size divided by it.
// For 1000 x 1000 that is sqrt(1.3889 * 0.78125) = 1.04167, giving 960 x 960 units.
TEST_P(CanvasScaler, ScalesByTheGeometricMeanOfBothRatios) {
    const ScalerCase& c = GetParam();
    Scene scene;
    scene.SetWindowSize(c.width, c.height);
    EXPECT_NEAR(scene.ScaleFactor(), c.scale, 1e-4f);
    ExpectNear(scene.Root().Size(), c.canvas);
    const auto corners = scene.Root().GetWorldCorners();
    ExpectNear(corners[0], {0, 0});
}

// Windows shaped like 720 x 1280 change only the scale. The other shapes change the canvas: 1280 x
// 720 gives ratios whose product is 1, so the scale stays 1 and the canvas turns wide.
INSTANTIATE_TEST_SUITE_P(Cases, CanvasScaler,
                         testing::Values(ScalerCase{720, 1280, 1.0f, {720, 1280}},
                                         ScalerCase{1440, 2560, 2.0f, {720, 1280}},
                                         ScalerCase{1280, 720, 1.0f, {1280, 720}},
                                         ScalerCase{1080, 1920, 1.5f, {720, 1280}},
                                         ScalerCase{1000, 1000, 1.0416666f, {960, 960}}));

TEST(CanvasScalerEdge, MinimisedWindowKeepsThePreviousCanvas) {
    Scene scene;
    scene.SetWindowSize(1080, 1920);
    // A zero side would give a scale of 0 and a division by it, so such sizes are ignored as a
    // whole. One bad side is enough, as -5 x 100 shows, and the stored window width stays 1080
    // too.
    scene.SetWindowSize(0, 0);
    scene.SetWindowSize(-5, 100);
    EXPECT_NEAR(scene.ScaleFactor(), 1.5f, 1e-5f);
    EXPECT_EQ(scene.WindowWidth(), 1080);
}

} // namespace
} // namespace Zarvek::Platform
