#pragma once

#include <functional>
#include <string>

#include "client/services/SpriteSet.h"
#include "client/services/Theme.h"
#include "client/ui/ScreenPlatform.h"
#include "client/ui/ThemeGetter.h"
#include "platform/scene/Handle.h"

namespace Zarvek::Platform {
class Image;
class InputField;
class Label;
class Node;
class Outline;
class VerticalLayoutGroup;
} // namespace Zarvek::Platform

namespace Zarvek::Client::UI {

class UiKit;

// The screen between the menu and an online game: one card with the two pieces, the title,
// a button that creates a room, the created room's code with a copy button, a status line,
// an entry for a friend's code with a join button, and a back button. It decides nothing:
// the online flow writes the code and the status through SetCode and SetStatus and reads
// the typed code through Code. Built once, hidden; the online flow shows and hides it.
class LobbyScreen {
public:
    // The callbacks the application binds, each without arguments.
    struct Actions {
        // "Создать игру".
        std::function<void()> Create;
        // "Войти".
        std::function<void()> Join;
        // "Назад".
        std::function<void()> Back;
    };

    // Puts text on the system clipboard; false when the system refused it.
    using ClipboardWriter = std::function<bool(const std::string& text)>;

    // A room code has this many characters.
    static constexpr int CodeLength = 4;

    // The kit, the set's sprites and the platform services must outlive the screen; without
    // a clipboard writer the copy button copies nothing. Builds nothing.
    LobbyScreen(UiKit& ui, ThemeGetter theme, const Services::SpriteSet& s, Actions act,
                const ScreenPlatform& platform, ClipboardWriter clipboard = {});
    LobbyScreen(const LobbyScreen&) = delete;
    LobbyScreen& operator=(const LobbyScreen&) = delete;

    // Builds "Lobby" under root, switched off, and returns it.
    Platform::Node& Build(Platform::Node& root);
    Platform::Node* PanelObject() const { return _panel.Get(); }
    bool IsVisible() const;
    // The friend's code as typed (already in capitals); empty without the field.
    std::string Code() const;

    // Clears the code and status lines, repaints the pieces and the border in the current
    // theme and brings the panel to the front.
    void Show();
    void Hide();
    // A tighter card in landscape.
    void ApplyLayout(bool landscape);
    // Each line shows exactly when its text is not empty.
    void SetStatus(const std::string& s);
    void SetCode(const std::string& s);

private:
    Services::Theme T() const { return _theme(); }
    Platform::InputField& MakeInput(Platform::Node& parent, const std::string& placeholder);
    void BuildCodeRow(Platform::Node& card);
    void BuildJoinRow(Platform::Node& card);
    void CopyCode();

    UiKit& _ui;
    ThemeGetter _theme;
    Services::SpriteSet::PieceMap _xS;
    Services::SpriteSet::PieceMap _oS;
    Actions _act;
    ScreenPlatform _platform;
    ClipboardWriter _clipboard;

    Platform::Handle<Platform::Node> _panel;
    Platform::Handle<Platform::Node> _card;
    Platform::Handle<Platform::InputField> _codeInput;
    Platform::Handle<Platform::Label> _status;
    Platform::Handle<Platform::Label> _code;
    Platform::Handle<Platform::Node> _codeRow;
    Platform::Handle<Platform::VerticalLayoutGroup> _cardVlg;
    Platform::Handle<Platform::Image> _brandX;
    Platform::Handle<Platform::Image> _brandO;
    Platform::Handle<Platform::Outline> _cardBorder;
};

} // namespace Zarvek::Client::UI
