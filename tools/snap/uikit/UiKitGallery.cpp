// Renders the UI kit offscreen, once per theme, into PNGs for a person to look at: every
// sprite of the sprite set (plus the board's cell tile and the backdrop's vignette) tinted
// as the game tints them, and a card of kit controls (the three button kinds, a row of
// difficulty buttons, a slider row and labels, Cyrillic and bold). The scene is built
// once in the first theme and switched to the others through the same repaint steps a
// theme change runs, so the pictures also show that the repaint reaches everything.
//
// Usage: zarvek_snap_uikit OUTPUT_FOLDER (run under SDL_VIDEODRIVER=offscreen).

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "client/services/SpriteFactory.h"
#include "client/services/SpriteSet.h"
#include "client/services/Theme.h"
#include "client/services/Themes.h"
#include "client/ui/HookList.h"
#include "client/ui/Themed.h"
#include "client/ui/UiKit.h"
#include "platform/app/Application.h"
#include "platform/app/TestDriver.h"
#include "platform/resources/AssetLocator.h"
#include "platform/scene/Button.h"
#include "platform/scene/HorizontalLayoutGroup.h"
#include "platform/scene/Image.h"
#include "platform/scene/Label.h"
#include "platform/scene/LayoutElement.h"
#include "platform/scene/Node.h"
#include "platform/scene/VerticalLayoutGroup.h"
#include "platform/text/TextEngine.h"
#include "platform/time/RoutineHost.h"
#include "tools/snap/support/SnapshotCamera.h"

namespace {

using namespace Zarvek;
using Client::Services::PieceStyle;
using Client::Services::SpriteFactory;
using Client::Services::Theme;
using Client::Services::Themes;
using Client::UI::FontStyle;
using Client::UI::HookList;
using Client::UI::Themed;
using Client::UI::ThemeRole;
using Client::UI::UiKit;
using Platform::Alignment;
using Platform::Color;
using Platform::Node;
using Platform::Vector2;

// Draws one hand-placed canvas and writes it to disk again and again. Run owns the camera and a
// single Gallery, whose constructor builds the node tree. Each Show then changes the theme index,
// repaints the tree and steps the application, and WriteFrame hands the resulting draw list to the
// camera. Widgets follow the theme in two ways, by a role tag or by a hook in a shared list, and
// both read the index that Show has just set. A picture therefore needs a Show, or a Press after
// it, to have run first.
constexpr int Width = 720;
// The canvas and the written picture share this size, and the blocks are placed by hand to fit it,
// so a change here means checking the offsets in Header, SpriteSheet and Controls.
constexpr int Height = 1280;

using SpritePtr = std::shared_ptr<const Platform::Sprite>;
// Which palette colour a gallery tile is tinted with.
using Tint = Color (*)(const Theme&);

// The gallery's scene: the application, the kit and what the frames need.
class Gallery {
public:
    // The order matters: the sprites and the font are in place before the kit is given them, and
    // Build comes last because it makes everything through the kit. The theme getter captures this
    // object, so a Gallery has to stay where it was constructed.
    Gallery() : _app(Platform::AssetLocator()) {
        _app.Resize(Width, Height);
        _sprites.Fill();
        _sprites.Font = _app.Text().LoadFont("LiberationSans-Regular");
        // A missing font file is not fatal: the text engine's default font takes its place.
        if (!_sprites.Font) {
            _sprites.Font = _app.Text().DefaultFont();
        }
        _kit = std::make_unique<UiKit>(
            _sprites, [this] { return Current(); }, _reskin, _shadows, _host);
        Build();
    }

    // Repaints the whole scene in theme `index` the way a theme change does.
    void Show(std::size_t index) {
        // Set before anything else, because the getter given to the kit and the hooks added by
        // Tile look the colours up through Current() when they run.
        _theme = index;
        const Theme t = Current();
        _app.SetClearColor(t.Bg);
        Themed::ApplyUnder(_app.Canvas(), t);
        _reskin->RunAll();
        _shadows->RunAll();
        // The frames run after the repaint so that the draw list returned by Frame() is built from
        // the new colours.
        _driver.AdvanceFrames(2);
    }

