/*
 * Builds and runs the card on which a player opens an online room or enters a friend's code, and
 * turns typed or pasted text into a clean room code. Build creates the controls once, hidden, and
 * keeps handles to the ones that change; until then the setters find null handles and touch no
 * controls. Button presses leave through the callbacks in _act, and state comes back through
 * SetStatus, SetBusy and SetCode. Typed text passes through CodeAfter and CodeIn on each change,
 * so the field holds upper-case code characters, no more than CodeLength of them. _busy holds back
 * Create and Join, while _roomCode keeps the bare code for the clipboard.
 */
#include "client/ui/LobbyScreen.h"

#include <cmath>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "client/ui/PieceSprite.h"
#include "client/ui/RectPlacement.h"
#include "client/ui/TextCase.h"
#include "client/ui/ThemeRole.h"
#include "client/ui/Themed.h"
#include "client/ui/UiKit.h"
#include "platform/scene/Button.h"
#include "platform/scene/ContentSizeFitter.h"
#include "platform/scene/HorizontalLayoutGroup.h"
#include "platform/scene/Image.h"
#include "platform/scene/InputField.h"
#include "platform/scene/Label.h"
#include "platform/scene/LayoutElement.h"
#include "platform/scene/LayoutRebuilder.h"
#include "platform/scene/Node.h"
#include "platform/scene/Outline.h"
#include "platform/scene/Utf8.h"
#include "platform/scene/VerticalLayoutGroup.h"

namespace Zarvek::Client::UI {

using Platform::Alignment;
using Platform::Node;

namespace {

constexpr float CardWidth = 600.0f;
// Shared by the copy and join buttons, so the two rows end in buttons of the same width. CodeWidth
// subtracts it too.
constexpr float SideButtonWidth = 196.0f;
constexpr float BorderAlpha = 0.45f;
constexpr float RowSpacing = 10.0f;
constexpr float ChipPadding = 18.0f;
constexpr float CaptionWidth = 86.0f;
constexpr int CodeFontSize = 42;
// The row holds this height even when both the status text and the cancel button are hidden, so
// the card does not jump when either appears.
constexpr float StatusRowHeight = 44.0f;
constexpr float CancelWidth = 150.0f;
// Errors stand apart from the muted hints: bold and in a warm red, readable on the dark
// themes and on the light one alike.
constexpr Platform::Color ErrorRed{0.91f, 0.30f, 0.28f, 1.0f};
// How far an error's colour moves from the theme's ink towards ErrorRed: 0.75 leaves a quarter of
// the ink in the mix.
constexpr float ErrorRedShare = 0.75f;

// The card's spacing and top and bottom padding in one orientation.
struct CardLayout {
    float spacing;
    float top;
    float bottom;
};

// Values are in the order spacing, top, bottom. The column Build fills has ten children and so
// nine gaps: portrait spends 9 * 18 + 32 + 36 = 230 units on gaps and padding, landscape 9 * 10 +
// 16 + 20 = 126, which makes the card 104 units shorter.
constexpr CardLayout Portrait{18.0f, 32.0f, 36.0f};
constexpr CardLayout Landscape{10.0f, 16.0f, 20.0f};
constexpr float CardSidePadding = 34.0f;
// What the code line has left in the chip beside its caption, the copy button and the gaps.
constexpr float CodeWidth = CardWidth - 2.0f * CardSidePadding - SideButtonWidth - RowSpacing -
                            2.0f * ChipPadding - CaptionWidth - RowSpacing;

// A row of controls whose heights fill the row and whose widths the children ask for.
Platform::HorizontalLayoutGroup& Row(Node& node, float spacing) {
    auto& row = node.AddComponent<Platform::HorizontalLayoutGroup>();
    row.SetSpacing(spacing);
    row.SetChildAlignment(Alignment::MiddleCenter);
    row.SetChildControlWidth(true);
    row.SetChildControlHeight(true);
    row.SetChildForceExpandWidth(false);
    row.SetChildForceExpandHeight(true);
    return row;
}

// Reuses a layout element the node already has, so a control from the kit that comes with one does
// not end up with two competing sets of sizes.
Platform::LayoutElement& ElementOf(Node& node) {
    auto* element = node.GetComponent<Platform::LayoutElement>();
    return element ? *element : node.AddComponent<Platform::LayoutElement>();
}

// Wraps an optional callback so that pressing the button does nothing when none is bound. The
// lambda keeps a reference, not a copy: `action` must outlive the button, which holds for the
// members of _act while the screen lives, but would not hold for a temporary.
template <class F> auto Forward(const F& action) {
    return [&action] {
        if (action) {
            action();
        }
    };
}

// One character of a UTF-8 text: its bytes, and whether it can be part of a room code (a
// Latin letter, a digit, or a Cyrillic letter, which the server reads as its look-alike).
struct CodeChar {
    // Points into the text given to Characters, so that text must stay alive and unchanged while
    // the list is used.
    std::string_view bytes;
    bool inCode;
};

// Splits at UTF-8 boundaries without validating: a character is one byte plus the continuation
// bytes (10xxxxxx) after it. "AЖ", bytes 41 D0 96, gives "A" of length 1 and "Ж" of length 2.
// Malformed input still moves on by at least one byte a turn, so the loop ends.
std::vector<CodeChar> Characters(std::string_view text) {
    std::vector<CodeChar> out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t length = 1;
        while (i + length < text.size() && (static_cast<unsigned char>(text[i + length]) & 0xC0U) == 0x80U) {
            ++length;
        }
        const auto lead = static_cast<unsigned char>(text[i]);
        const bool ascii = length == 1 && ((lead >= 'A' && lead <= 'Z') || (lead >= 'a' && lead <= 'z') ||
                                           (lead >= '0' && lead <= '9'));
        // U+0400..U+047F: the Cyrillic letters.
        const bool cyrillic = length == 2 && (lead == 0xD0U || lead == 0xD1U);
        out.push_back({text.substr(i, length), ascii || cyrillic});
        i += length;
    }
    return out;
}

} // namespace

