// Frame cost of the scene toolkit on a tree the size of the game screen (about 700 nodes:
// the board's cells, marks and glows, the HUD and bars with their layout groups, and many
// labels), run through the headless application host with the real text engine.
//   Idle frame:     Step with nothing changed (input, steps, routines, layout check,
//                   resize check, tints, draw walk).
//   Full relayout:  one layout pass over the whole tree (every group, fitter and label).
//   Resize frame:   Step after the window changed size (relayout, new glyph layouts, draw).
// It also prints the frame's draw commands: as drawn (sprites and glyphs on the shared
// atlas) and as they would be with every texture standalone.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/app/Application.h"
#include "platform/gfx/Sprite.h"
#include "platform/scene/Button.h"
#include "platform/scene/ContentSizeFitter.h"
#include "platform/scene/DrawWalker.h"
#include "platform/scene/GridLayoutGroup.h"
#include "platform/scene/GroupFader.h"
#include "platform/scene/HorizontalLayoutGroup.h"
#include "platform/scene/Image.h"
#include "platform/scene/Label.h"
#include "platform/scene/LayoutElement.h"
#include "platform/scene/LayoutRebuilder.h"
#include "platform/scene/Outline.h"
#include "platform/scene/Shadow.h"
#include "platform/scene/VerticalLayoutGroup.h"

namespace Zarvek::Platform {
namespace {

// Each call makes a texture of its own, so three calls give three separate textures. The same
// border is cut on all four sides: size 48 with border 18 leaves a centre of 48 - 2 * 18 = 12
// pixels to stretch, and border 0 leaves the sprite unsliced.
std::shared_ptr<const Sprite> MakeSprite(int size, float border) {
    auto texture = std::make_shared<Texture>(size, size);
    texture->Fill(Color32{255, 255, 255, 255});
    texture->Apply();
    return std::make_shared<const Sprite>(
        texture, Rect{0, 0, static_cast<float>(size), static_cast<float>(size)}, Vector2{0.5f, 0.5f}, 100.0f,
        SpriteBorder{border, border, border, border});
}

// Builds the benchmark's tree under the canvas: backdrop, top bar with chips and turn pill,
// the framed 8 x 8 board with its overlay, the bottom bar, and a sheet of labelled rows.
class GameScreen {
public:
    // Keeps a reference to the application, which must outlive the screen. The sprites are made in
    // the initializer list because the builders called in the body hand them to their images.
    explicit GameScreen(Application& app)
        : _app(app), _round(MakeSprite(48, 18)), _tile(MakeSprite(48, 18)), _piece(MakeSprite(128, 0)) {
        Node& root = app.Canvas();
        Node& backdrop = Stretch(root.CreateChild("Backdrop"));
        backdrop.AddComponent<Image>().SetColor({0.1f, 0.1f, 0.2f, 1});
        Node& game = Stretch(root.CreateChild("Game"));
        game.AddComponent<Image>().SetColor({0, 0, 0, 0.6f});
        BuildTopBar(game);
        BuildBoard(game);
        BuildBottomBar(game);
        BuildScoreSheet(game);
    }

