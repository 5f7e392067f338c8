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
        lobby = std::make_unique<LobbyScreen>(kit, ThemeFn(), sprites, std::move(act), Env(),
                                              [this](const std::string& text) {
                                                  if (clipboardWorks) {
                                                      clipboard = text;
                                                  }
                                                  return clipboardWorks;
                                              });
        lobby->Build(app.Canvas());
        lobby->ApplyLayout(false);
        app.Canvas().CreateChild("Later");
        driver.AdvanceFrames(1);
    }

    void ShowAndSettle() {
        lobby->Show();
        driver.AdvanceFrames(1);
    }

    bool Shown(std::string_view path) const { return Get(path).IsActiveInHierarchy(); }

    std::vector<std::string> calls;
    std::string clipboard;
    bool clipboardWorks = true;
    std::unique_ptr<LobbyScreen> lobby;
};

TEST_F(LobbyScreenTest, BuildsAHiddenCardOfNamedRows) {
    EXPECT_FALSE(lobby->IsVisible());
    const Node& card = Get(Card);
    const char* rows[] = {"LBrand",  "LTitle", "LSub",    "Btn_Создать игру", "CodeRow",
                          "LStatus", "LOr",    "JoinRow", "Spacer",           "Btn_Назад"};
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

TEST_F(LobbyScreenTest, ShowComesToTheFrontWithoutCodeOrStatusAndTheCardShrinksToFit) {
    lobby->SetCode("Код: ABCD");
    lobby->SetStatus("Ждём соперника…");
    ShowAndSettle();
    EXPECT_TRUE(lobby->IsVisible());
    EXPECT_EQ(Get("Lobby").SiblingIndex(), app.Canvas().ChildCount() - 1);
    EXPECT_FALSE(Shown("Lobby/LobbyCol/CodeRow"));
    EXPECT_FALSE(Shown("Lobby/LobbyCol/LStatus"));
    // Padding, the eight rows that show and seven gaps of 18.
    const float shown = 72 + 74 + 34 + 68 + 28 + 64 + 8 + 56;
    EXPECT_NEAR(Get(Card).Size().y, 32.0f + 36.0f + shown + 7 * 18.0f, 0.01f);
    EXPECT_NEAR(Get(Card).Size().x, 600.0f, 0.01f);

    lobby->SetCode("Код: ABCD");
    lobby->SetStatus("Ждём соперника…");
    driver.AdvanceFrames(1);
    EXPECT_TRUE(Shown("Lobby/LobbyCol/CodeRow"));
    EXPECT_TRUE(Shown("Lobby/LobbyCol/LStatus"));
    EXPECT_EQ(Text("Lobby/LobbyCol/CodeRow/CodeChip/LCode"), "Код: ABCD");
    EXPECT_NEAR(Get(Card).Size().y, 32.0f + 36.0f + shown + 60 + 36 + 9 * 18.0f, 0.01f);

    lobby->Hide();
    EXPECT_FALSE(lobby->IsVisible());
}

TEST_F(LobbyScreenTest, CodeLineShrinksOnlyWhenItWouldRunOverItsCaption) {
    ShowAndSettle();
    auto& code = *Get("Lobby/LobbyCol/CodeRow/CodeChip/LCode").GetComponent<Platform::Label>();
    lobby->SetCode("AB");
    driver.AdvanceFrames(1);
    EXPECT_FLOAT_EQ(code.FontSize(), 42.0f);
    lobby->SetCode("Код: KPRW");
    driver.AdvanceFrames(1);
    EXPECT_LT(code.FontSize(), 42.0f);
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
    driver.Type("жук");
    EXPECT_EQ(lobby->Code(), "ABЖУ");
    driver.Backspace();
    driver.Type("q7");
    EXPECT_EQ(lobby->Code(), "ABЖQ");
    // The field keeps its text between visits.
    lobby->Hide();
    ShowAndSettle();
    EXPECT_EQ(lobby->Code(), "ABЖQ");
}

TEST_F(LobbyScreenTest, CopyPutsTheCodeLineOnTheClipboardAndSaysSo) {
    ShowAndSettle();
    lobby->SetCode("Код: WXYZ");
    driver.AdvanceFrames(1);
    driver.Tap("Lobby/LobbyCol/CodeRow/Btn_Копировать");
    EXPECT_EQ(clipboard, "Код: WXYZ");
    EXPECT_EQ(Text("Lobby/LobbyCol/LStatus"), "Код скопирован");
    EXPECT_TRUE(Shown("Lobby/LobbyCol/LStatus"));

    // A refused copy does not claim to have copied.
    clipboard.clear();
    clipboardWorks = false;
    lobby->SetStatus("");
    driver.Tap("Lobby/LobbyCol/CodeRow/Btn_Копировать");
    EXPECT_EQ(clipboard, "");
    EXPECT_FALSE(Shown("Lobby/LobbyCol/LStatus"));
}

TEST_F(LobbyScreenTest, ShowRepaintsThePiecesAndBorderInTheCurrentTheme) {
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
    EXPECT_NEAR(Get(Card).Size().y, portrait - 7 * 8.0f - 32.0f, 0.01f);
    lobby->ApplyLayout(false);
    driver.AdvanceFrames(1);
    EXPECT_NEAR(Get(Card).Size().y, portrait, 0.01f);
}

} // namespace
} // namespace Zarvek::Client::UI::Testing