// Finds the room code in free text, such as a pasted message. Short text made only of code
// characters comes back upper-cased, which lets a code be typed letter by letter. Otherwise the
// text is cut into words: the last word of exactly CodeLength characters wins, and failing that
// the first word is cut to that length. Text with no code characters gives an empty string. A
// result fed back in returns unchanged, which the input field relies on.
std::string LobbyScreen::CodeIn(std::string_view text) {
    // This string must outlive `chars`, whose entries are views into it.
    const std::string upper = TextCase::Upper(text);
    const std::vector<CodeChar> chars = Characters(upper);
    const auto length = static_cast<std::size_t>(CodeLength);
    bool allCode = true;
    for (const CodeChar& ch : chars) {
        allCode = allCode && ch.inCode;
    }
    // Empty text also leaves here, as an empty string, because nothing in it cleared allCode.
    if (allCode && chars.size() <= length) {
        return upper;
    }
    // The words of code characters, in order.
    std::vector<std::string> words(1);
    for (const CodeChar& ch : chars) {
        if (ch.inCode) {
            words.back().append(ch.bytes);
        } else if (!words.back().empty()) {
            // Opens a new word only after a non-empty one, so a run of separators counts as one. A
            // separator at the end leaves an empty last word, which the later loops have to pass
            // over.
            words.emplace_back();
        }
    }
    // Goes from the back so that a code following a sentence beats an earlier word that happens to
    // have the same length.
    for (auto word = words.rbegin(); word != words.rend(); ++word) {
        if (Platform::Utf8::CountCodePoints(*word) == length) {
            return *word;
        }
    }
    for (const std::string& word : words) {
        if (!word.empty()) {
            // Cuts by characters, not bytes: a Cyrillic letter takes two bytes, and a plain byte
            // count could split one in half.
            return word.substr(0, Platform::Utf8::PrefixBytes(word, length));
        }
    }
    return {};
}

// True for a complete code in either letter case. Comparing with CodeIn rejects text from which
// anything would be stripped or cut, and the count rejects a code that is still too short.
bool LobbyScreen::IsCode(std::string_view text) {
    const std::string upper = TextCase::Upper(text);
    return CodeIn(upper) == upper &&
           Platform::Utf8::CountCodePoints(upper) == static_cast<std::size_t>(CodeLength);
}

