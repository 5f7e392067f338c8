/*
 * Builds the settings panel in one pass, then updates it in place through handles that are checked
 * before use, so a call that comes before Build finds nothing and returns. A tap on an arrow
 * changes the held choice, writes it to the preferences and redraws its preview from that choice;
 * a slider writes its level first and then tells the audio manager. Build leaves the theme rows'
 * highlight to ApplyTheme and the final block widths and row heights to ApplyLayout, so both have
 * to follow it. ApplyLayout and the stack's resize relay both end in FitStack, which measures the
 * finished blocks and picks one common scale.
 */
#include "client/ui/SettingsScreen.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "client/services/AudioManager.h"
#include "client/services/CaptureFxNames.h"
#include "client/services/CaptureFxService.h"
#include "client/services/StrikeRenderer.h"
#include "client/services/StrikeStyles.h"
#include "client/services/Themes.h"
#include "client/ui/PieceSprite.h"
#include "client/ui/PressScale.h"
#include "client/ui/RectPlacement.h"
#include "client/ui/RectResizeRelay.h"
#include "client/ui/TextCase.h"
#include "client/ui/ThemeRole.h"
#include "client/ui/Themed.h"
#include "client/ui/UiKit.h"
#include "platform/random/RandomSource.h"
#include "platform/scene/Button.h"
#include "platform/scene/Clip.h"
#include "platform/scene/ContentSizeFitter.h"
#include "platform/scene/Image.h"
#include "platform/scene/Label.h"
#include "platform/scene/LayoutElement.h"
#include "platform/scene/LayoutRebuilder.h"
#include "platform/scene/Node.h"
#include "platform/scene/Slider.h"
#include "platform/scene/VerticalLayoutGroup.h"
#include "platform/store/PreferenceStore.h"
#include "platform/time/Wait.h"

