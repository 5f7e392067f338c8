// Every screen at every window shape a phone or a monitor has, from 9:21 to 21:9: the blocks a
// person reads or taps stay apart and on the canvas. Text is measured as it shows (its width and
// height placed by its alignment), not by the rectangle that holds it.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "client/app/AppController.h"
#include "client/app/GameController.h"
#include "client/ui/GameScreen.h"
#include "core/Player.h"
#include "core/Pos.h"
#include "platform/base/Alignment.h"
#include "platform/base/Rect.h"
#include "platform/scene/Label.h"
#include "platform/scene/Node.h"
#include "tests/client/app/AppFixture.h"

namespace Zarvek::Client::App::Testing {
namespace {

using Platform::Node;
using Platform::Rect;

// Blocks closer than this read as one.
constexpr float MinGap = 8.0f;
constexpr float Tolerance = 0.5f;

struct Window {
    const char* name;
    int width;
    int height;
};

void PrintTo(const Window& w, std::ostream* out) {
    *out << w.name << " " << w.width << "x" << w.height;
}

// Tall phones to wide monitors, with the near-square shapes in between where both layouts
// are at their tightest.
constexpr Window Windows[] = {
    {"9x21", 540, 1260}, {"9x16", 720, 1280}, {"3x4", 768, 1024},   {"10x11", 720, 800}, {"square", 700, 700},
    {"10x9", 800, 720},  {"4x3", 1024, 768},  {"16x10", 1280, 800}, {"16x9", 1280, 720}, {"21x9", 1260, 540},
};

Rect Bounds(const Node& node) {
    const auto corners = node.GetWorldCorners();
    float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const auto& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Union(const Rect& a, const Rect& b) {
    if (a.width <= 0.0f && a.height <= 0.0f) {
        return b;
    }
    const float x0 = std::min(a.x, b.x);
    const float y0 = std::min(a.y, b.y);
    return {x0, y0, std::max(a.XMax(), b.XMax()) - x0, std::max(a.YMax(), b.YMax()) - y0};
}

// Where a label's text shows: its measured size placed in its rectangle by its alignment.
Rect TextBox(Node& node) {
    const Rect rect = Bounds(node);
    auto* label = node.GetComponent<Platform::Label>();
    if (!label || label->Text().empty()) {
        return {};
    }
    const float scale = node.Size().x > 0.0f ? rect.width / node.Size().x : 1.0f;
    float width = label->PreferredWidth() * scale;
    if (label->Wrap()) {
        width = std::min(width, rect.width);
    }
    const float height = label->PreferredHeight() * scale;
    const Platform::Alignment a = label->GetAlignment();
    return {rect.x + (rect.width - width) * Platform::HorizontalFraction(a),
            rect.y + (rect.height - height) * (1.0f - Platform::VerticalFractionFromTop(a)), width, height};
}

// What shows of a node and what lies under it: every active rectangle with a picture or
// text, text measured as it shows.
Rect Shown(Node& node) {
    if (!node.IsActiveInHierarchy()) {
        return {};
    }
    if (node.GetComponent<Platform::Label>()) {
        return TextBox(node);
    }
    Rect box = Bounds(node);
    for (std::size_t i = 0; i < node.ChildCount(); ++i) {
        Node& child = node.Child(i);
        if (child.IsActiveInHierarchy() && child.GetComponent<Platform::Label>()) {
            box = Union(box, TextBox(child));
        }
    }
    return box;
}

std::string Describe(const Rect& r) {
    std::ostringstream out;
    out << "(" << r.x << ", " << r.y << ") " << r.width << " x " << r.height;
    return out.str();
}

struct Block {
    std::string name;
    Rect rect;
};

class LayoutFitTest : public AppFixture, public ::testing::WithParamInterface<Window> {
protected:
    void SetUp() override {
        MarkOnboarded();
        Launch(GetParam().width, GetParam().height);
        Driver().AdvanceSeconds(0.3f);
    }

    Node& Get(std::string_view path) const { return Driver().Get(path); }

    // The union of what shows of the named children of a node.
    Rect ShownChildren(std::string_view path) const {
        Node& parent = Get(path);
        Rect box;
        for (std::size_t i = 0; i < parent.ChildCount(); ++i) {
            Node& child = parent.Child(i);
            if (child.IsActiveInHierarchy() && child.Name() != "LogoGlow") {
                box =
                    Union(box, child.ChildCount() > 0 ? ShownChildren(ChildPath(path, child)) : Shown(child));
            }
        }
        return box;
    }

    static std::string ChildPath(std::string_view parent, const Node& child) {
        return std::string(parent) + "/" + child.Name();
    }

    // No two blocks closer than MinGap, every block on the canvas.
    void ExpectApartAndOnCanvas(const std::vector<Block>& blocks) const {
        const Platform::Vector2 canvas = App().Canvas().Size();
        for (const Block& b : blocks) {
            SCOPED_TRACE(b.name + " " + Describe(b.rect));
            EXPECT_GT(b.rect.width, 0.0f) << "nothing shows";
            EXPECT_GE(b.rect.x, -Tolerance);
            EXPECT_GE(b.rect.y, -Tolerance);
            EXPECT_LE(b.rect.XMax(), canvas.x + Tolerance);
            EXPECT_LE(b.rect.YMax(), canvas.y + Tolerance);
        }
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            for (std::size_t j = i + 1; j < blocks.size(); ++j) {
                const Rect& a = blocks[i].rect;
                const Rect& b = blocks[j].rect;
                const float gapX = std::max(b.x - a.XMax(), a.x - b.XMax());
                const float gapY = std::max(b.y - a.YMax(), a.y - b.YMax());
                EXPECT_GE(std::max(gapX, gapY), MinGap) << blocks[i].name << " " << Describe(a) << " and "
                                                        << blocks[j].name << " " << Describe(b);
            }
        }
    }
};

TEST_P(LayoutFitTest, Menu) {
    ExpectApartAndOnCanvas({
        {"logo, title and tagline", ShownChildren("Menu/Brand")},
        {"buttons", ShownChildren("Menu/Actions")},
        {"gear", Bounds(Get("Menu/Gear"))},
        {"help", Bounds(Get("Menu/Help"))},
    });
}

TEST_P(LayoutFitTest, Settings) {
    Driver().Tap("Gear");
    Driver().AdvanceSeconds(0.3f);
    std::vector<Block> blocks{{"title", Shown(Get("Settings/STitle"))},
                              {"back", Bounds(Get("Settings/Btn_Назад"))}};
    for (const char* block : {"Themes", "Strike", "Fx", "AudioHdr", "Music", "Sfx"}) {
        blocks.push_back({block, ShownChildren(std::string("Settings/Stack/") + block)});
    }
    ExpectApartAndOnCanvas(blocks);
}

TEST_P(LayoutFitTest, Onboarding) {
    Driver().Tap("Help");
    // The combo step: the widest picture, with its score beside it.
    for (int i = 0; i < 3; ++i) {
        Driver().Tap("Btn_Далее");
    }
    Driver().AdvanceSeconds(0.3f);
    ExpectApartAndOnCanvas({
        {"title", Shown(Get("Onboard/OTitle"))},
        {"picture", ShownChildren("Onboard/Illus")},
        {"text", Shown(Get("Onboard/OText"))},
        {"dots", ShownChildren("Onboard/Dots")},
        {"buttons", Bounds(Get("Onboard/OBtns"))},
    });
}

TEST_P(LayoutFitTest, Game) {
    Driver().Tap("Btn_Два игрока");
    PlayCells({{0, 0}, {7, 0}, {0, 1}, {7, 1}, {0, 2}});
    Driver().AdvanceSeconds(0.3f);
    std::vector<Block> blocks{
        {"X chip", Shown(Get("Game/Top/ChipX"))},           {"O chip", Shown(Get("Game/Top/ChipO"))},
        {"turn", ShownChildren("Game/Top/TurnPill")},       {"board", Bounds(Get("Game/Frame"))},
        {"restart", Bounds(Get("Game/Bottom/Btn_Заново"))}, {"menu", Bounds(Get("Game/Bottom/Btn_Меню"))},
    };
    ExpectApartAndOnCanvas(blocks);
    // The columns' backings stand beside the board, never under its frame.
    for (const char* rail : {"Game/Top/ColRail", "Game/Bottom/ColRail"}) {
        if (Get(rail).IsActiveInHierarchy()) {
            ExpectApartAndOnCanvas({{rail, Bounds(Get(rail))}, {"board", Bounds(Get("Game/Frame"))}});
        }
    }
}

TEST_P(LayoutFitTest, OnlineGame) {
    Driver().Tap("Btn_Два игрока");
    PlayCells({{0, 0}, {7, 0}, {0, 1}, {7, 1}, {0, 2}});
    // What an online game adds: the player's side and the line of news, at its longest.
    UI::GameScreen& screen = Game().App()->Game();
    screen.SetOnlineSide(Core::Player::O);
    screen.SetOnlineNote("Соперник переподключается…");
    Driver().AdvanceSeconds(0.3f);
    ExpectApartAndOnCanvas({
        {"X chip", Shown(Get("Game/Top/ChipX"))},
        {"O chip", Shown(Get("Game/Top/ChipO"))},
        {"turn", ShownChildren("Game/Top/TurnPill")},
        {"side", Shown(Get("Game/Top/YouAre"))},
        {"board", Bounds(Get("Game/Frame"))},
        {"note", Shown(Get("Game/Bottom/OnlineNote"))},
        {"restart", Bounds(Get("Game/Bottom/Btn_Заново"))},
        {"menu", Bounds(Get("Game/Bottom/Btn_Меню"))},
    });
}

TEST_P(LayoutFitTest, Choice) {
    Driver().Tap("Btn_Два игрока");
    // Runs of four through (1,2) on row 1 and on column 2: two axes, two ways each.
    PlayCells(
        {{1, 0}, {7, 0}, {1, 1}, {7, 2}, {1, 3}, {7, 4}, {0, 2}, {7, 6}, {2, 2}, {5, 0}, {3, 2}, {5, 2}});
    Driver().Tap("Cell_1_2");
    Driver().AdvanceSeconds(0.3f);
    ASSERT_TRUE(Game().IsChoosing());
    std::vector<Block> blocks{{"prompt", Shown(Get("Game/Choice/Prompt"))},
                              {"hint", Shown(Get("Game/Choice/Hint"))}};
    Node& plates = Get("Game/Choice/Plates");
    for (std::size_t i = 0; i < plates.ChildCount(); ++i) {
        blocks.push_back({"plate " + std::to_string(i), Bounds(plates.Child(i))});
    }
    // The match hides its bars while the player chooses; should the scores ever stay, the
    // prompt and the hint must stand clear of them (this fails when they meet).
    for (const char* chip : {"Game/Top/ChipX", "Game/Top/ChipO"}) {
        if (Get(chip).IsActiveInHierarchy()) {
            blocks.push_back({chip, Bounds(Get(chip))});
        }
    }
    ExpectApartAndOnCanvas(blocks);
    // A plate's number and subtitle stay inside their column, right of the preview.
    for (std::size_t i = 0; i < plates.ChildCount(); ++i) {
        Node& column = *plates.Child(i).FindChild("ScoreCol");
        const Rect box = Bounds(column);
        for (const char* part : {"Score", "Sub"}) {
            const Rect text = Shown(*column.FindChild(part));
            EXPECT_GE(text.x, box.x - Tolerance)
                << part << " " << i << " " << Describe(text) << " in " << Describe(box);
            EXPECT_LE(text.XMax(), box.XMax() + Tolerance)
                << part << " " << i << " " << Describe(text) << " in " << Describe(box);
        }
    }
}

// A strike along the board's edge: its number, wherever it floats and rises, and the +N
// rising from the chip stay on the canvas, and the +N never covers the chip's own score.
TEST_P(LayoutFitTest, FloatingNumbers) {
    const std::vector<std::vector<Core::Pos>> strikes = {
        {{0, 7}, {1, 7}, {2, 7}}, // down the last column
        {{0, 3}, {0, 4}, {0, 5}}, // along the top row
        {{7, 0}, {6, 0}, {5, 0}}, // up the first column
    };
    for (const auto& cells : strikes) {
        SCOPED_TRACE("strike from " + std::to_string(cells[0].R) + "," + std::to_string(cells[0].C));
        Launch(GetParam().width, GetParam().height);
        Driver().Tap("Btn_Два игрока");
        // O answers in the middle rows, far from every strike.
        PlayCells({cells[0], {3, 2}, cells[1], {3, 4}});
        Driver().Tap("Cell_" + std::to_string(cells[2].R) + "_" + std::to_string(cells[2].C));
        bool sawFloat = false;
        for (int frame = 0; frame < 50; ++frame) {
            Driver().AdvanceFrames(1);
            std::vector<Block> blocks;
            if (Node* num = Driver().Find("Game/Frame/Overlay/Float/Num")) {
                sawFloat = true;
                blocks.push_back({"strike's number", Shown(*num)});
            }
            ExpectApartAndOnCanvas(blocks);
            if (Node* delta = Driver().Find("Game/Top/ChipX/ScoreDelta/Delta")) {
                ExpectApartAndOnCanvas(
                    {{"chip's +N", Shown(*delta)}, {"chip's score", Shown(Get("Game/Top/ChipX/Score"))}});
            }
            if (HasFailure()) {
                return;
            }
        }
        EXPECT_TRUE(sawFloat);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, LayoutFitTest, ::testing::ValuesIn(Windows),
                         [](const ::testing::TestParamInfo<Window>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace Zarvek::Client::App::Testing