// Chooses the field's new content from its text before and after a change. When the text grew at
// its end and the added part alone holds a full code, that code replaces what was there. If
// CodeLength were 4, pasting "WXYZ" after "AB" would give "WXYZ", whereas CodeIn on the whole
// "ABWXYZ" would give "ABWX". Other edits, such as a single typed letter, a deletion or an
// insertion in the middle, go through CodeIn as a whole.
std::string LobbyScreen::CodeAfter(std::string_view before, std::string_view after) {
    if (!before.empty() && after.size() > before.size() && after.substr(0, before.size()) == before) {
        std::string added = CodeIn(after.substr(before.size()));
        if (Platform::Utf8::CountCodePoints(added) == static_cast<std::size_t>(CodeLength)) {
            return added;
        }
    }
    return CodeIn(after);
}

LobbyScreen::LobbyScreen(UiKit& ui, ThemeGetter theme, const Services::SpriteSet& s, Actions act,
                         const ScreenPlatform& platform, ClipboardWriter clipboard)
    : _ui(ui), _theme(std::move(theme)), _xS(s.X), _oS(s.O), _act(std::move(act)), _platform(platform),
      _clipboard(std::move(clipboard)) {}

Node& LobbyScreen::Build(Node& root) {
    const Services::Theme theme = T();
    auto& bg = _ui.Panel("Lobby", root, theme.Bg);
    Themed::Tag(bg, ThemeRole::Scrim);
    Node& panel = bg.GetNode();
    UiKit::Stretch(panel, 0.0f, 0.0f, 0.0f, 0.0f);
    _panel = panel;

    Node& card = _ui.NewRect("LobbyCol", panel);
    // The height is left at zero because the size fitter added next takes it from the column's
    // preferred height.
    RectPlacement::At({0.5f, 0.52f}, {0.5f, 0.5f}, {CardWidth, 0.0f}, {0.0f, 0.0f}).ApplyTo(card);
    card.AddComponent<Platform::ContentSizeFitter>().SetVerticalFit(
        Platform::ContentSizeFitter::FitMode::PreferredSize);
    auto& cardImage = card.AddComponent<Platform::Image>();
    cardImage.SetColor(theme.Surface);
    _ui.Rounded(cardImage, true);
    Themed::Tag(cardImage, ThemeRole::Surface);
    auto& border = card.AddComponent<Platform::Outline>();
    border.SetEffectDistance({2.0f, -2.0f});
    border.SetEffectColor(theme.Mut.WithAlpha(BorderAlpha));
    // The outline and the two brand icons get no theme role here, so their handles are kept and
    // Show repaints them from the current theme.
    _cardBorder = border;
    auto& column = card.AddComponent<Platform::VerticalLayoutGroup>();
    column.SetChildAlignment(Alignment::MiddleCenter);
    column.SetChildControlWidth(true);
    column.SetChildControlHeight(true);
    column.SetChildForceExpandWidth(true);
    column.SetChildForceExpandHeight(false);
    _cardVlg = column;
    _card = card;
    // Has to follow the two assignments above, since ApplyLayout returns early without the column
    // and the card. Portrait is the starting layout until a caller asks for landscape.
    ApplyLayout(false);

    Node& brand = _ui.NewRect("LBrand", card);
    UiKit::AddFixedHeight(brand, 72.0f);
    auto& brandRow = brand.AddComponent<Platform::HorizontalLayoutGroup>();
    brandRow.SetSpacing(12.0f);
    brandRow.SetChildAlignment(Alignment::MiddleCenter);
    _brandX = _ui.AddIcon(brand, PieceSprite::Of(_xS, theme.Style), theme.X, 58.0f);
    _brandO = _ui.AddIcon(brand, PieceSprite::Of(_oS, theme.Style), theme.O, 58.0f);

    auto& title =
        _ui.Label("LTitle", card, "Игра по сети", 52, theme.Accent, Alignment::MiddleCenter, FontStyle::Bold);
    UiKit::AddFixedHeight(title.GetNode(), 74.0f);
    Themed::Tag(title, ThemeRole::Accent);

    auto& sub = _ui.Label("LSub", card, "Создай комнату или войди по коду друга", 24, theme.Mut,
                          Alignment::MiddleCenter, FontStyle::Normal);
    UiKit::AddFixedHeight(sub.GetNode(), 34.0f);
    Themed::Tag(sub, ThemeRole::Mut);

    auto& create = _ui.TextButton(
        "Создать игру", card,
        [this] {
            // Checks _busy at the moment of the press, in addition to SetBusy making the button
            // non-interactable.
            if (!_busy && _act.Create) {
                _act.Create();
            }
        },
        true, false);
    UiKit::AddFixedHeight(create.GetNode(), 68.0f);
    _createBtn = create.GetNode();

    BuildCodeRow(card);
    BuildStatusRow(card);

    auto& orLabel = _ui.Label("LOr", card, "или", 22, theme.Mut, Alignment::MiddleCenter, FontStyle::Normal);
    UiKit::AddFixedHeight(orLabel.GetNode(), 28.0f);
    Themed::Tag(orLabel, ThemeRole::Mut);

    BuildJoinRow(card);
    _ui.AddSpacer(card, 8.0f);

    auto& back = _ui.TextButton("Назад", card, Forward(_act.Back), false, true);
    UiKit::AddFixedHeight(back.GetNode(), 56.0f);

    panel.SetActive(false);
    return panel;
}