    // Leaves the button held down on return, so a picture can be taken before Release. The tenth
    // of a second gives the pressed look time to develop.
    void Press(const std::string& name) {
        _driver.Press(name);
        _driver.AdvanceSeconds(0.1f);
    }
    void Release() {
        _driver.Release();
        _driver.AdvanceSeconds(0.1f);
    }

    // Returns the list as the last step left it and moves nothing on, so a change to the scene
    // needs a frame before it shows up here.
    const Platform::DrawList& Frame() const { return _app.Draw(); }
    Color ClearColor() const { return _app.ClearColor(); }
    // The lookup is bounds-checked: an index past the last theme throws std::out_of_range, which
    // main reports.
    const Theme& Current() const { return Themes::All().at(_theme); }

private:
    void Build() {
        Node& canvas = _app.Canvas();
        // The backdrop carries no theme tag because its black tint at 0.32 opacity is the same in
        // every theme; what changes behind it is the clear colour set by Show.
        Node& backdrop = _kit->NewRect("Backdrop", canvas);
        UiKit::Stretch(backdrop, 0, 0, 0, 0);
        auto& vignette = backdrop.AddComponent<Platform::Image>();
        vignette.SetSprite(SpriteFactory::MakeVignette(256));
        vignette.SetColor({0, 0, 0, 0.32f});
        vignette.SetRaycastTarget(false);

        Platform::Image& screen = _kit->Panel("Gallery", canvas, Current().Bg);
        UiKit::Stretch(screen.GetNode(), 0, 0, 0, 0);
        // Bg is only the starting colour. The tag hands the panel over to the Scrim role, which
        // the first Show applies before a picture is written.
        Themed::Tag(screen, ThemeRole::Scrim);

        Header(screen.GetNode());
        SpriteSheet(screen.GetNode());
        Controls(screen.GetNode());
    }

    void Header(Node& parent) {
        Platform::Label& title = _kit->Label("Title", parent, "Оформление", 46, Current().Accent,
                                             Alignment::MiddleCenter, FontStyle::Bold);
        // Positive y points up, so blocks hung from the top edge take negative offsets: the title
        // sits 64 down and the subtitle 112 down.
        Place(title.GetNode(), {0, -64}, {680, 60}, From::Top);
        Themed::Tag(title, ThemeRole::Accent);
        Platform::Label& subtitle = _kit->Label("Subtitle", parent, "крестики-нолики на очки", 26,
                                                Current().Mut, Alignment::MiddleCenter, FontStyle::Normal);
        Place(subtitle.GetNode(), {0, -112}, {680, 32}, From::Top);
        Themed::Tag(subtitle, ThemeRole::Mut);
    }