namespace Zarvek::Client::UI {

using Platform::Alignment;
using Platform::Color;
using Platform::Node;
using Platform::Vector2;
using Platform::Vector3;
using Services::CaptureFx;
using Services::CaptureFxNames;
using Services::StrikeStyle;
using Services::StrikeStyles;

namespace {

// Holds only until the first ApplyLayout, which sets 600 in portrait or the column width in
// landscape.
constexpr float BlockBuildWidth = 560.0f;
constexpr float PortraitBlockWidth = 600.0f;
constexpr float LandscapeBlockWidth = 500.0f;
constexpr float StackSpacing = 14.0f;
constexpr float BlockSpacing = 7.0f;
constexpr float HeaderHeight = 38.0f;
// Rows are built at this height; ApplyLayout brings them to ThemeRowHeight in both orientations,
// and the landscape arithmetic counts on that.
constexpr float ThemeRowBuildHeight = 64.0f;
constexpr float ThemeRowHeight = 56.0f;
// Height of the effect block: header, spacing and the 116-unit effect row.
constexpr float FxBlockHeight = HeaderHeight + BlockSpacing + 116.0f;
constexpr float SoundHeaderGap = 26.0f;
// The distance from the sound header's top to the level rows' top in landscape: the 38-unit header
// and 6 units of air.
constexpr float SoundHeaderRowHeight = 44.0f;
// The sound header spans both landscape columns.
constexpr float SoundHeaderWidth = 1040.0f;
// The landscape columns' centres, and the least gap kept between them where the stack is
// too narrow for two full-width columns (a square window).
constexpr float LeftColumn = 0.265f;
constexpr float RightColumn = 0.735f;
constexpr float MinColumnGap = 12.0f;
// Arrows and the preview box between them.
// Air kept between the stack's last block and the back button, and the least a short window
// shrinks the stack to.
constexpr float StackFitMargin = 10.0f;
constexpr float MinStackScale = 0.6f;

// An arrow centred 43 units from the row's edge with a side of 88 reaches 87 units in, so a
// preview inset of 92 leaves 5 units between them. Change the three together.
constexpr float ArrowSide = 88.0f;
constexpr float ArrowInset = 43.0f;
constexpr float PreviewInset = 92.0f;
// The sample stroke: four cells 60 apart, centred.
constexpr int SampleCells = 4;
// Minus one and a half steps, so four cells at -90, -30, 30 and 90 are centred on zero. Another
// SampleCells or SampleStep needs a new first x.
constexpr float SampleFirstX = -90.0f;
constexpr float SampleStep = 60.0f;
// The effect miniature: struck-cell marks of this cell size, and its particle sizes.
constexpr float FxBaseCell = 46.0f;
// This and BubbleSpread are 2.6 and 0.6 times FxBaseCell, written out as numbers: they do not
// follow when the cell size changes.
constexpr float SparkleCell = 119.6f;
constexpr float BubbleSpread = 27.6f;

const char* const CaptionSeparator = "   ·   ";

// The audio manager may not exist; the tap is then silent and the control still does its work.
void PlayTap() {
    if (Services::AudioManager* audio = Services::AudioManager::I()) {
        audio->Tap();
    }
}

// Runs from the last child to the first, so the indices still to visit stay valid even if a
// destroyed child leaves the list at once. With no children the test fails before the unsigned
// index is used.
void DestroyChildren(Node& node) {
    for (std::size_t i = node.ChildCount(); i-- > 0;) {
        node.Child(i).Destroy();
    }
}

// The top-anchored placement of a block in landscape: its top edge at y below the top of
// the stack, centred on the x anchor, w wide; the height stays the block's own.
// Canvas heights of a node's top and bottom edges.
float Top(const Node& node) {
    // Taking the maximum of all four corners makes the result independent of the order in which
    // they are listed.
    const auto corners = node.GetWorldCorners();
    return std::max({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
}

float Bottom(const Node& node) {
    const auto corners = node.GetWorldCorners();
    return std::min({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
}

// Both vertical anchors sit on the parent's top edge, so the size delta's y is the block's plain
// height and can be passed back unchanged. With the pivot on the top edge too, y = -50 puts the
// block's top 50 units below the stack's.
void PlaceTop(Node& block, float ax, float y, float w) {
    block.SetAnchors({ax, 1.0f}, {ax, 1.0f});
    block.SetPivot({0.5f, 1.0f});
    block.SetSizeDelta({w, block.SizeDelta().y});
    block.SetAnchoredPosition({0.0f, y});
}

Platform::Image& RoundedFill(UiKit& ui, Node& node, Color color, bool shadow) {
    auto& image = node.AddComponent<Platform::Image>();
    image.SetColor(color);
    ui.Rounded(image, shadow);
    return image;
}

} // namespace

SettingsScreen::SettingsScreen(UiKit& ui, Platform::RoutineHost& host, ThemeGetter theme,
                               std::function<int()> themeIndex, Actions act,
                               const Services::StrikeRenderer& strike, Services::CaptureFxService& fx,
                               const Services::SpriteSet& s, std::shared_ptr<HookList> reskinHooks,
                               const ScreenPlatform& platform)
    : _ui(ui), _host(host), _theme(std::move(theme)), _themeIndex(std::move(themeIndex)),
      _act(std::move(act)), _strike(strike), _fx(fx), _bar(s.Bar), _disc(s.Disc), _xS(s.X), _oS(s.O),
      _reskinHooks(std::move(reskinHooks)), _platform(platform), _previewHost(host.Scheduler()) {
    // Out-of-range stored values are clamped, not wrapped: a value from a newer build with
    // more styles shows as the last one we know.
    const int strikeValue = _platform.Prefs.GetInt(StrikePrefKey, 0);
    // With a count of 4, a stored 9 becomes 3 and a stored -1 becomes 0. Only the member is
    // corrected here; the preference keeps its old value until the player steps the choice.
    _strikeStyle = static_cast<StrikeStyle>(std::clamp(strikeValue, 0, StrikeStyles::Count - 1));
    const int fxValue = _platform.Prefs.GetInt(FxPrefKey, 0);
    _captureFx = static_cast<CaptureFx>(std::clamp(fxValue, 0, CaptureFxNames::Count - 1));
}

// Section: building.

Node& SettingsScreen::Build(Node& root) {
    // A copy of the theme at build time. Colours taken from it are only the first paint; later
    // changes reach the rows and previews through ApplyTheme.
    const Services::Theme theme = T();
    auto& bg = _ui.Panel("Settings", root, theme.Bg);
    Themed::Tag(bg, ThemeRole::Scrim);
    Node& panel = bg.GetNode();
    UiKit::Stretch(panel, 0.0f, 0.0f, 0.0f, 0.0f);
    _panel = panel;

    auto& title =
        _ui.Label("STitle", panel, "Настройки", 46, theme.Accent, Alignment::MiddleCenter, FontStyle::Bold);
    // The title hangs 22 units below the top edge and is 58 tall, so it ends at 80, leaving 32
    // units before the stack begins at 112.
    RectPlacement{{0.0f, 1.0f}, {1.0f, 1.0f}, {0.5f, 1.0f}, {0.0f, 58.0f}, {0.0f, -22.0f}}.ApplyTo(
        title.GetNode());
    Themed::Tag(title, ThemeRole::Accent);

    // 104 units stay free at the bottom for the back button and 112 at the top for the title.
    Node& stack = _ui.NewRect("Stack", panel);
    stack.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    // Pivoted at its top edge: a stack shrunk to fit a short window stays under the title.
    stack.SetPivot({0.5f, 1.0f});
    stack.SetOffsetMin({0.0f, 104.0f});
    stack.SetOffsetMax({0.0f, -112.0f});
    auto& vlg = stack.AddComponent<Platform::VerticalLayoutGroup>();
    vlg.SetSpacing(StackSpacing);
    vlg.SetChildAlignment(Alignment::UpperCenter);
    // The group sets the blocks' heights but not their widths, so the width that ApplyLayout gives
    // each block survives a layout pass.
    vlg.SetChildControlHeight(true);
    vlg.SetChildControlWidth(false);
    _stack = stack;
    _stackVlg = vlg;
    // A hidden screen is not laid out, so the blocks are measured once the stack is shown
    // and after every change of its size.
    stack.AddComponent<RectResizeRelay>().onChange = [this] { FitStack(); };

    // The order of creation is the portrait order from top to bottom, because the vertical group
    // places children in sequence. Landscape ignores it and uses explicit slots.
    Node& themes = MakeBlock("Themes", stack);
    SectionHeader(themes, "Оформление");
    BuildThemeRows(themes);
    _bThemes = themes;

    Node& strikeBlock = MakeBlock("Strike", stack);
    SectionHeader(strikeBlock, "Зачёркивание");
    BuildStrikeRow(strikeBlock);
    _bStrike = strikeBlock;

    Node& fxBlock = MakeBlock("Fx", stack);
    SectionHeader(fxBlock, "Эффект захвата");
    _bFx = fxBlock;
    BuildFxRow(fxBlock);

    Node& audioHdr = MakeBlock("AudioHdr", stack);
    _audioHeaderText = SectionHeader(audioHdr, "Звук");
    _bAudioHdr = audioHdr;

    Node& music = MakeBlock("Music", stack);
    BuildAudioRow(music, "Музыка", Services::AudioManager::KMusicVol, true,
                  Services::AudioManager::DefaultMusicVol);
    _bMusic = music;

    Node& sfx = MakeBlock("Sfx", stack);
    BuildAudioRow(sfx, "Звуки", Services::AudioManager::KSfxVol, false,
                  Services::AudioManager::DefaultSfxVol);
    _bSfx = sfx;

    // The button hangs on the panel, not on the stack, so FitStack never scales it and it keeps
    // its full touch size on short windows.
    auto& back = _ui.TextButton(
        "Назад", panel,
        [this] {
            if (_act.ShowMenu) {
                _act.ShowMenu();
            }
        },
        false, false);
    RectPlacement::At({0.5f, 0.0f}, {0.5f, 0.0f}, {440.0f, 64.0f}, {0.0f, 28.0f}).ApplyTo(back.GetNode());
    _backBtn = back.GetNode();
    return panel;
}

// A block takes its height from its content: the inner group adds up the fixed heights and the
// fitter applies the sum. The strike block, for example, comes to 38 + 7 + 104 = 149 units. That
// is why the height starts at 0 and nothing here sets it later.
Node& SettingsScreen::MakeBlock(const char* name, Node& stack) {
    Node& block = _ui.NewRect(name, stack);
    auto& group = block.AddComponent<Platform::VerticalLayoutGroup>();
    group.SetSpacing(BlockSpacing);
    group.SetChildAlignment(Alignment::UpperCenter);
    group.SetChildControlWidth(true);
    group.SetChildControlHeight(true);
    group.SetChildForceExpandWidth(true);
    group.SetChildForceExpandHeight(false);
    block.AddComponent<Platform::ContentSizeFitter>().SetVerticalFit(
        Platform::ContentSizeFitter::FitMode::PreferredSize);
    block.SetSizeDelta({BlockBuildWidth, 0.0f});
    return block;
}

// The node's name keeps the text as passed while the label shows it in capitals. Build keeps the
// returned label only for the sound header, whose alignment changes with the orientation.
Platform::Label& SettingsScreen::SectionHeader(Node& parent, const std::string& text) {
    auto& label = _ui.Label("Sec_" + text, parent, TextCase::Upper(text), 23, T().Mut, Alignment::LowerLeft,
                            FontStyle::Bold);
    UiKit::AddFixedHeight(label.GetNode(), HeaderHeight);
    Themed::Tag(label, ThemeRole::Mut);
    return label;
}

// Each pass appends one handle to each of the four row lists, so position i in every list belongs
// to theme i. ApplyTheme compares that position with the current theme index and ApplyLayout takes
// the row count from the list's size; skipping an append for one row would shift the highlight.
void SettingsScreen::BuildThemeRows(Node& parent) {
    const Services::Theme current = T();
    const auto& all = Services::Themes::All();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Services::Theme& rowTheme = all[i];
        Node& row = _ui.NewRect("Row_" + rowTheme.Name, parent);
        auto& element = row.AddComponent<Platform::LayoutElement>();
        // Minimum and preferred height are equal, so the group cannot squeeze a row when space is
        // short.
        element.SetPreferredHeight(ThemeRowBuildHeight);
        element.SetMinHeight(ThemeRowBuildHeight);
        _themeRowLE.emplace_back(&element);
        // Not tagged: ApplyTheme paints the rows, the current one highlighted.
        auto& image = RoundedFill(_ui, row, current.Surface2, true);
        _setRowBg.emplace_back(&image);
        auto& button = row.AddComponent<Platform::Button>();
        button.SetTargetGraphic(&image);
        // The index is captured by value, as the loop variable is gone by the time of a tap. The
        // row does not highlight itself: that waits for ApplyTheme.
        button.OnClick().Add([this, index = static_cast<int>(i)] {
            PlayTap();
            if (_act.SelectTheme) {
                _act.SelectTheme(index);
            }
        });
        row.AddComponent<PressScale>(_host);

        Node& sel = _ui.NewRect("Sel", row);
        RectPlacement::At({0.0f, 0.5f}, {0.0f, 0.5f}, {7.0f, 46.0f}, {7.0f, 0.0f}).ApplyTo(sel);
        // Neither coloured nor hidden here: ApplyTheme sets the colour and enables the bar on the
        // selected row alone.
        auto& bar = sel.AddComponent<Platform::Image>();
        bar.SetSprite(_bar);
        bar.SetType(Platform::Image::Type::Sliced);
        _setRowBar.emplace_back(&bar);

        // The swatch always shows the row's own theme and is never repainted.
        Node& swatch = _ui.NewRect("Sw", row);
        // The swatch covers 26 to 138 units from the row's left edge, between the selection bar,
        // which ends at 14, and the name, which starts at 150.
        RectPlacement::At({0.0f, 0.5f}, {0.0f, 0.5f}, {112.0f, 54.0f}, {26.0f, 0.0f}).ApplyTo(swatch);
        RoundedFill(_ui, swatch, rowTheme.Bg, false);
        _ui.AddIcon(swatch, PieceSprite::Of(_xS, rowTheme.Style), rowTheme.X, 40.0f)
            .GetNode()
            .SetAnchoredPosition({-23.0f, 0.0f});
        _ui.AddIcon(swatch, PieceSprite::Of(_oS, rowTheme.Style), rowTheme.O, 40.0f)
            .GetNode()
            .SetAnchoredPosition({23.0f, 0.0f});

        auto& name =
            _ui.Label("Nm", row, rowTheme.Name, 32, current.Ink, Alignment::MiddleLeft, FontStyle::Bold);
        Node& nameNode = name.GetNode();
        nameNode.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
        nameNode.SetOffsetMin({150.0f, 0.0f});
        nameNode.SetOffsetMax({-20.0f, 0.0f});
        _setRowName.emplace_back(&name);
    }
}

// Shared frame of the strike and effect rows. The caller gets only the row back and finds the box
// and caption by the names it passed in, so these names must match its FindChild calls. The
// caption starts empty and is filled by the caller's refresh.
Node& SettingsScreen::PreviewRow(Node& parent, const char* rowName, float height, float arrowY,
                                 const char* boxName, float boxTop, const char* captionName,
                                 std::function<void(int)> cycle) {
    const Services::Theme theme = T();
    Node& row = _ui.NewRect(rowName, parent);
    UiKit::AddFixedHeight(row, height);
    auto& fill = RoundedFill(_ui, row, theme.Surface2, true);
    Themed::Tag(fill, ThemeRole::Surface2);

    // Each arrow's lambda holds its own copy of cycle, since both need it for as long as they
    // exist.
    ArrowBtn(row, true, arrowY, [cycle] { cycle(-1); });
    ArrowBtn(row, false, arrowY, [cycle] { cycle(1); });

    Node& box = _ui.NewRect(boxName, row);
    box.SetAnchors({0.0f, 0.5f}, {1.0f, 0.5f});
    box.SetPivot({0.5f, 0.5f});
    // The offsets count from the row's middle. In the strike row the box runs from 8 below to 44
    // above, so it is 52 tall and centred 18 above the middle, the arrowY passed in; in the effect
    // row it is 60 tall and centred at 22. A new boxTop needs arrowY = (boxTop - 8) / 2 to keep
    // the arrows level with the box.
    box.SetOffsetMin({PreviewInset, -8.0f});
    box.SetOffsetMax({-PreviewInset, boxTop});
    auto& boxImage = RoundedFill(_ui, box, theme.Bg, false);
    boxImage.SetRaycastTarget(false);
    Themed::Tag(boxImage, ThemeRole::Bg);

    auto& caption = _ui.Label(captionName, row, "", 24, theme.Ink, Alignment::MiddleCenter, FontStyle::Bold);
    RectPlacement{{0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 0.0f}, {0.0f, 30.0f}, {0.0f, 12.0f}}.ApplyTo(
        caption.GetNode());
    Themed::Tag(caption, ThemeRole::Ink);
    return row;
}

void SettingsScreen::BuildStrikeRow(Node& parent) {
    Node& row = PreviewRow(parent, "StrikeRow", 104.0f, 18.0f, "Prev", 44.0f, "SN",
                           [this](int dir) { CycleStrike(dir); });
    _strikePreview = row.FindChild("Prev");
    _strikeNameText = row.FindChild("SN")->GetComponent<Platform::Label>();
    // Can run before any layout: the sample uses only the box's height, which the fixed offsets
    // determine, and not its width.
    RefreshStrikePreview();
}

void SettingsScreen::BuildFxRow(Node& parent) {
    Node& row =
        PreviewRow(parent, "FxRow", 116.0f, 22.0f, "FxPrev", 52.0f, "FN", [this](int dir) { CycleFx(dir); });
    Node* box = row.FindChild("FxPrev");
    // Particles fly past the box's edges; the box keeps them inside.
    box->AddComponent<Platform::Clip>();
    // The miniature spreads its marks over the box's width: when a layout changes that width
    // (a turn of the screen, the first layout after the screen is shown) it plays again at
    // once instead of staying clipped until the loop's next round.
    box->AddComponent<RectResizeRelay>().onChange = [this] {
        // The relay also fires while the tree is being built or the panel is hidden; particles are
        // spawned only when they can be seen.
        Node* panel = _panel.Get();
        if (panel && panel->IsActiveInHierarchy()) {
            PlayFxPreview();
        }
    };
    _fxPreview = box;
    _fxNameText = row.FindChild("FN")->GetComponent<Platform::Label>();
    RefreshFxName();
    // Give the row its width before the first miniature measures the box.
    Platform::LayoutRebuilder::RebuildLayoutImmediate(parent);
    _previewLoop = _previewHost.Start(FxPreviewLoop());
}

// The touch square and the visible disc are separate nodes: the outer one takes the touch and
// scales on press, the 54-unit disc inside is what the player sees.
void SettingsScreen::ArrowBtn(Node& parent, bool left, float cy, std::function<void()> onClick) {
    const Services::Theme theme = T();
    Node& node = _ui.NewRect(left ? "Prev<" : "Next>", parent);
    const float ax = left ? 0.0f : 1.0f;
    RectPlacement::At({ax, 0.5f}, {0.5f, 0.5f}, {ArrowSide, ArrowSide}, {left ? ArrowInset : -ArrowInset, cy})
        .ApplyTo(node);
    // Invisible, but the whole square takes the touch, not only the small disc in it.
    node.AddComponent<Platform::Image>().SetColor(Color::Clear());
    auto& button = node.AddComponent<Platform::Button>();
    // The sound comes before the step, so a tap is heard even if no callback is set.
    button.OnClick().Add([onClick = std::move(onClick)] {
        PlayTap();
        if (onClick) {
            onClick();
        }
    });
    node.AddComponent<PressScale>(_host);

    Node& bg = _ui.NewRect("bg", node);
    RectPlacement::Centred({54.0f, 54.0f}).ApplyTo(bg);
    auto& disc = RoundedFill(_ui, bg, theme.Surface, true);
    // The disc and the glyph let touches through, so that they land on the square that carries the
    // button.
    disc.SetRaycastTarget(false);
    Themed::Tag(disc, ThemeRole::Surface);
    // The button's own image is clear, so its state colours would not show there; the disc
    // displays them instead.
    button.SetTargetGraphic(&disc);

    auto& glyph =
        _ui.Label("a", bg, left ? "‹" : "›", 42, theme.Accent, Alignment::MiddleCenter, FontStyle::Bold);
    glyph.SetRaycastTarget(false);
    UiKit::Stretch(glyph.GetNode(), 0.0f, 0.0f, 0.0f, 0.0f);
    Themed::Tag(glyph, ThemeRole::Accent);
}

// The slider fills what the texts leave: the name ends at 24 + 200 = 224 from the left, where the
// slider starts, and the percentage takes 24 + 72 = 96 from the right, 8 short of the slider's end
// at 104.
void SettingsScreen::BuildAudioRow(Node& parent, const std::string& label, std::string_view volKey,
                                   bool isMusic, float def) {
    const Services::Theme theme = T();
    Node& row = _ui.NewRect("Audio_" + label, parent);
    UiKit::AddFixedHeight(row, 72.0f);
    auto& fill = RoundedFill(_ui, row, theme.Surface2, true);
    Themed::Tag(fill, ThemeRole::Surface2);

    auto& name = _ui.Label("Nm", row, label, 30, theme.Ink, Alignment::MiddleLeft, FontStyle::Bold);
    RectPlacement{{0.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, 0.5f}, {200.0f, 0.0f}, {24.0f, 0.0f}}.ApplyTo(
        name.GetNode());
    Themed::Tag(name, ThemeRole::Ink);

    // A missing key gives def, and a stored level outside 0 to 1 is brought to the nearer end
    // before the slider and the percentage show it.
    const float v = std::clamp(_platform.Prefs.GetFloat(volKey, def), 0.0f, 1.0f);
    auto& pct = _ui.Label("Pct", row, PercentText(v), 24, theme.Mut, Alignment::MiddleRight, FontStyle::Bold);
    RectPlacement{{1.0f, 0.0f}, {1.0f, 1.0f}, {1.0f, 0.5f}, {72.0f, 0.0f}, {-24.0f, 0.0f}}.ApplyTo(
        pct.GetNode());
    Themed::Tag(pct, ThemeRole::Mut);

    // The key is copied into a string because the callback outlives this call and a view might
    // not. The label is held by handle, so a destroyed label is skipped. The level is stored
    // before the audio manager is called, as that call takes no value and the manager reads the
    // key.
    _ui.Slider(row, v, {224.0f, 0.0f}, {-104.0f, 0.0f},
               [this, key = std::string(volKey), isMusic,
                pctLabel = Platform::Handle<Platform::Label>(&pct)](float x) {
                   _platform.Prefs.SetFloat(key, x);
                   _platform.Prefs.Save();
                   if (auto* text = pctLabel.Get()) {
                       text->SetText(PercentText(x));
                   }
                   if (Services::AudioManager* audio = Services::AudioManager::I()) {
                       if (isMusic) {
                           // Music that is playing takes the new level at once; the sound level
                           // has nothing playing to show it, so a sample is asked for instead.
                           audio->ApplyMusic();
                       } else {
                           audio->PreviewSfx();
                       }
                   }
               });
}

// Section: previews.

std::string SettingsScreen::PercentText(float value) {
    // nearbyint rounds in the default mode, to nearest with halves to even (12.5 -> 12).
    const double percent = std::nearbyint(100.0 * static_cast<double>(value));
    // The cast truncates, so rounding has to come first: 0.29 held as a float gives about
    // 28.999999, which the cast alone would turn into 28%.
    return std::to_string(static_cast<int>(percent)) + "%";
}

// Throws the old sample away and draws a new one from the current theme and style, so the same
// call serves a style change and a theme change.
void SettingsScreen::RefreshStrikePreview() {
    Node* box = _strikePreview.Get();
    if (!box) {
        return;
    }
    DestroyChildren(*box);
    const Services::Theme theme = T();
    if (auto* caption = _strikeNameText.Get()) {
        // The position is shown counting from one: style 0 of 4 reads as its name, the separator
        // and "1/4".
        caption->SetText(StrikeStyles::Name(_strikeStyle) + CaptionSeparator +
                         std::to_string(static_cast<int>(_strikeStyle) + 1) + "/" +
                         std::to_string(StrikeStyles::Count));
    }
    const float h = box->Size().y;
    std::vector<Vector2> points;
    for (int i = 0; i < SampleCells; ++i) {
        const float x = SampleFirstX + SampleStep * static_cast<float>(i);
        points.push_back({x, 0.0f});
        Node& cell = _ui.NewRect("sampleCell", *box);
        // Cells 52 wide at steps of 60 leave gaps of 8. Each cell's centre is also a point of the
        // stroke, so the line runs through the middle of the cells.
        RectPlacement::Centred({52.0f, 38.0f}, {x, 0.0f}).ApplyTo(cell);
        // Even cells stop at 78% of the way from Bg to Surface2 and odd ones reach it, which gives
        // the strip two alternating shades.
        const float k = i % 2 == 0 ? 0.78f : 1.0f;
        RoundedFill(_ui, cell, Color::LerpUnclamped(theme.Bg, theme.Surface2, k), false);
    }
    // Drawn after the cells, so that the stroke lies over them. Its thickness is a fifth of the
    // box's height, 10.4 for the 52-unit box, and the floor of 9 counts only for boxes lower than
    // 45.
    _strike.Render(*box, points, std::max(0.2f * h, 9.0f), theme.Strike, _strikeStyle);
}

void SettingsScreen::RefreshFxName() {
    if (auto* caption = _fxNameText.Get()) {
        caption->SetText(CaptureFxNames::Name(_captureFx) + CaptionSeparator +
                         std::to_string(static_cast<int>(_captureFx) + 1) + "/" +
                         std::to_string(CaptureFxNames::Count));
    }
}

// Called by the loop, the box's resize relay, CycleFx and ApplyTheme. It does not look at whether
// the screen is shown; the loop and the relay check that themselves. Every play starts from an
// empty box, so calls close together replace each other and do not pile up.
void SettingsScreen::PlayFxPreview() {
    Node* box = _fxPreview.Get();
    if (!box) {
        return;
    }
    // Also ends the particles of the previous play still in flight here.
    DestroyChildren(*box);
    const Services::Theme theme = T();
    const Color col = theme.Strike;
    // The outer marks sit 50 units in from the box's ends. A mark reaches 0.7 x 46 + 8.5 = 40.7 to
    // the side, so it stays clear of the edge. In a 600-unit row the box is 600 - 2 x 92 = 416
    // wide and x2 is 158; the floor of 70 takes over for boxes narrower than 240.
    const float x2 = std::max(0.5f * box->Size().x - 50.0f, 70.0f);
    for (const float x : {-x2, 0.0f, x2}) {
        DrawFxBase(col, FxBaseCell, {x, 0.0f});
    }

    const Vector2 centre{0.0f, 0.0f};
    switch (_captureFx) {
    case CaptureFx::Sparkle:
        // Two bursts on the same spot make the single miniature denser.
        _fx.Sparkles(*box, centre, SparkleCell, col);
        _fx.Sparkles(*box, centre, SparkleCell, col);
        break;
    case CaptureFx::PixelDissolve:
        // The one effect here that takes the X piece's colour and not the strike colour of the
        // marks.
        _fx.Pixels(*box, centre, theme.X, 12);
        break;
    case CaptureFx::Bubbles:
        for (int i = 0; i < 3; ++i) {
            // Each bubble starts at a random point at most 27.6 units from the centre, so the
            // three do not rise as one.
            _fx.Bubble(*box, centre + _platform.Random.InsideUnitCircle() * BubbleSpread, FxBaseCell, col);
        }
        break;
    case CaptureFx::FullJuice:
    case CaptureFx::SparksWave:
    default:
        // Without the real effect's screen flash and shake, both look alike here.
        _fx.Shockwave(*box, centre, col, FxBaseCell, 3);
        _fx.SparksAt(*box, centre, col, 7);
        break;
    }
}

// One struck cell as five discs: a large, nearly opaque one in the middle and four small, fainter
// ones around it. The offsets scale with cell but the disc sizes do not. At a cell of 46 the
// lowest disc reaches 0.44 x 46 + 8.5 = 28.7 below the centre, just inside the 60-unit box's half
// height of 30.
void SettingsScreen::DrawFxBase(Color col, float cell, Vector2 center) {
    Node* box = _fxPreview.Get();
    if (!box) {
        return;
    }
    const Vector2 offsets[] = {
        {0.0f, 0.0f},
        {-0.7f * cell, 0.28f * cell},
        {0.7f * cell, 0.28f * cell},
        {-0.34f * cell, -0.44f * cell},
        {0.34f * cell, -0.44f * cell},
    };
    bool first = true;
    for (const Vector2 offset : offsets) {
        Node& node = _ui.NewRect("fxbase", *box);
        const float size = first ? 26.0f : 17.0f;
        RectPlacement::Centred({size, size}, center + offset).ApplyTo(node);
        auto& image = node.AddComponent<Platform::Image>();
        image.SetSprite(_disc);
        image.SetColor(col.WithAlpha(first ? 0.85f : 0.5f));
        image.SetRaycastTarget(false);
        first = false;
    }
}

// Never finishes by itself; it ends with _previewHost. One start in Build is therefore enough for
// the screen's whole life.
Platform::Routine SettingsScreen::FxPreviewLoop() {
    for (;;) {
        Node* panel = _panel.Get();
        // Only while the screen is shown; the rhythm goes on while it is hidden.
        if (_fxPreview.Get() && panel && panel->IsActiveInHierarchy()) {
            PlayFxPreview();
        }
        // Must stay outside the condition: without a wait in every round the loop would never give
        // control back while the screen is hidden.
        co_await Platform::WaitSeconds(PreviewPeriod);
    }
}

// Section: cycling.

void SettingsScreen::CycleStrike(int dir) {
    const int count = StrikeStyles::Count;
    // count is added before the remainder because in C++ a negative left side gives a negative
    // result. With four styles, -1 from style 0 gives (-1 + 4 + 0) % 4 = 3, and +1 from style 3
    // gives 8 % 4 = 0.
    _strikeStyle = static_cast<StrikeStyle>((dir + count + static_cast<int>(_strikeStyle)) % count);
    _platform.Prefs.SetInt(StrikePrefKey, static_cast<int>(_strikeStyle));
    _platform.Prefs.Save();
    RefreshStrikePreview();
}

void SettingsScreen::CycleFx(int dir) {
    const int count = CaptureFxNames::Count;
    _captureFx = static_cast<CaptureFx>((dir + count + static_cast<int>(_captureFx)) % count);
    _platform.Prefs.SetInt(FxPrefKey, static_cast<int>(_captureFx));
    _platform.Prefs.Save();
    RefreshFxName();
    // Plays at once so that the tap has a visible answer. The loop is not restarted and keeps its
    // own beat, so its next play may follow in less than a full period.
    PlayFxPreview();
}

// Section: theme and layout.

void SettingsScreen::ApplyTheme() {
    const Services::Theme theme = T();
    // Without a getter the index is -1, which matches no row, so none is highlighted.
    const int sel = _themeIndex ? _themeIndex() : -1;
    for (std::size_t i = 0; i < _setRowBg.size(); ++i) {
        const bool selected = static_cast<int>(i) == sel;
        if (auto* bg = _setRowBg[i].Get()) {
            // The selected row is a fifth of the way from Surface2 to Accent, tinted but still
            // close to its neighbours.
            bg->SetColor(selected ? Color::LerpUnclamped(theme.Surface2, theme.Accent, 0.2f)
                                  : theme.Surface2);
        }
        if (i < _setRowName.size()) {
            if (auto* name = _setRowName[i].Get()) {
                name->SetColor(theme.Ink);
            }
        }
        if (i < _setRowBar.size()) {
            if (auto* bar = _setRowBar[i].Get()) {
                bar->SetColor(theme.Accent);
                bar->SetEnabled(selected);
            }
        }
    }
    // The previews' nodes carry colours fixed when they were made, so both are built again and not
    // repainted.
    RefreshStrikePreview();
    PlayFxPreview();
}

float SettingsScreen::LandscapeColumnWidth(float stackWidth) {
    // The distance between the column centres, 0.47 of the stack's width, must hold one column and
    // the gap. A stack 1000 wide gives 470 - 12 = 458; from about 1090 the full 500 fits. A width
    // of 0 would give -12, which the clamp turns into 0.
    const float room = (RightColumn - LeftColumn) * stackWidth - MinColumnGap;
    return std::clamp(room, 0.0f, LandscapeBlockWidth);
}

// May be called again at each turn of the screen: each branch sets everything the other one
// changes, namely the group's state, block widths, header alignment and back button.
void SettingsScreen::ApplyLayout(bool landscape) {
    Node* themes = _bThemes.Get();
    if (!themes) {
        return;
    }
    for (const auto& handle : _themeRowLE) {
        if (auto* element = handle.Get()) {
            element->SetPreferredHeight(ThemeRowHeight);
            element->SetMinHeight(ThemeRowHeight);
        }
    }
    // The landscape slots below pick blocks by their position in this array, so the order here and
    // there must agree.
    Node* blocks[] = {themes, _bStrike.Get(), _bFx.Get(), _bAudioHdr.Get(), _bMusic.Get(), _bSfx.Get()};
    auto* header = _audioHeaderText.Get();
    Node* back = _backBtn.Get();

    if (!landscape) {
        for (Node* block : blocks) {
            if (block) {
                block->SetSizeWithCurrentAnchors(Platform::LayoutAxis::Horizontal, PortraitBlockWidth);
            }
        }
        // Switched back on after landscape, the group takes over the blocks' vertical places
        // again.
        if (auto* vlg = _stackVlg.Get()) {
            vlg->SetEnabled(true);
        }
        if (header) {
            header->SetAlignment(Alignment::LowerLeft);
        }
        if (back) {
            back->SetSizeDelta({440.0f, 64.0f});
            back->SetAnchoredPosition({0.0f, 28.0f});
        }
        FitStack();
        return;
    }

    // An active group would move the blocks back into one column at the next layout pass and undo
    // the slots.
    if (auto* vlg = _stackVlg.Get()) {
        vlg->SetEnabled(false);
    }
    // The themes block's height with 56-unit rows: a header and N rows, each after 7 units.
    const float n = static_cast<float>(_themeRowLE.size());
    // With five themes, for example, h = 63 x 5 + 38 = 353. The sound header then starts 353 + 26
    // = 379 below the top, the two levels at 423, and the effect block, 161 tall, at 353 - 161 =
    // 192.
    const float h = (ThemeRowHeight + BlockSpacing) * n + HeaderHeight;
    const float soundY = -(h + SoundHeaderGap);
    const float w = LandscapeColumnWidth(_stack.Get() ? _stack.Get()->Size().x : 0.0f);
    // A block and its landscape place: anchor x, top and width.
    struct Slot {
        Node* block;
        float ax;
        float y;
        float w;
    };
    // The sound header gives up what both columns lose together: at w = 500 it is 1040 wide, at w
    // = 458 it is 1040 - 84 = 956, so its ends keep following the columns.
    const Slot slots[] = {
        {blocks[0], LeftColumn, 0.0f, w},
        {blocks[1], RightColumn, 0.0f, w},
        // The effect block's bottom level with the themes' bottom.
        {blocks[2], RightColumn, -(h - FxBlockHeight), w},
        {blocks[3], 0.5f, soundY, SoundHeaderWidth - 2.0f * (LandscapeBlockWidth - w)},
        {blocks[4], LeftColumn, soundY - SoundHeaderRowHeight, w},
        {blocks[5], RightColumn, soundY - SoundHeaderRowHeight, w},
    };
    for (const Slot& slot : slots) {
        if (slot.block) {
            PlaceTop(*slot.block, slot.ax, slot.y, slot.w);
        }
    }
    if (header) {
        header->SetAlignment(Alignment::LowerCenter);
    }
    if (back) {
        // Wider, lower and raised compared with portrait: the button now covers 50 to 110 units
        // above the panel's bottom, where the portrait one covers 28 to 92.
        back->SetSizeDelta({540.0f, 60.0f});
        back->SetAnchoredPosition({0.0f, 50.0f});
    }
    // Comes last because it measures where the blocks have ended up; earlier it would fit the
    // previous orientation.
    FitStack();
}

// Does nothing while the stack is hidden, so an ApplyLayout made then is completed by the relay,
// which fires when the stack becomes active. Only the scale is changed here, not the size the
// relay reports on, so the call does not trigger itself.
void SettingsScreen::FitStack() {
    Node* stack = _stack.Get();
    if (!stack || !stack->IsActiveInHierarchy()) {
        return;
    }
    // The blocks are measured at full size, then the stack shrinks about its top edge until
    // they end above the back button: a window shorter than the blocks (a wide monitor, a
    // phone barely taller than wide) has no scrolling.
    stack->SetLocalScale(Vector3{1.0f, 1.0f, 1.0f});
    Node* blocks[] = {_bThemes.Get(),   _bStrike.Get(), _bFx.Get(),
                      _bAudioHdr.Get(), _bMusic.Get(),  _bSfx.Get()};
    // Each block's own height first (its rows and fitter), then their places in the stack.
    for (Node* block : blocks) {
        if (block) {
            Platform::LayoutRebuilder::RebuildLayoutImmediate(*block);
        }
    }
    Platform::LayoutRebuilder::RebuildLayoutImmediate(*stack);
    const float top = Top(*stack);
    // Starting from the top edge makes content 0 when there are no blocks. The minimum over all of
    // them is needed since in landscape the blocks stand side by side.
    float bottom = top;
    for (Node* block : blocks) {
        if (block) {
            bottom = std::min(bottom, Bottom(*block));
        }
    }
    // The stack's lower edge is 104 units above the panel's bottom, so with the margin the blocks
    // aim to end at 114, above the back button's top edge in either orientation (92 or 110).
    const float room = stack->Size().y - StackFitMargin;
    const float content = top - bottom;
    // Blocks 915 tall in a stack of 742 have 732 units of room, so k = 732 / 915 = 0.8. At 0.5 the
    // floor would win and k would be 0.6; blocks that fit keep 1, as nothing is ever enlarged. The
    // second test prevents a division by zero when room is negative and there is no content.
    const float k = content > room && content > 0.0f ? std::max(room / content, MinStackScale) : 1.0f;
    stack->SetLocalScale(Vector3{k, k, 1.0f});
}

} // namespace Zarvek::Client::UI