    int NodeCount() const { return Count(_app.Canvas()); }

private:
    // Counts the node itself and then its subtrees, so a leaf gives 1 and the canvas is part of
    // the total. The builders create 700 nodes: backdrop and game 2, top bar 13, board 195, bottom
    // bar 5, sheet 485.
    static int Count(const Node& node) {
        int n = 1;
        for (std::size_t i = 0; i < node.ChildCount(); ++i) {
            n += Count(node.Child(i));
        }
        return n;
    }
    // Anchors on opposite corners with a zero size delta tie the node's size to its parent's, so
    // it follows when the parent is resized. Returning the node lets callers wrap CreateChild
    // directly.
    static Node& Stretch(Node& node) {
        node.SetAnchors({0, 0}, {1, 1});
        node.SetSizeDelta({0, 0});
        return node;
    }
    // Returns the image so that TextButton can make it the button's target. The reference is taken
    // before the Shadow is added, so it has to stay valid while the node gains components.
    Image& Panel(Node& node, Color color) {
        auto& image = node.AddComponent<Image>();
        image.SetSprite(_round);
        image.SetType(Image::Type::Sliced);
        image.SetColor(color);
        auto& shadow = node.AddComponent<Shadow>();
        shadow.SetEffectDistance({0, -5});
        return image;
    }
    Label& Text(Node& parent, const char* name, const std::string& text, float size) {
        Node& node = Stretch(parent.CreateChild(name));
        auto& label = node.AddComponent<Label>();
        label.SetText(text);
        label.SetFontSize(size);
        label.SetWrap(false);
        label.SetAlignment(Alignment::MiddleCenter);
        return label;
    }
    // Sets no size of its own: the bottom bar's layout group controls the width and height of its
    // children. Panel comes first because the button needs the image it returns.
    void TextButton(Node& parent, const std::string& text) {
        Node& node = parent.CreateChild("Btn_" + text);
        auto& image = Panel(node, {0.2f, 0.2f, 0.3f, 1});
        node.AddComponent<Outline>().SetEffectDistance({2, -2});
        node.AddComponent<Button>().SetTargetGraphic(&image);
        Text(node, "Label", text, 30).SetBold(true);
    }

    void BuildTopBar(Node& game) {
        Node& top = game.CreateChild("Top");
        // Both anchors lie on the parent's top edge and the pivot is the bar's own top, so the bar
        // keeps the full width, is 210 high and spans from 24 to 234 below that edge.
        top.SetAnchors({0, 1}, {1, 1});
        top.SetPivot({0.5f, 1});
        top.SetSizeDelta({0, 210});
        top.SetAnchoredPosition({0, -24});
        for (const char* side : {"X", "O"}) {
            Node& chip = top.CreateChild(std::string("Chip") + side);
            chip.SetSizeDelta({280, 96});
            Panel(chip, {0.2f, 0.2f, 0.3f, 1});
            Node& icon = chip.CreateChild("Icon");
            icon.SetSizeDelta({56, 56});
            auto& iconImage = icon.AddComponent<Image>();
            iconImage.SetSprite(_piece);
            iconImage.SetPreserveAspect(true);
            // Compares the first character, since comparing the pointers would not compare the
            // texts.
            Text(chip, "Name", side[0] == 'X' ? "Крестики" : "Нолики", 22).SetBold(true);
            Text(chip, "Score", "0", 48).SetBold(true);
        }
        Node& pill = top.CreateChild("TurnPill");
        pill.SetSizeDelta({420, 64});
        Panel(pill, {0.2f, 0.2f, 0.3f, 1});
        Node& row = Stretch(pill.CreateChild("TurnRow"));
        auto& group = row.AddComponent<HorizontalLayoutGroup>();
        group.SetSpacing(12);
        group.SetChildAlignment(Alignment::MiddleCenter);
        group.SetChildControlWidth(true);
        group.SetChildControlHeight(true);
        Node& dot = row.CreateChild("Icon");
        dot.AddComponent<Image>().SetSprite(_piece);
        // The row's group controls its children's sizes, so the dot states 28 x 28 as a preferred
        // size instead of setting a size delta as the chips' icons do.
        auto& dotSize = dot.AddComponent<LayoutElement>();
        dotSize.SetPreferredWidth(28);
        dotSize.SetPreferredHeight(28);
        auto& turn = row.CreateChild("Turn").AddComponent<Label>();
        turn.SetText("Ход: Крестики");
        turn.SetFontSize(30);
        turn.SetWrap(false);
    }