    // Four rows of tiles on a surface card: the X and O pieces in every style, the round
    // shapes, and the panels, bar, cell tile and vignette.
    void SpriteSheet(Node& parent) {
        Platform::Image& card = _kit->Panel("Sprites", parent, Current().Surface);
        Place(card.GetNode(), {0, -350}, {680, 420}, From::Top);
        _kit->Rounded(card, true);
        Themed::Tag(card, ThemeRole::Surface);
        Node& sheet = card.GetNode();

        const PieceStyle styles[] = {PieceStyle::Neon, PieceStyle::Gem, PieceStyle::Clay, PieceStyle::Flat};
        const char* styleNames[] = {"Neon", "Gem", "Clay", "Flat"};
        for (int i = 0; i < 4; ++i) {
            // Four columns 170 apart, centred on the card: i = 0 to 3 gives x = -255, -85, 85 and
            // 255. The X and O tiles stand 40 either side of that, and being 76 wide they leave a
            // gap of 4 between them.
            const float x = -255.0f + 170.0f * static_cast<float>(i);
            Tile(sheet, _sprites.X.at(styles[i]), [](const Theme& t) { return t.X; }, {x - 40, 140},
                 {76, 76});
            Tile(sheet, _sprites.O.at(styles[i]), [](const Theme& t) { return t.O; }, {x + 40, 140},
                 {76, 76});
            Caption(sheet, styleNames[i], {x, 88});
        }

        // Each row pairs a sprite with a function that picks its colour, not with a colour, so the
        // tint can be worked out afresh for every theme.
        const struct {
            SpritePtr Sprite;
            Tint Colour;
            const char* Name;
        } shapes[] = {
            {_sprites.Disc, [](const Theme& t) { return t.Ink; }, "Disc"},
            {_sprites.Ring, [](const Theme& t) { return t.Accent; }, "Ring"},
            {_sprites.Glow, [](const Theme& t) { return t.X; }, "Glow"},
            {_sprites.Gear, [](const Theme& t) { return t.Mut; }, "Gear"},
        };
        for (int i = 0; i < 4; ++i) {
            const float x = -255.0f + 170.0f * static_cast<float>(i);
            Tile(sheet, shapes[i].Sprite, shapes[i].Colour, {x, 20}, {84, 84});
            Caption(sheet, shapes[i].Name, {x, -38});
        }

        Platform::Image& round =
            Tile(sheet, _sprites.Round, [](const Theme& t) { return t.Surface2; }, {-255, -110}, {130, 80});
        // Tile returns the image so that a caller can adjust it afterwards, as here and for the
        // bar, which are both switched to sliced drawing.
        round.SetType(Platform::Image::Type::Sliced);
        Caption(sheet, "Round", {-255, -170});
        Platform::Image& bar =
            Tile(sheet, _sprites.Bar, [](const Theme& t) { return t.Accent; }, {-85, -110}, {130, 16});
        bar.SetType(Platform::Image::Type::Sliced);
        Caption(sheet, "Bar", {-85, -170});
        // Both board colours share one sprite. Their tiles stand at x = 60 and 110, and the
        // caption goes midway at 85.
        auto cell = SpriteFactory::MakeCellTile(48, 18);
        Tile(sheet, cell, [](const Theme& t) { return t.CellA; }, {60, -110}, {64, 64});
        Tile(sheet, cell, [](const Theme& t) { return t.CellB; }, {110, -110}, {64, 64});
        Caption(sheet, "Cell", {85, -170});
        // A tile without a sprite gives the vignette a themed surface to darken. The vignette is
        // its child, so {0, 0} means the middle of that tile, not of the card.
        Platform::Image& vignetteBack =
            Tile(sheet, nullptr, [](const Theme& t) { return t.Surface2; }, {255, -110}, {90, 90});
        Tile(vignetteBack.GetNode(), SpriteFactory::MakeVignette(256),
             [](const Theme&) { return Color::Black(); }, {0, 0}, {90, 90});
        Caption(sheet, "Vignette", {255, -170});
    }