// The chip and the copy button are direct children of the row, and SetCode shows or hides every
// direct child. Anything added to this row will therefore follow the room code too.
void LobbyScreen::BuildCodeRow(Node& card) {
    const Services::Theme theme = T();
    Node& row = _ui.NewRect("CodeRow", card);
    UiKit::AddFixedHeight(row, 60.0f);
    Row(row, RowSpacing);
    _codeRow = row;

    Node& chip = _ui.NewRect("CodeChip", row);
    // The chip takes the width the copy button leaves, and the code label takes what the caption
    // leaves inside the chip. CodeWidth repeats this sum as 600 - 68 - 196 - 10 - 36 - 86 - 10 =
    // 194, so a change to the row's widths or gaps must be made there as well.
    ElementOf(chip).SetFlexibleWidth(1.0f);
    auto& chipImage = chip.AddComponent<Platform::Image>();
    chipImage.SetColor(theme.Surface2);
    _ui.Rounded(chipImage, false);
    Themed::Tag(chipImage, ThemeRole::Surface2);
    Row(chip, RowSpacing).SetPadding({ChipPadding, ChipPadding, 0.0f, 0.0f});

    auto& caption =
        _ui.Label("Cap", chip, "Ваш код", 20, theme.Mut, Alignment::MiddleLeft, FontStyle::Normal);
    ElementOf(caption.GetNode()).SetPreferredWidth(CaptionWidth);
    Themed::Tag(caption, ThemeRole::Mut);

    auto& code =
        _ui.Label("LCode", chip, "", CodeFontSize, theme.Ink, Alignment::MiddleCenter, FontStyle::Bold);
    ElementOf(code.GetNode()).SetFlexibleWidth(1.0f);
    Themed::Tag(code, ThemeRole::Ink);
    _code = code;

    auto& copy = _ui.TextButton(
        "Копировать", row, [this] { CopyCode(); }, false, false);
    ElementOf(copy.GetNode()).SetPreferredWidth(SideButtonWidth);

    // The row keeps its height; only what is in it shows and hides.
    chip.SetActive(false);
    copy.GetNode().SetActive(false);
}

void LobbyScreen::BuildStatusRow(Node& card) {
    const Services::Theme theme = T();
    Node& row = _ui.NewRect("StatusRow", card);
    UiKit::AddFixedHeight(row, StatusRowHeight);
    Row(row, RowSpacing);

    // Not themed: SetStatus paints it as a hint or an error, and the lobby is never shown
    // while the theme changes.
    auto& status = _ui.Label("LStatus", row, "", 26, theme.Mut, Alignment::MiddleCenter, FontStyle::Normal);
    ElementOf(status.GetNode()).SetFlexibleWidth(1.0f);
    status.GetNode().SetActive(false);
    _status = status;

    auto& cancel = _ui.TextButton("Отмена", row, Forward(_act.Cancel), false, true);
    ElementOf(cancel.GetNode()).SetPreferredWidth(CancelWidth);
    // Hidden until SetBusy(true), as there is nothing to cancel before a request is under way.
    cancel.GetNode().SetActive(false);
    _cancelBtn = cancel.GetNode();
}

