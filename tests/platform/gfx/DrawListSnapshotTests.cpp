// The part of a frame a new draw list repaints: everything where either list draws something
// the other does not, nothing beyond it.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "platform/gfx/DrawList.h"
#include "platform/gfx/DrawListSnapshot.h"
#include "platform/gfx/PixelBox.h"
#include "platform/gfx/Texture.h"

namespace Zarvek::Platform {

// Stays outside the unnamed namespace because GoogleTest finds PrintTo by argument-dependent
// lookup, which searches the namespace of PixelBox. The half-open notation shows that x1 and y1
// are the first column and row outside the box.
void PrintTo(const PixelBox& b, std::ostream* out) {
    *out << "[" << b.x0 << ", " << b.x1 << ") x [" << b.y0 << ", " << b.y1 << ")";
}

namespace {

constexpr int W = 400;
constexpr int H = 300;

// The corners run around the quad from (x, y), and the whole texture is stretched over it.
void Quad(DrawList& list, const Texture* texture, float x, float y, float w, float h,
          std::optional<ClipRect> clip = std::nullopt, Color color = Color::White()) {
    list.AddQuad(texture, clip, {Vector2{x, y}, Vector2{x + w, y}, Vector2{x + w, y + h}, Vector2{x, y + h}},
                 Rect{0.0f, 0.0f, 1.0f, 1.0f}, color);
}

// A still screen: a background, two panels from one texture, a clipped box with a dot.
struct Screen {
    // Build puts the addresses of these textures into the list, so the Screen has to stay alive
    // while its lists are in use. Building both lists of a test from one Screen keeps the
    // addresses equal, leaving the deliberate change as the only difference.
    Texture panel{4, 4};
    Texture dot{2, 2};
    float dotX = 120.0f;
    Color dotColor = Color::White();
    bool extraAtEnd = false;
    bool clipped = true;