    // A card of controls as a screen builds them: a column with a title, the three button
    // kinds, a row of equal buttons and a slider row.
    void Controls(Node& parent) {
        Platform::Image& card = _kit->Panel("Controls", parent, Current().Surface);
        Place(card.GetNode(), {0, -890}, {620, 570}, From::Top);
        _kit->Rounded(card, true);
        Themed::Tag(card, ThemeRole::Surface);
        // The column sets the positions, so its children get a fixed height instead of a Place
        // call. The seven heights add up to 398 and the six gaps of 18 to 108, which leaves 64 of
        // the card's 570 for the padding; another row needs a taller card.
        auto& column = card.GetNode().AddComponent<Platform::VerticalLayoutGroup>();
        column.SetPadding({30, 30, 28, 28});
        column.SetSpacing(18);
        column.SetChildControlWidth(true);
        column.SetChildControlHeight(true);
        column.SetChildForceExpandWidth(true);
        column.SetChildAlignment(Alignment::UpperCenter);

        Node& col = card.GetNode();
        Platform::Label& heading =
            _kit->Label("Sec_Игра", col, "ИГРА", 23, Current().Mut, Alignment::LowerLeft, FontStyle::Bold);
        UiKit::AddFixedHeight(heading.GetNode(), 38);
        Themed::Tag(heading, ThemeRole::Mut);

        // The two flags select the button kind: true/false, false/false and false/true give the
        // three looks. The difficulty buttons below reuse false/false.
        UiKit::AddFixedHeight(_kit->TextButton("Два игрока", col, {}, true, false).GetNode(), 74);
        UiKit::AddFixedHeight(_kit->TextButton("Игра по сети", col, {}, false, false).GetNode(), 60);
        UiKit::AddFixedHeight(_kit->TextButton("Как играть", col, {}, false, true).GetNode(), 60);

        Node& diff = _kit->NewRect("Diff", col);
        // Has to come before the next statement, which uses the node's LayoutElement without
        // checking that there is one.
        UiKit::AddFixedHeight(diff, 58);
        // Its expanding row would otherwise offer to take the column's spare height.
        diff.GetComponent<Platform::LayoutElement>()->SetFlexibleHeight(0);
        auto& row = diff.AddComponent<Platform::HorizontalLayoutGroup>();
        row.SetSpacing(10);
        row.SetChildAlignment(Alignment::MiddleCenter);
        row.SetChildControlWidth(true);
        row.SetChildControlHeight(true);
        row.SetChildForceExpandWidth(true);
        row.SetChildForceExpandHeight(true);
        for (const char* level : {"Лёгкий", "Средний", "Сложный"}) {
            _kit->TextButton(level, diff, {}, false, false);
        }

        Platform::Image& audio = _kit->Panel("Audio_Музыка", col, Current().Surface2);
        UiKit::AddFixedHeight(audio.GetNode(), 72);
        _kit->Rounded(audio, true);
        Themed::Tag(audio, ThemeRole::Surface2);
        Platform::Label& name = _kit->Label("Name", audio.GetNode(), "Музыка", 28, Current().Ink,
                                            Alignment::MiddleLeft, FontStyle::Bold);
        UiKit::Stretch(name.GetNode(), 26, 0, 0, 0);
        Themed::Tag(name, ThemeRole::Ink);
        // The text is fixed and not tied to the slider, so it has to be kept in step with the 0.7
        // passed below.
        Platform::Label& percent = _kit->Label("Pct", audio.GetNode(), "70%", 26, Current().Mut,
                                               Alignment::MiddleRight, FontStyle::Bold);
        UiKit::Stretch(percent.GetNode(), 0, 0, 26, 0);
        Themed::Tag(percent, ThemeRole::Mut);
        _kit->Slider(audio.GetNode(), 0.7f, {224, 0}, {-104, 0}, {});

        Platform::Label& note = _kit->Label("Note", col, "Ход X · 3 очка", 26, Current().Ink,
                                            Alignment::MiddleCenter, FontStyle::Normal);
        UiKit::AddFixedHeight(note.GetNode(), 36);
        Themed::Tag(note, ThemeRole::Ink);
    }

    // Tints through a repaint hook instead of a role tag, so any colour of the theme can be used.
    // Tint is a plain function pointer, so the lambdas passed in cannot capture anything. Every
    // call adds another hook to the list, which suits a scene that is built once.
    Platform::Image& Tile(Node& parent, SpritePtr sprite, Tint colour, Vector2 position, Vector2 size) {
        Platform::Image& image = _kit->Panel("Tile", parent, colour(Current()));
        image.SetSprite(std::move(sprite));
        Place(image.GetNode(), position, size);
        // The hook holds a handle, not the image itself, and does nothing once the handle comes
        // back empty.
        _reskin->Add([this, colour, handle = Platform::Handle<Platform::Image>(&image)] {
            if (auto* i = handle.Get()) {
                i->SetColor(colour(Current()));
            }
        });
        return image;
    }

