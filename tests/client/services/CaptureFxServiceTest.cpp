/*
 * Checks the capture particles by playing each effect into an overlay node and stepping frames.
 * The service draws its random values from one generator, and the tests make the same draws from
 * the fixture's replay generator to work out where each particle must be, so the order of draws is
 * part of what is tested. Each particle is a node animated by a routine on the host; the later
 * tests check that node and routine both end, whether the particle lives out its time or its node
 * is destroyed early.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "client/services/CaptureFxNames.h"
#include "client/services/CaptureFxService.h"
#include "tests/client/services/FxSceneFixture.h"

namespace Zarvek::Client::Services::Testing {
namespace {

using Platform::Color;
using Platform::Node;
using Platform::Vector2;
using Platform::Vector3;
using ::testing::Each;
using ::testing::ElementsAre;

// Every channel but blue differs from white, so the colour checks can tell a stroke-coloured
// particle from a white one.
constexpr Color Ink{0.2f, 0.7f, 1.0f, 1.0f};
constexpr Vector2 Centre{40.0f, -25.0f};
constexpr float Near = 1e-3f;

// The point must not be the origin, which has no direction to keep.
Vector2 Normalised(Vector2 p) {
    return p / p.Length();
}

TEST(CaptureFxNamesTest, NamesEveryEffectAndShowsStrayValuesAsNumbers) {
    EXPECT_EQ(CaptureFxNames::Count, 5);
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "Полный сок"},     {1, "Мерцание"}, {2, "Пузыри"}, {3, "Искры + волна"},
        {4, "Пиксель-распад"}, {5, "5"},        {-2, "-2"}};
    // 5 and -2 lie just outside and below the named values, so they take the fallback that prints
    // the number.
    for (const auto& [value, name] : cases) {
        EXPECT_EQ(CaptureFxNames::Name(static_cast<CaptureFx>(value)), name) << "value " << value;
    }
}

// The radius is 0.55 * cell * size, with the size held to 2..8. Three cells of 100 give 165;
// twelve count as eight and give 440; -4 counts as two, so a side of 46 gives 50.6.
TEST(CaptureFxShockRadiusTest, HoldsTheStruckCellCountWithinTwoToEight) {
    // Struck cells, cell side, and the radius the ring is measured by.
    struct Case {
        int size;
        float cell;
        float radius;
    };
    const std::vector<Case> cases = {{1, 100.0f, 110.0f}, {2, 100.0f, 110.0f},  {3, 100.0f, 165.0f},
                                     {5, 100.0f, 275.0f}, {12, 100.0f, 440.0f}, {-4, 46.0f, 50.6f}};
    for (const Case& c : cases) {
        EXPECT_NEAR(CaptureFxService::ShockRadius(c.cell, c.size), c.radius, Near) << "size " << c.size;
    }
}

class CaptureFxServiceTest : public FxSceneFixture {
protected:
    // Looks at direct children only and keeps their order, which is what lets the tests match the
    // i-th particle with the i-th set of draws. The pointers are good until a frame removes the
    // nodes.
    std::vector<Node*> Named(const std::string& name) const {
        std::vector<Node*> out;
        for (Node* child : Children(*overlay)) {
            if (child->Name() == name) {
                out.push_back(child);
            }
        }
        return out;
    }
    static std::vector<Color> Colours(const std::vector<Node*>& nodes) {
        std::vector<Color> out;
        for (const Node* node : nodes) {
            out.push_back(ImageOf(*node).GetColor());
        }
        return out;
    }

    CaptureFxService fx{host, disc, ring, random};
};

// The ring's radius for three cells of 100 is 165. Its side grows from 0.7 to 2.4 times that,
// 115.5 to 396, and halfway through its time it is at 255.75 with its alpha down from 0.8 to 0.4.
TEST_F(CaptureFxServiceTest, ShockwaveOfThreeCellsGrowsFrom115_5To396WhileItFades) {
    fx.Shockwave(*overlay, Centre, Ink, 100.0f, 3);
    ASSERT_THAT(ChildNames(*overlay), ElementsAre("Shock"));
    // A handle turns false once the node is gone, so the loop below can ask whether the ring still
    // exists without touching freed memory.
    const Platform::Handle<Node> shock = overlay->Child(0).GetHandle();
    // The first step ran inside the call (at zero delta here): already sized, never unsized.
    EXPECT_NEAR(shock->SizeDelta().x, 115.5f, Near);
    EXPECT_NEAR(shock->SizeDelta().y, 115.5f, Near);
    EXPECT_EQ(shock->AnchoredPosition(), Centre);
    EXPECT_EQ(ImageOf(*shock.Get()).GetSprite(), ring);
    EXPECT_NEAR(ImageOf(*shock.Get()).GetColor().a, 0.8f, Near);

    Frame(CaptureFxService::ShockDuration / 2.0f);
    EXPECT_NEAR(shock->SizeDelta().x, 115.5f + (396.0f - 115.5f) / 2.0f, Near);
    EXPECT_NEAR(ImageOf(*shock.Get()).GetColor().a, 0.4f, Near);
    EXPECT_EQ(ImageOf(*shock.Get()).GetColor().r, Ink.r);

    Vector2 last;
    int frames = 0;
    while (shock && frames < 100) {
        // Taken before each frame, since the node may be gone after it. The last value kept is
        // therefore the final size on show, and it must be the full 396. The limit of 100 frames
        // ends the loop if the ring never goes away.
        last = shock->SizeDelta();
        Frame();
        ++frames;
    }
    EXPECT_FALSE(shock);
    EXPECT_NEAR(last.x, 396.0f, Near);
    EXPECT_LE(frames, 15); // 0.225 s left at 1/60 s, plus the frame that removes it
    EXPECT_EQ(host.RunningCount(), 0u);
}

// Even indices take the stroke colour and odd ones white, so an odd count has one more in the
// stroke colour.
TEST_F(CaptureFxServiceTest, SparksAlternateStrokeColourAndWhite) {
    fx.SparksAt(*overlay, Centre, Ink, 5);
    const std::vector<Node*> sparks = Named("Spark");
    ASSERT_EQ(sparks.size(), 5u);
    EXPECT_THAT(Colours(sparks), ElementsAre(Ink, Color::White(), Ink, Color::White(), Ink));

    // A count of zero adds nothing. The five from before are still there because no frame has run.
    fx.SparksAt(*overlay, Centre, Ink, 0);
    EXPECT_EQ(overlay->ChildCount(), 5u);
}

TEST_F(CaptureFxServiceTest, SparkFliesFromFourDrawsInOrder) {
    fx.SparksAt(*overlay, Centre, Ink, 2);
    // What one spark's draws make of it.
    struct Expected {
        float size;
        Vector2 dir;
        float dur;
    };
    std::vector<Expected> expected;
    // One full set of draws per spark, all of the first spark's before the second's. A draw added
    // or dropped in the service shifts every value after it and fails this test.
    for (int i = 0; i < 2; ++i) {
        const float size = replay.Range(6.0f, 13.0f);
        const Vector2 dir = Normalised(replay.InsideUnitCircle()) * replay.Range(28.0f, 72.0f);
        expected.push_back({size, dir, replay.Range(0.4f, 0.7f)});
    }
    Frame(0.1f);
    const std::vector<Node*> sparks = Named("Spark");
    ASSERT_EQ(sparks.size(), 2u);
    for (std::size_t i = 0; i < sparks.size(); ++i) {
        // The fraction of its life that has passed: at most 0.1 / 0.4 = 0.25, so both sparks are
        // still there. Position, scale and alpha are all linear in it.
        const float u = 0.1f / expected[i].dur;
        EXPECT_FLOAT_EQ(sparks[i]->SizeDelta().x, expected[i].size);
        EXPECT_NEAR(sparks[i]->AnchoredPosition().x, Centre.x + expected[i].dir.x * u, Near);
        EXPECT_NEAR(sparks[i]->AnchoredPosition().y, Centre.y + expected[i].dir.y * u, Near);
        EXPECT_NEAR(sparks[i]->LocalScale().x, 1.0f - u, Near);
        EXPECT_NEAR(ImageOf(*sparks[i]).GetColor().a, 1.0f - u, Near);
    }
}

TEST_F(CaptureFxServiceTest, PixelsDriftOutAndSinkOnTheirLifeFraction) {
    fx.Pixels(*overlay, Centre, Ink, 3);
    // What one pixel's draws make of it.
    struct Expected {
        float size;
        Vector2 vel;
        float dur;
    };
    std::vector<Expected> expected;
    for (int i = 0; i < 3; ++i) {
        const float size = replay.Range(5.0f, 10.0f);
        // Drawn in a statement of its own so that it comes before the speed: C++ does not fix
        // which operand of a multiplication is evaluated first.
        const Vector2 direction = Normalised(replay.InsideUnitCircle());
        const Vector2 vel = direction * replay.Range(30.0f, 70.0f);
        expected.push_back({size, vel, replay.Range(0.4f, 0.7f)});
    }
    Frame(0.2f);
    const std::vector<Node*> pixels = Named("Pix");
    ASSERT_EQ(pixels.size(), 3u);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const float u = 0.2f / expected[i].dur;
        EXPECT_EQ(ImageOf(*pixels[i]).GetSprite(), nullptr);
        EXPECT_FLOAT_EQ(pixels[i]->SizeDelta().x, expected[i].size);
        EXPECT_NEAR(pixels[i]->AnchoredPosition().x, Centre.x + expected[i].vel.x * u, Near);
        // The sink grows with the square of the life fraction, not of the seconds. At u = 0.5 a
        // pixel is 34 * 0.25 = 8.5 below its straight path, whatever its duration.
        EXPECT_NEAR(pixels[i]->AnchoredPosition().y, Centre.y + expected[i].vel.y * u - 34.0f * u * u, Near);
        // A pixel shrinks only to half its size by the end, where a spark shrinks to nothing.
        EXPECT_NEAR(pixels[i]->LocalScale().x, 1.0f - 0.5f * u, Near);
        EXPECT_NEAR(ImageOf(*pixels[i]).GetColor().a, 1.0f - u, Near);
    }

    fx.Pixels(*overlay, Centre, Ink, 0);
    EXPECT_EQ(overlay->ChildCount(), 3u);
}

TEST_F(CaptureFxServiceTest, SparklesMakeThreeTwinklesWithAWhiteMiddleVisibleWhileTheyWait) {
    const float cell = 100.0f;
    fx.Sparkles(*overlay, Centre, cell, Ink);
    const std::vector<Node*> twinkles = Named("Sparkle");
    ASSERT_EQ(twinkles.size(), 3u);
    EXPECT_THAT(Colours(twinkles), ElementsAre(Ink, Color::White(), Ink));
    // No frame has run, so the twinkles are seen as they were created, at full scale even while a
    // start delay is pending.
    for (const Node* twinkle : twinkles) {
        const Vector2 p = replay.InsideUnitCircle();
        const float size = replay.Range(10.0f, 18.0f);
        // This draw and the next are not compared, but they have to be made to keep the replay in
        // step for the next twinkle.
        replay.Range(0.45f, 0.85f); // life
        replay.Range(0.0f, 0.3f);   // start delay
        // The offset is at most 0.42 of the cell side, 42 here, so each twinkle is centred inside
        // the cell.
        const Vector2 at = Centre + p * (0.42f * cell);
        EXPECT_NEAR(twinkle->AnchoredPosition().x, at.x, Near);
        EXPECT_NEAR(twinkle->AnchoredPosition().y, at.y, Near);
        EXPECT_FLOAT_EQ(twinkle->SizeDelta().x, size);
        EXPECT_EQ(twinkle->LocalScale(), Vector3::One());
        EXPECT_EQ(ImageOf(*twinkle).GetSprite(), disc);
    }
}

// Delay and duration together are at most 0.72 s, well under the loop's limit of 2 s. The total is
// measured in steps of 0.01 s, so the tolerance leaves room for about three steps: the delay and
// the duration can each end partway through one, and removal may take another.
TEST_F(CaptureFxServiceTest, BubbleWaitsItsDelayThenLivesItsDuration) {
    const float cell = 80.0f;
    fx.Bubble(*overlay, Centre, cell, Ink);
    const float dur = replay.Range(0.4f, 0.6f);
    const float delay = replay.Range(0.0f, 0.12f);
    ASSERT_THAT(ChildNames(*overlay), ElementsAre("Bubble"));
    const Platform::Handle<Node> bubble = overlay->Child(0).GetHandle();
    EXPECT_EQ(ImageOf(*bubble.Get()).GetSprite(), ring);
    EXPECT_EQ(ImageOf(*bubble.Get()).GetColor(), Ink);

    float elapsed = 0.0f;
    float lastSide = 0.0f;
    while (bubble && elapsed < 2.0f) {
        lastSide = bubble->SizeDelta().x;
        Frame(0.01f);
        elapsed += 0.01f;
    }
    EXPECT_FALSE(bubble);
    EXPECT_NEAR(elapsed, delay + dur, 0.035f);
    // The last side seen before removal is the full one, 0.95 * 80 = 76.
    EXPECT_NEAR(lastSide, 0.95f * cell, Near);
}

// Every primitive, played once into the overlay: what it makes and what it shows.
struct Primitive {
    std::string label;
    std::function<void(CaptureFxService&, Node&)> play;
    std::string node;
    int count;
    // A number instead of a sprite, because the table is static and shared while the sprites
    // belong to each test's fixture.
    int sprite; // 0 none, 1 disc, 2 ring
};

// Built on first use and kept, so both tests that walk through the primitives see the same list.
const std::vector<Primitive>& Primitives() {
    static const std::vector<Primitive> all = {
        {"Sparkles", [](CaptureFxService& fx, Node& p) { fx.Sparkles(p, Centre, 90.0f, Ink); }, "Sparkle", 3,
         1},
        {"Bubble", [](CaptureFxService& fx, Node& p) { fx.Bubble(p, Centre, 90.0f, Ink); }, "Bubble", 1, 2},
        {"Pixels", [](CaptureFxService& fx, Node& p) { fx.Pixels(p, Centre, Ink, 8); }, "Pix", 8, 0},
        {"Sparks", [](CaptureFxService& fx, Node& p) { fx.SparksAt(p, Centre, Ink, 5); }, "Spark", 5, 1},
        {"Shockwave", [](CaptureFxService& fx, Node& p) { fx.Shockwave(p, Centre, Ink, 90.0f, 4); }, "Shock",
         1, 2},
    };
    return all;
}

TEST_F(CaptureFxServiceTest, EveryParticleIgnoresPointersAndTakesItsNodeDownAtItsEnd) {
    for (const Primitive& primitive : Primitives()) {
        SCOPED_TRACE(primitive.label);
        primitive.play(fx, *overlay);
        // The overlay is empty before each primitive, since the previous pass checked that, so
        // these are this primitive's nodes alone. They are not used after the frames below have
        // run.
        const std::vector<Node*> made = Children(*overlay);
        ASSERT_EQ(static_cast<int>(made.size()), primitive.count);
        for (const Node* node : made) {
            EXPECT_EQ(node->Name(), primitive.node);
            EXPECT_EQ(node->AnchorMin(), (Vector2{0.5f, 0.5f}));
            EXPECT_EQ(node->AnchorMax(), (Vector2{0.5f, 0.5f}));
            EXPECT_EQ(node->Pivot(), (Vector2{0.5f, 0.5f}));
            EXPECT_FALSE(ImageOf(*node).RaycastTarget());
            const SpritePtr expected = primitive.sprite == 0 ? nullptr : primitive.sprite == 1 ? disc : ring;
            EXPECT_EQ(ImageOf(*node).GetSprite(), expected);
        }
        // The longest life is a twinkle's: 0.3 s delay and 0.85 s.
        RunSeconds(1.25f);
        EXPECT_EQ(overlay->ChildCount(), 0u);
        EXPECT_EQ(host.RunningCount(), 0u);
    }
}

// Cutting every kind of particle short, from outside, at several moments of its life: by
// destroying the whole overlay (the game leaving a match) or only its children (the settings
// preview emptying its box). Each routine must end at its next step (a twinkle or bubble
// still in its start delay: when the delay is over) without touching its node or making a
// new one.
struct Cut {
    // Seconds to let the particles live before the cut.
    float after;
    bool wholeParent;
};

// GoogleTest finds this by argument lookup and uses it to show the parameter in a failure message.
void PrintTo(const Cut& c, std::ostream* os) {
    *os << "after " << c.after << " s, " << (c.wholeParent ? "whole parent" : "particles only");
}

// Adds a parameter to the existing fixture, so the cut tests share its service, overlay and
// replay.
class CaptureFxCutShortTest : public CaptureFxServiceTest, public ::testing::WithParamInterface<Cut> {};

INSTANTIATE_TEST_SUITE_P(Moments, CaptureFxCutShortTest,
                         ::testing::Values(Cut{0.0f, true}, Cut{0.0f, false}, Cut{0.05f, true},
                                           Cut{0.2f, false}, Cut{0.5f, true}),
                         [](const auto& info) {
                             // Gives names such as At50msChildren. GoogleTest wants them unique
                             // and free of punctuation, so the time is in whole milliseconds, and
                             // the ending tells the two cuts at 0 ms apart.
                             return "At" + std::to_string(static_cast<int>(info.param.after * 1000)) + "ms" +
                                    (info.param.wholeParent ? "Overlay" : "Children");
                         });

TEST_P(CaptureFxCutShortTest, RoutinesEndQuietlyAndLeaveNoStrayNodes) {
    for (const Primitive& primitive : Primitives()) {
        primitive.play(fx, *overlay);
    }
    RunSeconds(GetParam().after);
    // Something must still be running when the cut comes, or the test would pass without having
    // cut anything short. At 0.5 s the shockwave is already over and the longer-lived particles
    // have to provide it.
    ASSERT_GT(host.RunningCount(), 0u);
    if (GetParam().wholeParent) {
        overlay->Destroy();
    } else {
        for (Node* child : Children(*overlay)) {
            child->Destroy();
        }
    }
    // The longest start delay is a twinkle's 0.3 s.
    RunSeconds(0.32f);
    EXPECT_EQ(host.RunningCount(), 0u);
    if (GetParam().wholeParent) {
        // Nothing is left at the root either, so no routine put a new node outside the overlay it
        // had lost.
        EXPECT_EQ(scene.Root().ChildCount(), 0u);
    } else {
        EXPECT_EQ(overlay->ChildCount(), 0u);
    }
}

} // namespace
} // namespace Zarvek::Client::Services::Testing