    void BuildBoard(Node& game) {
        Node& frame = game.CreateChild("Frame");
        frame.SetSizeDelta({714, 714});
        Panel(frame, {0.3f, 0.3f, 0.4f, 1});
        frame.AddComponent<Outline>();
        Node& board = frame.CreateChild("Board");
        // The board leaves (714 - 688) / 2 = 13 of the frame on each side when centred. Eight
        // cells and seven gaps take 8 * 82.3 + 7 * 4.2 = 687.8, so they just fit in 688; a larger
        // cell or spacing needs a larger board.
        board.SetSizeDelta({688, 688});
        auto& grid = board.AddComponent<GridLayoutGroup>();
        grid.SetColumnCount(8);
        grid.SetCellSize({82.3f, 82.3f});
        grid.SetSpacing({4.2f, 4.2f});
        grid.SetChildAlignment(Alignment::MiddleCenter);
        for (int r = 0; r < 8; ++r) {
            for (int c = 0; c < 8; ++c) {
                Node& cell = board.CreateChild("Cell_" + std::to_string(r) + "_" + std::to_string(c));
                auto& tile = cell.AddComponent<Image>();
                tile.SetSprite(_tile);
                tile.SetType(Image::Type::Sliced);
                tile.SetPixelsPerUnitMultiplier(1.23f);
                cell.AddComponent<Button>().SetTransition(Selectable::Transition::None);
                Node& halo = cell.CreateChild("Halo");
                // The halo is 111 - 82.3 = 28.7 larger than its cell, more than the two gaps
                // beside it (8.4), so it reaches over neighbouring cells. It is no raycast target,
                // which keeps it from taking their input.
                halo.SetSizeDelta({111, 111});
                auto& haloImage = halo.AddComponent<Image>();
                haloImage.SetSprite(_piece);
                haloImage.SetColor({1, 0.2f, 0.8f, 0.4f});
                haloImage.SetRaycastTarget(false);
                Node& mark = Stretch(cell.CreateChild("Mark"));
                // Insets the mark by 8 on every side, which leaves 82.3 - 16 = 66.3 of the cell.
                mark.SetOffsetMin({8, 8});
                mark.SetOffsetMax({-8, -8});
                auto& markImage = mark.AddComponent<Image>();
                markImage.SetSprite(_piece);
                markImage.SetPreserveAspect(true);
                // Switches off 21 of the 64 marks in a diagonal pattern, for example at (0, 0),
                // (1, 2) and (2, 1), so the board looks partly played. Their nodes stay in the
                // tree and in the node count.
                markImage.SetEnabled((r + c) % 3 != 0);
            }
        }
        Node& overlay = frame.CreateChild("Overlay");
        overlay.SetSizeDelta({688, 688});
        // The overlay covers the same area as the board, so its fader must not block input or the
        // cells beneath could not be clicked.
        auto& fader = overlay.AddComponent<GroupFader>();
        fader.SetBlocksInput(false);
        fader.SetInteractable(false);
    }

    void BuildBottomBar(Node& game) {
        Node& bottom = game.CreateChild("Bottom");
        bottom.SetAnchors({0, 0}, {1, 0});
        bottom.SetPivot({0.5f, 0});
        bottom.SetSizeDelta({0, 110});
        bottom.SetAnchoredPosition({0, 24});
        auto& group = bottom.AddComponent<HorizontalLayoutGroup>();
        group.SetSpacing(20);
        group.SetPadding({30, 30, 12, 12});
        group.SetChildControlWidth(true);
        group.SetChildControlHeight(true);
        group.SetChildForceExpandWidth(true);
        group.SetChildForceExpandHeight(true);
        TextButton(bottom, "Заново");
        TextButton(bottom, "Меню");
    }

    // A column of labelled rows under a fitter: many labels and nested groups.
    void BuildScoreSheet(Node& game) {
        Node& sheet = game.CreateChild("Sheet");
        // The height of 0 is only a start: the fitter sets it from the column's preferred height,
        // which depends on the rows and they on their labels. The 120 gaps between 121 rows alone
        // add 240.
        sheet.SetSizeDelta({600, 0});
        auto& column = sheet.AddComponent<VerticalLayoutGroup>();
        column.SetSpacing(2);
        column.SetChildControlWidth(true);
        column.SetChildControlHeight(true);
        column.SetChildForceExpandWidth(true);
        sheet.AddComponent<ContentSizeFitter>().SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
        for (int i = 0; i < 121; ++i) {
            Node& row = sheet.CreateChild("Row");
            auto& group = row.AddComponent<HorizontalLayoutGroup>();
            group.SetChildControlWidth(true);
            group.SetChildControlHeight(true);
            group.SetChildForceExpandWidth(true);
            for (const char* text : {"Ход", "+3 комбо ×2", "Крестики"}) {
                auto& label = row.CreateChild("Cell").AddComponent<Label>();
                // The row number makes all 363 label texts different, so no two labels in the
                // sheet ask for the same string.
                label.SetText(std::string(text) + " " + std::to_string(i));
                label.SetFontSize(14);
                label.SetWrap(false);
            }
        }
    }