void LobbyScreen::BuildJoinRow(Node& card) {
    Node& row = _ui.NewRect("JoinRow", card);
    UiKit::AddFixedHeight(row, 64.0f);
    Row(row, 10.0f);

    auto& input = MakeInput(row, "Код друга");
    ElementOf(input.GetNode()).SetFlexibleWidth(1.0f);
    _codeInput = input;

    auto& join = _ui.TextButton(
        "Войти", row, [this] { SubmitCode(); }, false, false);
    ElementOf(join.GetNode()).SetPreferredWidth(SideButtonWidth);
    _joinBtn = join.GetNode();
}

// Shared by the join button and the field's submit event, so both obey _busy. Join receives no
// argument and runs even for an empty or partial code; the text is available from Code, and IsCode
// tells whether it is complete.
void LobbyScreen::SubmitCode() {
    if (!_busy && _act.Join) {
        _act.Join();
    }
}

Platform::InputField& LobbyScreen::MakeInput(Node& parent, const std::string& placeholder) {
    const Services::Theme theme = T();
    // A Mut rounded square with a Bg one 3 units inside it: the field shows as a thin border.
    Node& node = _ui.NewRect("Input", parent);
    auto& rim = node.AddComponent<Platform::Image>();
    rim.SetColor(theme.Mut);
    _ui.Rounded(rim, false);
    Themed::Tag(rim, ThemeRole::Mut);

    Node& fillNode = _ui.NewRect("Fill", node);
    UiKit::Stretch(fillNode, 3.0f, 3.0f, 3.0f, 3.0f);
    auto& fill = fillNode.AddComponent<Platform::Image>();
    fill.SetColor(theme.Bg);
    _ui.Rounded(fill, false);
    Themed::Tag(fill, ThemeRole::Bg);

    auto& field = node.AddComponent<Platform::InputField>();
    field.SetTargetGraphic(&fill);

    auto& hint =
        _ui.Label("ph", fillNode, placeholder, 26, theme.Mut, Alignment::MiddleLeft, FontStyle::Normal);
    // The hint and the typed text use the same insets, so the text starts where the hint stood.
    UiKit::Stretch(hint.GetNode(), 20.0f, 6.0f, 16.0f, 6.0f);
    Themed::Tag(hint, ThemeRole::Mut);

    auto& text = _ui.Label("txt", fillNode, "", 28, theme.Ink, Alignment::MiddleLeft, FontStyle::Normal);
    UiKit::Stretch(text.GetNode(), 20.0f, 6.0f, 16.0f, 6.0f);
    Themed::Tag(text, ThemeRole::Ink);

    field.SetTextComponent(&text);
    field.SetPlaceholder(&hint);
    // A pasted line is taken whole, and CodeIn keeps its code: the limit is the paste's, not
    // the code's.
    field.SetCharacterLimit(FieldLimit);
    // Codes are capitals; what is typed turns upper-case at once. Setting the text raises
    // one more change, which then finds nothing to change.
    field.OnValueChanged().Add([handle = Platform::Handle<Platform::InputField>(&field),
                                previous = std::make_shared<std::string>()](const std::string& value) {
        // `previous` is the field's content after the last change. It sits behind a shared pointer
        // because the callback may be copied, and all copies must see the same value.
        const std::string code = CodeAfter(*previous, value);
        *previous = code;
        // Writing only on a difference is what ends the recursion. `previous` is already updated
        // by now, so the change raised by SetText gets the cleaned code as both old and new text,
        // and CodeIn returns it unchanged.
        if (code != value) {
            if (auto* f = handle.Get()) {
                f->SetText(code);
            }
        }
    });
    // Captures the screen itself, so the screen must outlive the field.
    field.OnSubmit().Add([this](const std::string&) { SubmitCode(); });
    return field;
}

// Looks only at the panel's own active flag, not at its parents, and is false before Build.
bool LobbyScreen::IsVisible() const {
    const Node* panel = _panel.Get();
    return panel && panel->IsActiveSelf();
}

std::string LobbyScreen::Code() const {
    const auto* field = _codeInput.Get();
    return field ? field->Text() : std::string();
}

// Setting the text raises the field's change event, so a code given here is cleaned in the same
// way as a typed one.
void LobbyScreen::SetTypedCode(std::string_view code) {
    if (auto* field = _codeInput.Get()) {
        field->SetText(std::string(code));
    }
}

