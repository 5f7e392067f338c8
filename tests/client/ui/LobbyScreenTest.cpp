/*
 * Drives a built LobbyScreen through simulated taps, typing and frames, and checks what it shows,
 * which actions it calls and which room codes it accepts. The fixture builds the screen between
 * two sibling nodes, with callbacks that record into members of the fixture. The screen starts
 * hidden, so tests that tap or measure go through ShowAndSettle first, and after a change they
 * advance a frame before reading sizes. The table tests of the code rules call static functions
 * and need no visible screen.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/ui/LobbyScreen.h"
#include "platform/scene/Image.h"
#include "platform/scene/InputField.h"
#include "platform/scene/Label.h"
#include "platform/scene/Outline.h"
#include "platform/scene/VerticalLayoutGroup.h"
#include "tests/client/ui/ScreenFixture.h"

namespace Zarvek::Client::UI::Testing {
namespace {

using Platform::Node;

constexpr const char* Card = "Lobby/LobbyCol";
constexpr const char* Input = "Lobby/LobbyCol/JoinRow/Input";

// A built lobby over a stand-in menu, with a clipboard that keeps what it was given (and
// refuses it when `clipboardWorks` is off); the actions write their names into `calls`.
class LobbyScreenTest : public ScreenFixture {
protected:
    LobbyScreenTest() {
        app.Canvas().CreateChild("Menu");
        LobbyScreen::Actions act;
        act.Create = [this] { calls.push_back("Create"); };
        act.Join = [this] { calls.push_back("Join"); };
        act.Back = [this] { calls.push_back("Back"); };
        act.Cancel = [this] { calls.push_back("Cancel"); };
        lobby = std::make_unique<LobbyScreen>(kit, ThemeFn(), sprites, std::move(act), Env(),
                                              [this](const std::string& text) {
                                                  if (clipboardWorks) {
                                                      clipboard = text;
                                                  }
                                                  // The returned flag tells the lobby whether the copy
                                                  // succeeded, and its status message depends on it.
                                                  return clipboardWorks;
                                              });
        lobby->Build(app.Canvas());
        lobby->ApplyLayout(false);
        // A sibling made after the lobby, so Show has to move the lobby to reach the last index.
        // Without it the front check would pass even if Show moved nothing.
        app.Canvas().CreateChild("Later");
        driver.AdvanceFrames(1);
    }

    // The frame after Show lets the layout run before a test taps a control or reads a size.
    void ShowAndSettle() {
        lobby->Show();
        driver.AdvanceFrames(1);
    }

    bool Shown(std::string_view path) const { return Get(path).IsActiveInHierarchy(); }

    std::vector<std::string> calls;
    std::string clipboard;
    bool clipboardWorks = true;
    // As the last member it is destroyed first, while the strings and flag that its callbacks
    // reach through this still exist.
    std::unique_ptr<LobbyScreen> lobby;
};

TEST_F(LobbyScreenTest, BuildsAHiddenCardOfNamedRows) {
    EXPECT_FALSE(lobby->IsVisible());
    const Node& card = Get(Card);
    const char* rows[] = {"LBrand",    "LTitle", "LSub",    "Btn_Создать игру", "CodeRow",
                          "StatusRow", "LOr",    "JoinRow", "Spacer",           "Btn_Назад"};
    // The loop indexes the card's children by this count, so a wrong number must stop the test
    // before Child(i) runs past the end.
    ASSERT_EQ(card.ChildCount(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(card.Child(i).Name(), rows[i]);
    }
    EXPECT_EQ(Text("Lobby/LobbyCol/LTitle"), "Игра по сети");
    EXPECT_EQ(Text("Lobby/LobbyCol/LSub"), "Создай комнату или войди по коду друга");
    EXPECT_EQ(Text("Lobby/LobbyCol/LOr"), "или");
    EXPECT_EQ(Text("Lobby/LobbyCol/CodeRow/CodeChip/Cap"), "Ваш код");
    EXPECT_EQ(Text(std::string(Input) + "/Fill/ph"), "Код друга");
    EXPECT_NE(driver.Find("Lobby/LobbyCol/CodeRow/Btn_Копировать"), nullptr);
    EXPECT_NE(driver.Find("Lobby/LobbyCol/JoinRow/Btn_Войти"), nullptr);
}

TEST_F(LobbyScreenTest, ShowComesToTheFrontWithoutCodeOrStatusAndNothingMovesWhenTheyFill) {
    // Code, status and busy flag are all filled before Show, so the checks below prove that Show
    // clears them rather than that they were never set.
    lobby->SetCode("ABCD");
    lobby->SetStatus("Ждём соперника…");
    lobby->SetBusy(true);
    ShowAndSettle();
    EXPECT_TRUE(lobby->IsVisible());
    EXPECT_EQ(Get("Lobby").SiblingIndex(), app.Canvas().ChildCount() - 1);
    EXPECT_FALSE(Shown("Lobby/LobbyCol/CodeRow/CodeChip"));
    EXPECT_FALSE(Shown("Lobby/LobbyCol/CodeRow/Btn_Копировать"));
    EXPECT_FALSE(Shown("Lobby/LobbyCol/StatusRow/LStatus"));
    EXPECT_FALSE(Shown("Lobby/LobbyCol/StatusRow/Btn_Отмена"));
    EXPECT_FALSE(lobby->IsBusy());
    // Padding, the ten rows, the empty ones keeping their room, and nine gaps of 18.
    const float rows = 72 + 74 + 34 + 68 + 60 + 44 + 28 + 64 + 8 + 56;
    // Padding of 68, rows of 508 and gaps of 162 make a card 738 high. The code and status rows
    // count their full 60 and 44 although nothing in them is visible yet.
    EXPECT_NEAR(Get(Card).Size().y, 32.0f + 36.0f + rows + 9 * 18.0f, 0.01f);
    EXPECT_NEAR(Get(Card).Size().x, 600.0f, 0.01f);
    // Taken while the rows are empty and compared below without a tolerance, so the slightest
    // shift of either button fails.
    const Platform::Rect create = driver.CanvasRect("Lobby/LobbyCol/Btn_Создать игру");
    const Platform::Rect join = driver.CanvasRect("Lobby/LobbyCol/JoinRow/Btn_Войти");

    lobby->SetCode("ABCD");
    lobby->SetStatus("Ждём соперника…");
    lobby->SetBusy(true);
    driver.AdvanceFrames(1);
    EXPECT_TRUE(Shown("Lobby/LobbyCol/CodeRow/CodeChip"));
    EXPECT_TRUE(Shown("Lobby/LobbyCol/StatusRow/LStatus"));
    EXPECT_TRUE(Shown("Lobby/LobbyCol/StatusRow/Btn_Отмена"));
    EXPECT_EQ(Text("Lobby/LobbyCol/CodeRow/CodeChip/LCode"), "Код: ABCD");
    EXPECT_EQ(lobby->RoomCode(), "ABCD");
    EXPECT_NEAR(Get(Card).Size().y, 32.0f + 36.0f + rows + 9 * 18.0f, 0.01f);
    EXPECT_EQ(driver.CanvasRect("Lobby/LobbyCol/Btn_Создать игру"), create);
    EXPECT_EQ(driver.CanvasRect("Lobby/LobbyCol/JoinRow/Btn_Войти"), join);

    lobby->Hide();
    EXPECT_FALSE(lobby->IsVisible());
}

TEST_F(LobbyScreenTest, ErrorsReadDifferentlyFromHints) {
    ShowAndSettle();
    const auto& status = *Get("Lobby/LobbyCol/StatusRow/LStatus").GetComponent<Platform::Label>();
    lobby->SetStatus("Сервер недоступен", LobbyScreen::StatusKind::Error);
    // A copy, not a reference: the label changes colour at the next SetStatus, and the error
    // colour is still needed for the comparisons after it.
    const Platform::Color error = status.GetColor();
    EXPECT_TRUE(status.Bold());
    // With no kind given the text is a hint. The same label showed an error just before, so the
    // hint has to undo both the colour and the bold face.
    lobby->SetStatus("Подключение…");
    EXPECT_TRUE(SameColor(status.GetColor(), CurrentTheme().Mut));
    EXPECT_FALSE(status.Bold());
    EXPECT_FALSE(SameColor(error, CurrentTheme().Mut));
    EXPECT_FALSE(SameColor(error, CurrentTheme().Ink));
}

TEST_F(LobbyScreenTest, WhileBusyCreateAndJoinDoNothingAndCancelShows) {
    ShowAndSettle();
    lobby->SetBusy(true);
    driver.AdvanceFrames(1);
    // Three ways to start something are tried while busy: both buttons, and Enter in the code
    // field. Any that got through would leave an entry ahead of "Cancel", so the one comparison
    // below covers them all.
    driver.Tap("Lobby/LobbyCol/Btn_Создать игру");
    driver.Tap("Lobby/LobbyCol/JoinRow/Btn_Войти");
    driver.Tap(Input);
    driver.Type("abcd");
    driver.Submit();
    driver.Tap("Lobby/LobbyCol/StatusRow/Btn_Отмена");
    EXPECT_EQ(calls, (std::vector<std::string>{"Cancel"}));
    // Ending the busy state must also give the buttons back, which the second tap on Create
    // proves.
    lobby->SetBusy(false);
    driver.AdvanceFrames(1);
    EXPECT_FALSE(Shown("Lobby/LobbyCol/StatusRow/Btn_Отмена"));
    driver.Tap("Lobby/LobbyCol/Btn_Создать игру");
    EXPECT_EQ(calls, (std::vector<std::string>{"Cancel", "Create"}));
}

TEST_F(LobbyScreenTest, EnterInTheCodeFieldJoins) {
    ShowAndSettle();
    driver.Tap(Input);
    driver.Type("kprw");
    driver.Submit();
    EXPECT_EQ(calls, (std::vector<std::string>{"Join"}));
    // Enter with nothing focused joins nothing.
    driver.Submit();
    // The count stays at one because the first Submit also took the focus off the field.
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(LobbyScreenTest, CodeLineShrinksOnlyWhenItWouldRunOverItsCaption) {
    ShowAndSettle();
    auto& code = *Get("Lobby/LobbyCol/CodeRow/CodeChip/LCode").GetComponent<Platform::Label>();
    lobby->SetCode("A");
    driver.AdvanceFrames(1);
    EXPECT_FLOAT_EQ(code.FontSize(), 42.0f);
    lobby->SetCode("KPRW");
    driver.AdvanceFrames(1);
    // The four-letter code no longer fits at 42, so the label has to pick a smaller size, while
    // the single letter above kept the full one.
    EXPECT_LT(code.FontSize(), 42.0f);
    // Two checks together keep the text off the caption: it fits the width of its slot, and the
    // slot begins no further left than the caption's right edge.
    const Platform::Rect slot = driver.CanvasRect("Lobby/LobbyCol/CodeRow/CodeChip/LCode");
    EXPECT_LE(code.PreferredWidth(), slot.width + 0.01f);
    EXPECT_GE(slot.x, driver.CanvasRect("Lobby/LobbyCol/CodeRow/CodeChip/Cap").XMax());
}

TEST_F(LobbyScreenTest, ButtonsCallTheirActions) {
    ShowAndSettle();
    driver.Tap("Lobby/LobbyCol/Btn_Создать игру");
    driver.Tap("Lobby/LobbyCol/JoinRow/Btn_Войти");
    driver.Tap("Lobby/LobbyCol/Btn_Назад");
    EXPECT_EQ(calls, (std::vector<std::string>{"Create", "Join", "Back"}));
}

TEST_F(LobbyScreenTest, TypedCodeTurnsUpperCaseAndStopsAtFourCharacters) {
    ShowAndSettle();
    driver.Tap(Input);
    driver.Type("ab");
    EXPECT_EQ(lobby->Code(), "AB");
    EXPECT_EQ(Text(std::string(Input) + "/Fill/txt"), "AB");
    // Two places are left, so Ж and У go in and К is refused. The limit counts characters, not
    // bytes: ABЖУ is four characters but six bytes in UTF-8.
    driver.Type("жук");
    EXPECT_EQ(lobby->Code(), "ABЖУ");
    // Backspace must remove the whole two-byte У, leaving ABЖ. Then q fills the last place as Q
    // and 7 is refused.
    driver.Backspace();
    driver.Type("q7");
    EXPECT_EQ(lobby->Code(), "ABЖQ");
    // The field keeps its text between visits.
    lobby->Hide();
    ShowAndSettle();
    EXPECT_EQ(lobby->Code(), "ABЖQ");
}

TEST_F(LobbyScreenTest, CopyPutsOnlyTheCodeOnTheClipboardAndWhatItCopiedJoinsWhenPasted) {
    ShowAndSettle();
    lobby->SetCode("WXYZ");
    driver.AdvanceFrames(1);
    driver.Tap("Lobby/LobbyCol/CodeRow/Btn_Копировать");
    // The chip shows the code behind a "Код: " prefix, which must stay off the clipboard.
    EXPECT_EQ(clipboard, "WXYZ");
    EXPECT_EQ(Text("Lobby/LobbyCol/StatusRow/LStatus"), "Код скопирован");
    EXPECT_TRUE(Shown("Lobby/LobbyCol/StatusRow/LStatus"));

    // Pasted into a field that already holds something, the copy is the code.
    driver.Tap(Input);
    driver.Type("q");
    // The paste makes the text QWXYZ. Cutting that to four would give QWXY, so the pasted part has
    // to be recognised as a whole code and replace the Q.
    driver.Paste(clipboard);
    EXPECT_EQ(lobby->Code(), "WXYZ");

    // A refused copy does not claim to have copied.
    clipboard.clear();
    clipboardWorks = false;
    // Clears the message of the first copy, which would otherwise still be showing and make a
    // refused copy look like a successful one.
    lobby->SetStatus("");
    driver.Tap("Lobby/LobbyCol/CodeRow/Btn_Копировать");
    EXPECT_EQ(clipboard, "");
    EXPECT_FALSE(Shown("Lobby/LobbyCol/StatusRow/LStatus"));
}

// What an invite link may carry as its room: a whole code and nothing around it.
TEST_F(LobbyScreenTest, IsCodeTakesExactlyOneWholeCode) {
    struct Case {
        const char* text;
        bool code;
    };
    // Letter case does not matter and Cyrillic letters count as one character each. Unlike CodeIn,
    // this check neither trims nor searches: "Код: KPRW" is refused here, while CodeIn finds KPRW
    // in it.
    const Case cases[] = {
        {"KPRW", true},       {"kprw", true},    {"AB12", true},    {"ABЖУ", true},  {"", false},
        {"KPR", false},       {"KPRWQ", false},  {"KP-W", false},   {"KP W", false}, {" KPRW", false},
        {"Код: KPRW", false}, {"KPRW\n", false}, {"%4B%50", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LobbyScreen::IsCode(c.text), c.code);
    }
}

TEST_F(LobbyScreenTest, CodeInKeepsTheCodeOfATypedOrPastedText) {
    struct Case {
        const char* text;
        const char* code;
    };
    // A word of exactly four letters wins wherever it stands; failing that, the leading letters
    // are kept, cut to four. In the greeting the words are 6, 3, 4 and 3 letters long, so KPRW is
    // taken. In the link "room" has four letters too, so stopping at the first such word would
    // give ROOM: the later one must win.
    const Case cases[] = {
        {"", ""},
        {"ab", "AB"},
        {"kprw", "KPRW"},
        {"ABЖУ", "ABЖУ"},
        // A fifth typed character is refused.
        {"KPRWQ", "KPRW"},
        {"ABЖУК", "ABЖУ"},
        // What the copy button of an older game put on the clipboard.
        {"Код: KPRW", "KPRW"},
        {"код: kprw", "KPRW"},
        {"  KPRW\n", "KPRW"},
        {"Заходи! Код KPRW, жду", "KPRW"},
        {"https://example.org/?room=KPRW", "KPRW"},
        // No word of four: the first letters, as if typed.
        {"AB-CD", "AB"},
        {"--", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LobbyScreen::CodeIn(c.text), c.code);
    }

    // A change of the field's text and what it keeps.
    struct Change {
        const char* before;
        const char* after;
        const char* code;
    };
    // The earlier text is what tells a paste from typing, because the part added to it is judged
    // by itself. From Q to QWXYZ the addition is WXYZ, a whole code, and it replaces the Q. From
    // AB to ABжук the addition has three letters, so it is appended and cut to ABЖУ. A shortened
    // text is kept as it is.
    const Change changes[] = {
        {"", "a", "A"},
        {"AB", "ABc", "ABC"},
        {"ABCD", "ABCDE", "ABCD"},
        // A whole code pasted after what was there replaces it.
        {"Q", "QWXYZ", "WXYZ"},
        {"ABCD", "ABCDКод: WXYZ", "WXYZ"},
        // Several letters at once that are no whole code are typing.
        {"AB", "ABжук", "ABЖУ"},
        {"ABCD", "AB", "AB"},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(std::string(c.before) + " -> " + c.after);
        EXPECT_EQ(LobbyScreen::CodeAfter(c.before, c.after), c.code);
    }
}

TEST_F(LobbyScreenTest, ShowRepaintsThePiecesAndBorderInTheCurrentTheme) {
    // Show is the repaint under test, so no other theme call is made on the lobby. The second pass
    // finds it already visible, which means Show must repaint even then.
    for (const int index : {Royale, Terracotta}) {
        SCOPED_TRACE(index);
        Reskin(index);
        ShowAndSettle();
        const Services::Theme t = CurrentTheme();
        const Node& brand = Get("Lobby/LobbyCol/LBrand");
        EXPECT_EQ(brand.Child(0).GetComponent<Platform::Image>()->GetSprite(), sprites.X.at(t.Style));
        EXPECT_TRUE(SameColor(brand.Child(1).GetComponent<Platform::Image>()->GetColor(), t.O));
        std::vector<Platform::Outline*> rims;
        Get(Card).GetComponents(rims);
        // The border is taken as the last outline on the card, and back() on an empty vector is
        // undefined, so an empty list has to end the test here.
        ASSERT_FALSE(rims.empty());
        EXPECT_TRUE(SameColor(rims.back()->EffectColor(), t.Mut.WithAlpha(0.45f)));
        EXPECT_TRUE(SameColor(Get(Card).GetComponent<Platform::Image>()->GetColor(), t.Surface));
    }
}

TEST_F(LobbyScreenTest, LandscapeTightensTheCard) {
    ShowAndSettle();
    const float portrait = Get(Card).Size().y;
    lobby->ApplyLayout(true);
    driver.AdvanceFrames(1);
    const auto& column = *Get(Card).GetComponent<Platform::VerticalLayoutGroup>();
    EXPECT_FLOAT_EQ(column.Spacing(), 10.0f);
    EXPECT_EQ(column.GetPadding(), (Platform::Padding{34.0f, 34.0f, 16.0f, 20.0f}));
    // Nine gaps shrink from 18 to 10, which saves 72, and the vertical padding drops from 32 + 36
    // to 16 + 20, which saves 32. The card of 738 becomes 634.
    EXPECT_NEAR(Get(Card).Size().y, portrait - 9 * 8.0f - 32.0f, 0.01f);
    // Going back must restore the full height, so each layout has to set its values outright
    // rather than adjust the current ones.
    lobby->ApplyLayout(false);
    driver.AdvanceFrames(1);
    EXPECT_NEAR(Get(Card).Size().y, portrait, 0.01f);
}

} // namespace
} // namespace Zarvek::Client::UI::Testing
