/*
 * Asks a yes-or-no question on a card over a dark veil and runs a callback if the go button is
 * pressed. Build makes the hidden tree and wires the two buttons; Show stores the callback, fills
 * in the texts and brings the panel to the front. Both buttons go through Hide, which forgets the
 * callback, so one showing runs it at most once.
 */
#include "client/ui/ConfirmOverlay.h"

#include <utility>

#include "client/ui/RectPlacement.h"
#include "client/ui/ThemeRole.h"
#include "client/ui/Themed.h"
#include "client/ui/UiKit.h"
#include "platform/scene/HorizontalLayoutGroup.h"
#include "platform/scene/Image.h"
#include "platform/scene/Label.h"
#include "platform/scene/LayoutElement.h"
#include "platform/scene/Node.h"
#include "platform/scene/VerticalLayoutGroup.h"

namespace Zarvek::Client::UI {

using Platform::Alignment;
using Platform::Node;

namespace {

constexpr Platform::Color Veil{0.0f, 0.0f, 0.0f, 0.6f};
constexpr Platform::Vector2 CardSize{520.0f, 300.0f};

} // namespace

ConfirmOverlay::ConfirmOverlay(UiKit& ui, ThemeGetter theme) : _ui(ui), _theme(std::move(theme)) {}

void ConfirmOverlay::Build(Node& parent, const std::string& go, const std::string& stay) {
    const Services::Theme theme = _theme();
    auto& veil = _ui.Panel("Confirm", parent, Veil);
    Node& panel = veil.GetNode();
    UiKit::Stretch(panel, 0.0f, 0.0f, 0.0f, 0.0f);
    _panel = panel;

    Node& card = _ui.NewRect("Card", panel);
    RectPlacement::Centred(CardSize).ApplyTo(card);
    auto& cardImage = card.AddComponent<Platform::Image>();
    cardImage.SetColor(theme.Surface);
    _ui.Rounded(cardImage, true);
    _cardImage = cardImage;

    auto& column = card.AddComponent<Platform::VerticalLayoutGroup>();
    // The padding leaves 460 x 240 inside the card. The rows take 56 + 64 + 64 plus two gaps of
    // 12, together 208, and sit centred in that height.
    column.SetPadding({30.0f, 30.0f, 30.0f, 30.0f});
    column.SetSpacing(12.0f);
    column.SetChildAlignment(Alignment::MiddleCenter);
    column.SetChildControlWidth(true);
    column.SetChildControlHeight(true);
    column.SetChildForceExpandWidth(true);
    column.SetChildForceExpandHeight(false);

    auto& title = _ui.Label("CTitle", card, "", 36, theme.Accent, Alignment::MiddleCenter, FontStyle::Bold);
    UiKit::AddFixedHeight(title.GetNode(), 56.0f);
    Themed::Tag(title, ThemeRole::Accent);
    _title = title;

    auto& text = _ui.Label("CText", card, "", 24, theme.Mut, Alignment::MiddleCenter, FontStyle::Normal);
    UiKit::AddFixedHeight(text.GetNode(), 64.0f);
    text.SetWrap(true);
    Themed::Tag(text, ThemeRole::Mut);
    _text = text;

    Node& buttons = _ui.NewRect("CBtns", card);
    UiKit::AddFixedHeight(buttons, 64.0f);
    auto& row = buttons.AddComponent<Platform::HorizontalLayoutGroup>();
    row.SetSpacing(20.0f);
    row.SetChildControlWidth(true);
    row.SetChildControlHeight(true);
    row.SetChildForceExpandWidth(true);
    row.SetChildForceExpandHeight(true);
    // Both buttons capture this, so the overlay must outlive the nodes it builds.
    _ui.TextButton(
        go, buttons, [this] { Go(); }, true, false);
    _ui.TextButton(
        stay, buttons, [this] { Hide(); }, false, false);

    panel.SetActive(false);
}

bool ConfirmOverlay::IsVisible() const {
    const Node* panel = _panel.Get();
    return panel && panel->IsActiveSelf();
}

void ConfirmOverlay::Show(const std::string& title, const std::string& text, std::function<void()> onGo) {
    // Showing again while the question is open drops the earlier callback without running it.
    _onGo = std::move(onGo);
    if (auto* label = _title.Get()) {
        label->SetText(title);
    }
    if (auto* label = _text.Get()) {
        label->SetText(text);
    }
    ApplyTheme();
    if (Node* panel = _panel.Get()) {
        panel->SetAsLastSibling();
        panel->SetActive(true);
    }
}

void ConfirmOverlay::Hide() {
    // Releases whatever the callback captured and keeps a declined question from running it later.
    _onGo = nullptr;
    if (Node* panel = _panel.Get()) {
        panel->SetActive(false);
    }
}

void ConfirmOverlay::ApplyTheme() {
    // Only the card is recoloured here; the title and text were tagged with theme roles in Build.
    if (auto* card = _cardImage.Get()) {
        card->SetColor(_theme().Surface);
    }
}

void ConfirmOverlay::Go() {
    // Taken first: the callback may show the question again or tear the screen down.
    std::function<void()> onGo = std::move(_onGo);
    // Hiding has to come before the call: done afterwards, it would close a question the callback
    // had just opened and drop that question's callback.
    Hide();
    if (onGo) {
        onGo();
    }
}

} // namespace Zarvek::Client::UI
