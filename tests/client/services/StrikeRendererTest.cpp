/*
 * Draws strokes into a headless overlay node and reads the resulting child nodes back: their
 * order, geometry, sprites and colours, and the node and bag that Render reports. Parameterised
 * suites cover the styles, strokes without a direction, and the random spray. For the spray, the
 * renderer draws from the fixture's random source while the test repeats the same draws from a
 * second source on the same seed, so both must make the same calls in the same order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "client/services/StrikeRenderer.h"
#include "client/services/StrikeStyles.h"
#include "tests/client/services/FxSceneFixture.h"

namespace Zarvek::Client::Services::Testing {
namespace {

using Platform::Color;
using Platform::Image;
using Platform::Node;
using Platform::Vector2;
using ::testing::Each;
using ::testing::ElementsAreArray;

// The alpha of 0.4 makes a wrong blend visible: a layer with alpha 0.16 would come out at 0.064 if
// the two were multiplied.
constexpr Color Ink{0.9f, 0.3f, 0.2f, 0.4f};
// Tolerance for positions, lengths and angles that have passed through float roots and rotations.
constexpr float Near = 1e-3f;

TEST(StrikeStylesTest, NamesEveryStyleAndShowsStrayValuesAsNumbers) {
    EXPECT_EQ(StrikeStyles::Count, 3);
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "Растворение"}, {1, "Брызги"}, {2, "Неон"}, {3, "3"}, {-1, "-1"}};
    for (const auto& [value, name] : cases) {
        EXPECT_EQ(StrikeStyles::Name(static_cast<StrikeStyle>(value)), name) << "value " << value;
    }
}

TEST(StrikeRendererSparkCountTest, RoundsHalvesToEvenThenHoldsTwelveToSixtyFour) {
    // A stroke length and the sparks it must carry.
    struct Case {
        float length;
        int sparks;
    };
    // The counts follow length / 7, rounded and then limited: 180 / 7 = 25.7 gives 26, and 500 / 7
    // = 71.4 gives 71 before the cap.
    const std::vector<Case> cases = {
        {0.0f, 12},   // nothing to spread along: the floor
        {70.0f, 12},  // 10, raised
        {73.5f, 12},  // 10.5 rounds to 10, raised
        {91.0f, 13},  // exactly 13
        {94.5f, 14},  // 13.5 rounds up to the even 14
        {115.5f, 16}, // 16.5 rounds down to the even 16
        {122.5f, 18}, // 17.5 rounds up to the even 18
        {180.0f, 26}, // the settings sample
        {500.0f, 64}, // 71, capped
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StrikeRenderer::SparkCount(c.length), c.sparks) << "length " << c.length;
    }
}

// A renderer drawing into the fixture's overlay with the fixture's seeded source.
class StrikeRendererTest : public FxSceneFixture {
protected:
    Node* Draw(std::vector<Vector2> pts, float thick, StrikeStyle style, StrikeRenderer::Bag* bag = nullptr) {
        return renderer.Render(*overlay, pts, thick, Ink, style, bag);
    }
    // Keeps the child order, which is the drawing order, so the i-th bar found here can be
    // compared with the i-th expected layer.
    std::vector<Node*> Named(const std::string& name) const {
        std::vector<Node*> out;
        for (Node* child : Children(*overlay)) {
            if (child->Name() == name) {
                out.push_back(child);
            }
        }
        return out;
    }

    // Takes the base fixture's sprites and random source, which are constructed before this
    // member. Each spray advances random but not replay, so a test that compares the two must let
    // nothing else draw from either first.
    StrikeRenderer renderer{bar, disc, random};
};

// One layer of a stroke as the tree should hold it, bottom to top.
struct Layer {
    std::string name;
    float thickFactor; // bars only
    Color color;       // bars only
};

// A style value and the stroke it must build: its bars bottom to top, whether the sparks
// lie under them, and which bar Render hands back.
struct StyleCase {
    // Held as an int so that the cases can include 3 and -1, which name no style.
    int style;
    std::vector<Layer> bars; // in drawing order
    bool sparksFirst;
    int returnedBar; // index into bars, -1 for nothing
};

// GoogleTest finds this through the namespace of StyleCase, so it has to stay beside the type;
// otherwise a failure would show the parameter as raw bytes.
void PrintTo(const StyleCase& c, std::ostream* os) {
    *os << "style " << c.style;
}

class StrikeStyleTreeTest : public StrikeRendererTest, public ::testing::WithParamInterface<StyleCase> {};

const Color Solid = Ink;
const Color Faint = Ink.WithAlpha(0.16f);
const Color Half = Ink.WithAlpha(0.34f);

// Each case lists the layers with their share of the thickness: at 14, Neon's bars are 26.6, 16.1,
// 14 and 5.88 high, with the narrow core on top. The tests are named by index and not by style
// value, because the minus sign of -1 is not allowed in a test name.
INSTANTIATE_TEST_SUITE_P(Styles, StrikeStyleTreeTest,
                         ::testing::Values(StyleCase{0, {{"Bar", 1.0f, Solid}}, true, 0},
                                           StyleCase{1, {{"Bar", 0.7f, Solid}}, false, -1},
                                           StyleCase{2,
                                                     {{"Bar", 1.9f, Faint},
                                                      {"Bar", 1.15f, Half},
                                                      {"Bar", 1.0f, Solid},
                                                      {"Bar", 0.42f, StrikeRenderer::Core}},
                                                     false,
                                                     3},
                                           // Stray values draw like Dissolve.
                                           StyleCase{3, {{"Bar", 1.0f, Solid}}, true, 0},
                                           StyleCase{-1, {{"Bar", 1.0f, Solid}}, true, 0}),
                         [](const auto& info) { return "Style" + std::to_string(info.index); });

TEST_P(StrikeStyleTreeTest, BuildsTheLayersInOrderAndReturnsTheMainLine) {
    const StyleCase& c = GetParam();
    const float thick = 14.0f;
    // A down-right diagonal of three cells: 2 x 100 x sqrt(2) = 282.8 units, 40 sparks.
    const Vector2 a{-100.0f, 100.0f};
    const Vector2 b{100.0f, -100.0f};
    StrikeRenderer::Bag bag;
    Node* line = Draw({a, {0.0f, 0.0f}, b}, thick, static_cast<StrikeStyle>(c.style), &bag);

    const bool neon = c.style == 2;
    const int sparks = neon ? 0 : 40;
    std::vector<std::string> expected;
    if (c.sparksFirst) {
        expected.insert(expected.end(), sparks, "spk");
    }
    for (const Layer& layer : c.bars) {
        expected.push_back(layer.name);
    }
    if (!c.sparksFirst) {
        expected.insert(expected.end(), sparks, "spk");
    }
    // This check must be fatal: it also proves that there is one bar per expected layer, which
    // keeps the index into c.bars in the loop below within range.
    ASSERT_THAT(ChildNames(*overlay), ElementsAreArray(expected));

    const std::vector<Node*> bars = Named("Bar");
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const Node& node = *bars[i];
        SCOPED_TRACE("bar " + std::to_string(i));
        EXPECT_EQ(node.AnchorMin(), (Vector2{0.5f, 0.5f}));
        EXPECT_EQ(node.AnchorMax(), (Vector2{0.5f, 0.5f}));
        EXPECT_EQ(node.Pivot(), (Vector2{0.5f, 0.5f}));
        EXPECT_NEAR(node.AnchoredPosition().x, 0.0f, Near);
        EXPECT_NEAR(node.AnchoredPosition().y, 0.0f, Near);
        EXPECT_NEAR(node.SizeDelta().x, 200.0f * std::sqrt(2.0f), Near);
        EXPECT_NEAR(node.SizeDelta().y, c.bars[i].thickFactor * thick, Near);
        EXPECT_NEAR(node.LocalRotation(), -45.0f, Near);
        const Image& image = ImageOf(node);
        EXPECT_EQ(image.GetSprite(), bar);
        EXPECT_EQ(image.GetType(), Image::Type::Sliced);
        EXPECT_EQ(image.GetColor(), c.bars[i].color);
        EXPECT_TRUE(image.RaycastTarget());
    }
    for (const Node* spark : Named("spk")) {
        EXPECT_EQ(ImageOf(*spark).GetSprite(), disc);
        EXPECT_EQ(ImageOf(*spark).GetType(), Image::Type::Simple);
    }

    // The sign is tested before indexing, since -1 means that the style hands back no line. For
    // Neon the returned bar is the topmost one, the core.
    EXPECT_EQ(line, c.returnedBar < 0 ? nullptr : bars[static_cast<std::size_t>(c.returnedBar)]);
    std::vector<Node*> bagged;
    for (const auto& handle : bag) {
        bagged.push_back(handle.Get());
    }
    // The bag must hold every node the stroke created, in the same order as the overlay's
    // children.
    EXPECT_THAT(bagged, ElementsAreArray(Children(*overlay)));
}

TEST_F(StrikeRendererTest, EmptyPointListDrawsNothing) {
    StrikeRenderer::Bag bag;
    for (int style = 0; style < StrikeStyles::Count; ++style) {
        EXPECT_EQ(Draw({}, 14.0f, static_cast<StrikeStyle>(style), &bag), nullptr);
    }
    EXPECT_EQ(overlay->ChildCount(), 0u);
    EXPECT_TRUE(bag.empty());
}

// A single point and two equal points both leave the spray without a direction: the twelve
// sparks then spread straight up and down through the point.
struct DegenerateCase {
    std::vector<Vector2> pts;
    // At thickness 14 a single point still gets a bar 28 long, while two equal points give one of
    // length 0.
    float barLength;
};

void PrintTo(const DegenerateCase& c, std::ostream* os) {
    *os << c.pts.size() << " point(s), bar " << c.barLength;
}

class DegenerateStrokeTest : public StrikeRendererTest,
                             public ::testing::WithParamInterface<DegenerateCase> {};

INSTANTIATE_TEST_SUITE_P(Points, DegenerateStrokeTest,
                         ::testing::Values(DegenerateCase{{{30.0f, -20.0f}}, 28.0f},
                                           DegenerateCase{{{30.0f, -20.0f}, {30.0f, -20.0f}}, 0.0f}),
                         [](const auto& info) { return info.index == 0 ? "SinglePoint" : "EqualPoints"; });

TEST_P(DegenerateStrokeTest, GivesAHorizontalBarAndTwelveVerticalSparksInBothSprayStyles) {
    // Dissolve sprays with 0.55 of this thickness, 7.7, and Spray with all of it, which sets how
    // far the sparks may stray below.
    const float thick = 14.0f;
    for (const auto& [style, sparkThick] :
         {std::pair{StrikeStyle::Dissolve, 0.55f * thick}, std::pair{StrikeStyle::Spray, thick}}) {
        SCOPED_TRACE(StrikeStyles::Name(style));
        Draw(GetParam().pts, thick, style);
        const std::vector<Node*> bars = Named("Bar");
        ASSERT_EQ(bars.size(), 1u);
        EXPECT_EQ(bars[0]->AnchoredPosition(), (Vector2{30.0f, -20.0f}));
        EXPECT_FLOAT_EQ(bars[0]->SizeDelta().x, GetParam().barLength);
        EXPECT_FLOAT_EQ(bars[0]->LocalRotation(), 0.0f);
        const std::vector<Node*> sparks = Named("spk");
        ASSERT_EQ(sparks.size(), 12u);
        for (const Node* spark : sparks) {
            EXPECT_FLOAT_EQ(spark->AnchoredPosition().x, 30.0f);
            // Sparks lie at most half of 2.4 thicknesses from the point, so 9.24 units for
            // Dissolve and 16.8 for Spray. Adding 20 measures from the point's y of -20.
            EXPECT_LE(std::fabs(spark->AnchoredPosition().y + 20.0f), 1.2f * sparkThick + Near);
        }
        // Clears the overlay so that the next style finds only its own nodes. Children returns a
        // separate vector, so destroying nodes does not disturb the loop. The count of one bar
        // relies on destroyed nodes leaving the child list at once, as ReleaseDestroyed is not
        // called here.
        for (Node* child : Children(*overlay)) {
            child->Destroy();
        }
    }
}

// The four draws of each spark, replayed from a source on the same seed: where the spark
// lies along and across the line, its size and its alpha. Thick 3 reverses the size range.
struct SprayCase {
    Vector2 a;
    Vector2 b;
    float thick;
};

void PrintTo(const SprayCase& c, std::ostream* os) {
    *os << "(" << c.a.x << ", " << c.a.y << ") to (" << c.b.x << ", " << c.b.y << "), thickness " << c.thick;
}

class SprayDrawsTest : public StrikeRendererTest, public ::testing::WithParamInterface<SprayCase> {};

INSTANTIATE_TEST_SUITE_P(Segments, SprayDrawsTest,
                         ::testing::Values(SprayCase{{-90.0f, 0.0f}, {90.0f, 0.0f}, 10.4f},
                                           SprayCase{{40.0f, -150.0f}, {-60.0f, 120.0f}, 14.0f},
                                           SprayCase{{0.0f, 0.0f}, {0.0f, 300.0f}, 3.0f}));

TEST_P(SprayDrawsTest, PlacesSizesAndFadesEachSparkFromFourDrawsInOrder) {
    const SprayCase& c = GetParam();
    renderer.DrawSpray(*overlay, c.a, c.b, c.thick, Ink, nullptr);

    const Vector2 d = c.b - c.a;
    // Unit normal, a quarter turn to the left of the stroke: (180, 0) gives (0, 1). It needs a
    // stroke of non-zero length, which all the cases here have.
    const Vector2 n = Vector2{-d.y, d.x} / d.Length();
    const std::vector<Node*> sparks = Children(*overlay);
    ASSERT_EQ(static_cast<int>(sparks.size()), StrikeRenderer::SparkCount(d.Length()));
    // Sorted bounds for the size check: thickness 10.4 allows 2 to 4.68, but thickness 3 allows
    // 1.35 to 2, the wrong way round for the raw arguments.
    const float lo = std::fmin(2.0f, 0.45f * c.thick);
    const float hi = std::fmax(2.0f, 0.45f * c.thick);
    for (std::size_t i = 0; i < sparks.size(); ++i) {
        SCOPED_TRACE("spark " + std::to_string(i));
        // The order of these four draws is part of what is tested: swapping two of them, or adding
        // one, would shift every value that follows.
        const float t = replay.Range(0.0f, 1.0f);
        const float u = replay.Range(0.0f, 1.0f) - 0.5f;
        // The arguments stay unsorted even when the second is smaller, because the replay has to
        // make the same call as the renderer.
        const float size = replay.Range(2.0f, 0.45f * c.thick);
        const float alpha = replay.Range(0.5f, 1.0f);
        // The second draw, shifted to -0.5..0.5, spreads sparks up to 1.2 thicknesses to either
        // side: 12.48 units at thickness 10.4.
        const Vector2 centre = c.a + d * t + n * (u * c.thick * 2.4f);
        const Node& spark = *sparks[i];
        EXPECT_NEAR(spark.AnchoredPosition().x, centre.x, Near);
        EXPECT_NEAR(spark.AnchoredPosition().y, centre.y, Near);
        EXPECT_FLOAT_EQ(spark.SizeDelta().x, size);
        EXPECT_FLOAT_EQ(spark.SizeDelta().y, size);
        EXPECT_GE(size, lo);
        EXPECT_LE(size, hi);
        // The stroke colour's own alpha (0.4) is replaced, never multiplied in.
        EXPECT_EQ(ImageOf(spark).GetColor(), Ink.WithAlpha(alpha));
    }
}

TEST_F(StrikeRendererTest, SettingsSampleInDissolveCarriesTwentySixSparks) {
    // The spray runs from the first point to the last, 180 units, and 180 / 7 = 25.7 gives 26. A
    // single 60 unit step between neighbours would give only the minimum of 12.
    Draw({{-90.0f, 0.0f}, {-30.0f, 0.0f}, {30.0f, 0.0f}, {90.0f, 0.0f}}, 10.4f, StrikeStyle::Dissolve);
    EXPECT_EQ(Named("spk").size(), 26u);
    EXPECT_EQ(Named("Bar").size(), 1u);
}

} // namespace
} // namespace Zarvek::Client::Services::Testing