// Resets the room code, the status and the busy state before the panel appears, so nothing from an
// earlier visit shows. Text already in the join field is left as it was.
void LobbyScreen::Show() {
    SetCode("");
    SetStatus("");
    SetBusy(false);
    const Services::Theme theme = T();
    if (auto* x = _brandX.Get()) {
        x->SetSprite(PieceSprite::Of(_xS, theme.Style));
        x->SetColor(theme.X);
    }
    if (auto* o = _brandO.Get()) {
        o->SetSprite(PieceSprite::Of(_oS, theme.Style));
        o->SetColor(theme.O);
    }
    if (auto* border = _cardBorder.Get()) {
        border->SetEffectColor(theme.Mut.WithAlpha(BorderAlpha));
    }
    if (Node* panel = _panel.Get()) {
        panel->SetAsLastSibling();
        panel->SetActive(true);
    }
}

void LobbyScreen::Hide() {
    if (Node* panel = _panel.Get()) {
        panel->SetActive(false);
    }
}

void LobbyScreen::SetStatus(const std::string& s, StatusKind kind) {
    if (auto* status = _status.Get()) {
        const Services::Theme theme = T();
        const bool error = kind == StatusKind::Error;
        status->SetText(s);
        // With black ink an error comes out near (0.68, 0.23, 0.21), with white ink near (0.93,
        // 0.48, 0.46): darker on light themes and lighter on dark ones. The weight is set on each
        // call as well, so a hint after an error loses its bold.
        status->SetColor(error ? Platform::Color::LerpUnclamped(theme.Ink, ErrorRed, ErrorRedShare)
                               : theme.Mut);
        status->SetBold(error);
        status->GetNode().SetActive(!s.empty());
    }
}

// Blocks Create and Join and shows the cancel button for as long as a request runs. The back
// button stays usable in both states.
void LobbyScreen::SetBusy(bool busy) {
    _busy = busy;
    for (Node* node : {_createBtn.Get(), _joinBtn.Get()}) {
        if (auto* button = node ? node->GetComponent<Platform::Button>() : nullptr) {
            button->SetInteractable(!busy);
        }
    }
    if (Node* cancel = _cancelBtn.Get()) {
        cancel->SetActive(busy);
    }
}

void LobbyScreen::SetCode(const std::string& roomCode) {
    // Stored without the prefix the label gets, because CopyCode must hand over the bare code. An
    // empty code clears the label and hides the row's contents.
    _roomCode = roomCode;
    const std::string s = roomCode.empty() ? std::string() : std::string(CodePrefix) + roomCode;
    if (auto* code = _code.Get()) {
        code->SetText(s);
        // "Код: " and the room code are wider than the chip leaves at full size; a smaller
        // size keeps them clear of the caption instead of running over it.
        code->SetFontSize(static_cast<float>(CodeFontSize));
        // Measured after the size is back at full, otherwise a size reduced for an earlier, wider
        // code would distort the result.
        const float width = code->PreferredWidth();
        if (width > CodeWidth) {
            // Scales the size by the overflow and rounds down so that the text stays within the
            // limit: a width of 240 gives 42 * 194 / 240 = 33.95, so 33.
            code->SetFontSize(std::floor(static_cast<float>(CodeFontSize) * CodeWidth / width));
        }
    }
    if (Node* row = _codeRow.Get()) {
        for (std::size_t i = 0; i < row->ChildCount(); ++i) {
            row->Child(i).SetActive(!s.empty());
        }
    }
}

void LobbyScreen::CopyCode() {
    if (_roomCode.empty()) {
        return;
    }
    // Only the code: pasted into a friend's field it must read as the code and nothing else.
    // Only a copy that happened is reported: a refused or missing clipboard says nothing.
    if (_clipboard && _clipboard(_roomCode)) {
        SetStatus("Код скопирован");
    }
}

// Does nothing before Build. The rebuild at the end applies the new spacing and padding to the
// card within this call.
void LobbyScreen::ApplyLayout(bool landscape) {
    auto* column = _cardVlg.Get();
    Node* card = _card.Get();
    if (!column || !card) {
        return;
    }
    const CardLayout& layout = landscape ? Landscape : Portrait;
    column->SetSpacing(layout.spacing);
    column->SetPadding({CardSidePadding, CardSidePadding, layout.top, layout.bottom});
    Platform::LayoutRebuilder::RebuildLayoutImmediate(*card);
}

} // namespace Zarvek::Client::UI