    DrawList Build() const {
        DrawList list;
        Quad(list, nullptr, 0, 0, W, H);
        Quad(list, &panel, 10, 10, 100, 50);
        Quad(list, &panel, 10, 200, 100, 50);
        // At the default dotX the dot covers [120, 130) x [100, 110). The clip is given as
        // position and size, so it spans [100, 200) x [90, 120), the outer limit several cases
        // use.
        Quad(list, &dot, dotX, 100, 10, 10,
             clipped ? std::optional<ClipRect>(ClipRect{100, 90, 100, 30}) : std::nullopt, dotColor);
        Quad(list, nullptr, 300, 250, 40, 20);
        if (extraAtEnd) {
            Quad(list, nullptr, 350, 20, 30, 30);
        }
        return list;
    }
};

bool Covers(const PixelBox& outer, const PixelBox& inner) {
    // Cutting inner down to outer leaves it unchanged exactly when no part of it sticks out.
    return outer.Intersect(inner) == inner;
}

struct ChangeCase {
    const char* name;
    std::function<void(Screen&)> change;
    // What the area must cover, and what it must stay inside.
    PixelBox covers;
    // Two bounds instead of one exact box leave room for a small margin: the added quad at [350,
    // 380) x [20, 50) may be reported up to two pixels larger on each side.
    PixelBox within;
};

void PrintTo(const ChangeCase& c, std::ostream* out) {
    *out << c.name;
}

class ChangedAreaTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ChangedAreaTest, CoversWhatChangedAndNoMore) {
    Screen screen;
    DrawListSnapshot snapshot;
    // Store has to run before the change, as it records the old frame. The list passed in is a
    // temporary that dies with this statement, so the later comparison depends on what the
    // snapshot kept for itself.
    snapshot.Store(screen.Build());
    GetParam().change(screen);
    const PixelBox area = snapshot.ChangedArea(screen.Build(), W, H);
    EXPECT_TRUE(Covers(area, GetParam().covers)) << ::testing::PrintToString(area);
    EXPECT_TRUE(Covers(GetParam().within, area)) << ::testing::PrintToString(area);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedAreaTest,
    ::testing::Values(
        // The dot's old place and its new one, inside its clip.
        ChangeCase{"moved", [](Screen& s) { s.dotX = 150.0f; }, {120, 100, 160, 110}, {100, 90, 200, 120}},
        ChangeCase{"recoloured",
                   [](Screen& s) {
                       // Geometry, texture and clip stay the same here, so colour alone has to
                       // count as a difference.
                       s.dotColor = Color{1, 0, 0, 1};
                   },
                   {120, 100, 130, 110},
                   {100, 90, 200, 120}},
        // Out of its clip it may draw only inside the clip.
        ChangeCase{"moved past its clip",
                   [](Screen& s) { s.dotX = 260.0f; },
                   {120, 100, 130, 110},
                   {100, 90, 200, 120}},
        ChangeCase{
            "clip lifted", [](Screen& s) { s.clipped = false; }, {120, 100, 130, 110}, {118, 98, 132, 112}},
        ChangeCase{"a quad added at the end",
                   [](Screen& s) { s.extraAtEnd = true; },
                   {350, 20, 380, 50},
                   {348, 18, 382, 52}},
        // Both panels come from the repainted texture, whatever lies between them.
        ChangeCase{"a texture repainted",
                   [](Screen& s) {
                       s.panel.Fill(Color32{9, 9, 9, 255});
                       // Fill changes the pixels and Apply publishes them as a new version. The
                       // quads are identical in both lists, so the texture is the only clue. The
                       // panels at y 10 to 60 and 200 to 250 unite to [10, 110) x [10, 250).
                       s.panel.Apply();
                   },
                   {10, 10, 110, 250},
                   {0, 0, W, H}}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) {
        std::string name = info.param.name;
        // GoogleTest accepts only letters, digits and underscores in parameter names, so "clip
        // lifted" becomes "clip_lifted".
        for (char& c : name) {
            c = (c == ' ') ? '_' : c;
        }
        return name;
    });

TEST(ChangedArea, NothingForTheSameListAndEverythingBeforeAnyRecord) {
    Screen screen;
    DrawListSnapshot snapshot;
    EXPECT_EQ(snapshot.ChangedArea(screen.Build(), W, H), PixelBox::Whole(W, H));
    snapshot.Store(screen.Build());
    EXPECT_TRUE(snapshot.ChangedArea(screen.Build(), W, H).Empty());
    // After a reset the snapshot has to answer as it did before the first Store, with the whole
    // frame.
    snapshot.Reset();
    EXPECT_EQ(snapshot.ChangedArea(screen.Build(), W, H), PixelBox::Whole(W, H));
}

TEST(ChangedArea, AQuadRemovedFromTheMiddleRepaintsOnlyWhereItWas) {
    Screen screen;
    DrawListSnapshot snapshot;
    snapshot.Store(screen.Build());
    // The same list as Build makes, minus the dot. The last quad moves up one place, so comparing
    // the lists index by index would report it too, and its box at [300, 340) x [250, 270) lies
    // outside the limit checked below.
    DrawList without;
    Quad(without, nullptr, 0, 0, W, H);
    Quad(without, &screen.panel, 10, 10, 100, 50);
    Quad(without, &screen.panel, 10, 200, 100, 50);
    Quad(without, nullptr, 300, 250, 40, 20);
    const PixelBox area = snapshot.ChangedArea(without, W, H);
    EXPECT_TRUE(Covers(area, {120, 100, 130, 110}));
    EXPECT_TRUE(Covers({100, 90, 200, 120}, area));
}

TEST(ChangedArea, StaysOnTheFrame) {
    Screen screen;
    DrawListSnapshot snapshot;
    snapshot.Store(screen.Build());
    DrawList moved = screen.Build();
    // Spans -50 to 30 on both axes, so only [0, 30) x [0, 30) is on the frame and the reported box
    // has to start at 0, not at -50.
    Quad(moved, nullptr, -50, -50, 80, 80);
    const PixelBox area = snapshot.ChangedArea(moved, W, H);
    EXPECT_EQ(area.x0, 0);
    EXPECT_EQ(area.y0, 0);
    EXPECT_TRUE(Covers(area, {0, 0, 30, 30}));
}

} // namespace
} // namespace Zarvek::Platform