    void Caption(Node& parent, const char* text, Vector2 position) {
        Platform::Label& label = _kit->Label("Caption", parent, text, 20, Current().Mut,
                                             Alignment::MiddleCenter, FontStyle::Normal);
        // At 160 wide, captions in neighbouring columns 170 apart keep 10 between them.
        Place(label.GetNode(), position, {160, 24});
        Themed::Tag(label, ThemeRole::Mut);
    }

    // Top-level blocks hang from the screen's top edge; tiles sit around their card's centre.
    enum class From { Top, Centre };

    // Centred horizontally in the parent, `position` away from the top edge or the centre.
    static void Place(Node& node, Vector2 position, Vector2 size, From from = From::Centre) {
        const float y = from == From::Top ? 1.0f : 0.5f;
        // Both anchors are the same point, so the node does not stretch with its parent and `size`
        // is its full size.
        node.SetAnchors({0.5f, y}, {0.5f, y});
        node.SetSizeDelta(size);
        node.SetAnchoredPosition(position);
    }

    std::size_t _theme = 0;
    Platform::Application _app;
    // The driver and the routine host are built from _app, so they must stay declared after it.
    Platform::TestDriver _driver{_app};
    Platform::RoutineHost _host{_app.Scheduler()};
    Client::Services::SpriteSet _sprites;
    std::shared_ptr<HookList> _reskin = std::make_shared<HookList>();
    std::shared_ptr<HookList> _shadows = std::make_shared<HookList>();
    // Declared last, so it is destroyed first, while the sprites, hook lists and host it was given
    // still exist.
    std::unique_ptr<UiKit> _kit;
};

// Passes no glow settings, so each picture gets the renderer's default glow.
bool WriteFrame(Tools::SnapshotCamera& camera, const Gallery& gallery, const std::filesystem::path& path) {
    return camera.Write(gallery.Frame(), gallery.ClearColor(), Width, Height, path);
}

int Run(const std::filesystem::path& out) {
    std::filesystem::create_directories(out);
    Tools::SnapshotCamera camera;

    // One gallery serves every picture, so each theme is reached by repainting the scene the
    // previous one left.
    Gallery gallery;
    bool ok = true;
    for (std::size_t i = 0; i < Themes::Count; ++i) {
        gallery.Show(i);
        // The write stands on the left of && so that it still runs after an earlier failure; one
        // bad picture changes the exit code but does not stop the rest. The file name comes from
        // the theme's BgKey, so two themes sharing a key would overwrite each other's picture.
        ok = WriteFrame(camera, gallery, out / ("uikit_" + gallery.Current().BgKey + ".png")) && ok;
    }
    // One held button, to see the pressed tint and the press scale together.
    for (const std::size_t i : {std::size_t{0}, Themes::Count - 1}) {
        gallery.Show(i);
        // Must match the button that Controls makes from the label "Игра по сети"; renaming one
        // means renaming the other.
        gallery.Press("Btn_Игра по сети");
        ok = WriteFrame(camera, gallery, out / ("uikit_" + gallery.Current().BgKey + "_pressed.png")) && ok;
        // Lets go before the next theme is shown, so that its press starts from a resting button.
        gallery.Release();
    }
    return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: " << argv[0] << " OUTPUT_FOLDER\n";
        return EXIT_FAILURE;
    }
    // Failures to make the folder, the window or the GL context arrive as exceptions and end here
    // as a message and a failing exit code, while a picture that cannot be written comes back
    // through Run's result.
    try {
        return Run(argv[1]);
    } catch (const std::exception& e) {
        std::cerr << "zarvek_snap_uikit: " << e.what() << "\n";
        return EXIT_FAILURE;
    }
}
