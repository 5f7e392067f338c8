#pragma once

#include <functional>
#include <string>
#include <string_view>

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
// a button that creates a room, the created room's code with a copy button, a status line
// with a cancel button, an entry for a friend's code with a join button, and a back button.
// It decides nothing: the online flow writes the code, the status and the busy state through
// SetCode, SetStatus and SetBusy and reads the typed code through Code. Built once, hidden;
// the online flow shows and hides it. The code row and the status line keep their room while
// empty, so nothing on the card moves when they fill.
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
        // "Отмена", shown while a connection is being opened or a room waits.
        std::function<void()> Cancel;
    };

    // How a status text reads: a hint in the muted colour, or an error that stands out.
    enum class StatusKind { Hint, Error };

    // Puts text on the system clipboard; false when the system refused it.
    using ClipboardWriter = std::function<bool(const std::string& text)>;

    // A room code has this many characters.
    static constexpr int CodeLength = 4;
    // The code row's label reads this before the code; the clipboard gets the code alone.
    static constexpr std::string_view CodePrefix = "Код: ";
    // Room for a pasted line that has the code somewhere in it.
    static constexpr int FieldLimit = 256;
    // What the code field keeps of a text typed or pasted into it, upper-cased: a text of at
    // most CodeLength letters and digits as it is; otherwise the last word of exactly
    // CodeLength letters and digits in it ("Код: KPRW" gives "KPRW"); failing that, the
    // first CodeLength letters and digits, so a fifth typed character is refused.
    static std::string CodeIn(std::string_view text);
    // A whole room code: exactly CodeLength code characters, in either case.
    static bool IsCode(std::string_view text);
    // The page parameter that carries a room in an invite link ("?room=KPRW").
    static constexpr std::string_view LinkParameter = "room";
    // What the field keeps when its text went from before to after: a whole code added at
    // once (a paste into a field that held something) replaces what was there; otherwise
    // CodeIn(after).
    static std::string CodeAfter(std::string_view before, std::string_view after);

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
    // Puts code into the friend's-code field as if typed there.
    void SetTypedCode(std::string_view code);

    // Clears the code and status lines, repaints the pieces and the border in the current
    // theme and brings the panel to the front.
    void Show();
    void Hide();
    // A tighter card in landscape.
    void ApplyLayout(bool landscape);
    // Each line shows exactly when its text is not empty.
    void SetStatus(const std::string& s, StatusKind kind = StatusKind::Hint);
    // The room's code alone (the row adds CodePrefix); empty hides the row's contents.
    void SetCode(const std::string& code);
    // The room code shown, or empty.
    const std::string& RoomCode() const { return _roomCode; }
    // While busy, "Создать игру" and "Войти" do nothing and "Отмена" shows.
    void SetBusy(bool busy);
    bool IsBusy() const { return _busy; }
    // Enter in the code field presses "Войти".
    void SubmitCode();

private:
    Services::Theme T() const { return _theme(); }
    Platform::InputField& MakeInput(Platform::Node& parent, const std::string& placeholder);
    void BuildCodeRow(Platform::Node& card);
    void BuildJoinRow(Platform::Node& card);
    void BuildStatusRow(Platform::Node& card);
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
    Platform::Handle<Platform::Node> _createBtn;
    Platform::Handle<Platform::Node> _joinBtn;
    Platform::Handle<Platform::Node> _cancelBtn;
    std::string _roomCode;
    bool _busy = false;
    Platform::Handle<Platform::VerticalLayoutGroup> _cardVlg;
    Platform::Handle<Platform::Image> _brandX;
    Platform::Handle<Platform::Image> _brandO;
    Platform::Handle<Platform::Outline> _cardBorder;
};

} // namespace Zarvek::Client::UI