    Application& _app;
    std::shared_ptr<const Sprite> _round;
    // Built with the same arguments as _round but on another texture, so the two can share a
    // texture only through the atlas.
    std::shared_ptr<const Sprite> _tile;
    std::shared_ptr<const Sprite> _piece;
};

// One application with the tree, settled at 1080 x 1920, shared by the benchmarks.
struct Fixture {
    // The sprites are made in memory, so the asset path need not exist. The member order matters:
    // app is declared before screen, which builds its nodes inside it.
    Fixture() : app(AssetLocator("/nonexistent-zarvek-assets")), screen(app) {
        app.Resize(1080, 1920);
        // These frames take the first layout and the first glyph work, so the benchmarks do not
        // start on an unsettled tree.
        for (int i = 0; i < 3; ++i) {
            app.Step(1.0f / 60.0f);
        }
    }
    // Commands of the current frame with every texture standalone.
    std::size_t CommandsWithoutAtlas() {
        // Walks the tree as the last Step left it into a separate list, so the application's own
        // draw list stays unchanged and the two command counts can be compared.
        plainWalker.Build(app.Tree(), plainList);
        return plainList.Commands().size();
    }

    Application app;
    GameScreen screen;
    DrawWalker plainWalker;
    DrawList plainList;
};

// Built on the first call and kept until the program exits. The benchmarks call it before their
// timed loops, so building is not measured, but whatever one of them changes is seen by the next.
Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void IdleFrame(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        f.app.Step(1.0f / 60.0f);
    }
    // The counters are set after the loop, so the node count and the extra walk for the second
    // command count add nothing to the frame time.
    state.counters["nodes"] = f.screen.NodeCount();
    state.counters["quads"] = static_cast<double>(f.app.Draw().QuadCount());
    state.counters["commands"] = static_cast<double>(f.app.Draw().Commands().size());
    state.counters["commands_without_atlas"] = static_cast<double>(f.CommandsWithoutAtlas());
}

void FullRelayout(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        // Calls the rebuild directly instead of through Step, so input, routines and the draw walk
        // stay out of the figure.
        LayoutRebuilder::RebuildLayoutImmediate(f.app.Canvas());
    }
    state.counters["nodes"] = f.screen.NodeCount();
}

void ResizeFrame(benchmark::State& state) {
    Fixture& f = Shared();
    bool wide = false;
    for (auto _ : state) {
        // Alternates between 1080 x 1920 and 1000 x 1800 so that successive iterations differ in
        // size. The heights are 1.78 and 1.8 times the widths, so the shape changes too and not
        // just the scale.
        wide = !wide;
        f.app.Resize(wide ? 1080 : 1000, wide ? 1920 : 1800);
        f.app.Step(1.0f / 60.0f);
    }
    // An even number of iterations ends at 1000 x 1800. Going back to the fixture's size keeps
    // later repetitions, and the command counts that main prints, on the same screen.
    f.app.Resize(1080, 1920);
    f.app.Step(1.0f / 60.0f);
}

// Nine repetitions give the median a middle value, the fifth, and only the aggregates are printed,
// among them the _median rows that main refers to.
BENCHMARK(IdleFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(FullRelayout)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(ResizeFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace
} // namespace Zarvek::Platform

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::printf("Scene toolkit on a game-screen tree; goals: idle frame < 200 us, full relayout < 1000 us "
                "(read the _median rows)\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Uses the tree the benchmarks left behind. If a filter ran none of them, this call builds it,
    // so the line below is still printed with real counts.
    auto& f = Zarvek::Platform::Shared();
    std::printf(
        "Draw commands per frame: %zu with the shared texture atlas, %zu with every texture standalone\n",
        f.app.Draw().Commands().size(), f.CommandsWithoutAtlas());
    return 0;
}
