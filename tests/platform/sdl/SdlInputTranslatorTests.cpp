/*
 * Feeds hand-built SDL events to a translator and checks the input events that come out. Small
 * builders fill in the SDL structs, and the fixture's helper passes one event at a time with the
 * window's metrics and returns just what that event produced. The translator lives as long as the
 * test, so finger slots taken by one call are still taken in the next, and the touch test depends
 * on that order. Mouse and finger positions both end up in drawable pixels counted from the lower
 * left, although SDL counts from the top.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/SdlInputTranslator.h"

namespace Zarvek::Platform {
namespace {

using Kind = InputEvent::Kind;

// A high-DPI window: 360 x 640 points over a 720 x 1280 drawable.
constexpr WindowMetrics HighDpi{{360, 640}, {720, 1280}};
// One point is one pixel here, so expected positions show only the half-pixel offset and the
// vertical flip.
constexpr WindowMetrics Plain{{360, 640}, {360, 640}};

// The defaults describe a real left click. Passing SDL_TOUCH_MOUSEID as which marks the event as
// one SDL made up from a touch.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.x = x;
    e.button.y = y;
    e.button.button = button;
    e.button.which = which;
    return e;
}

SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
    return e;
}

// x and y are fractions of the window from 0 to 1, measured from the top left, not points as in
// mouse events. The default touch device only has to differ from SDL_MOUSE_TOUCHID, which marks
// fingers that SDL made up from a mouse.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID touch = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// A non-zero repeat means the key is being held and the system sent the press again.
SDL_Event Key(SDL_Keycode code, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = code;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
}

// A translator whose clipboard holds a room code, and a helper that translates one event.
class SdlInputTranslatorTest : public ::testing::Test {
protected:
    std::vector<InputEvent> Translate(const SDL_Event& e, const WindowMetrics& m = Plain) {
        std::vector<InputEvent> out;
        _translator.Translate(e, m, out);
        return out;
    }

    // The lambda below reads this member when it is called, so a paste sees its contents at that
    // moment.
    std::string _clipboard = "К7Q2";
    SdlInputTranslator _translator{[this] { return _clipboard; }};
};

// A mouse point maps to the centre of the area it covers. At high DPI the scale is 2, so (10, 20)
// gives x = 10.5 * 2 = 21 and y = 1280 - 20.5 * 2 = 1239.
TEST_F(SdlInputTranslatorTest, MouseBecomesPointerZeroInDrawablePixelsFromTheLowerLeft) {
    // One mouse event and the pointer event it must become.
    struct Case {
        const char* name;
        SDL_Event event;
        WindowMetrics metrics;
        Kind kind;
        Vector2 position;
    };
    const Case cases[] = {
        {"down, top-left point",
         MouseButton(SDL_MOUSEBUTTONDOWN, 0, 0),
         Plain,
         Kind::PointerDown,
         {0.5f, 639.5f}},
        {"up, bottom-right point",
         MouseButton(SDL_MOUSEBUTTONUP, 359, 639),
         Plain,
         Kind::PointerUp,
         {359.5f, 0.5f}},
        {"move", MouseMotion(100, 200), Plain, Kind::PointerMove, {100.5f, 439.5f}},
        {"high-DPI doubles",
         MouseButton(SDL_MOUSEBUTTONDOWN, 10, 20),
         HighDpi,
         Kind::PointerDown,
         {21.0f, 1239.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = Translate(c.event, c.metrics);
        // Stops before out[0] is read from an empty vector. It also ends the whole test, so later
        // rows do not run.
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].kind, c.kind);
        EXPECT_EQ(out[0].pointerId, 0);
        EXPECT_FLOAT_EQ(out[0].position.x, c.position.x);
        EXPECT_FLOAT_EQ(out[0].position.y, c.position.y);
    }
}

// SDL can report one tap as both a touch and a mouse event, and one click likewise. Dropping the
// made-up half in both directions keeps a single press from arriving twice.
TEST_F(SdlInputTranslatorTest, OtherButtonsAndTouchEmulatedMouseEventsAreDropped) {
    EXPECT_TRUE(Translate(MouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT)).empty());
    EXPECT_TRUE(
        Translate(MouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)).empty());
    EXPECT_TRUE(Translate(MouseMotion(5, 5, SDL_TOUCH_MOUSEID)).empty());
    EXPECT_TRUE(Translate(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID)).empty());
}

// Pointer 0 belongs to the mouse, so touches are numbered from 1. Finger positions scale without
// the half-pixel offset: 0.25 * 720 = 180.
TEST_F(SdlInputTranslatorTest, TouchesTakeTheLowestFreeSlotUntilTheyLift) {
    const auto a = Translate(Finger(SDL_FINGERDOWN, 1001, 0.25f, 0.25f), HighDpi);
    const auto b = Translate(Finger(SDL_FINGERDOWN, 2002, 0.5f, 0.5f), HighDpi);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(a[0].kind, Kind::PointerDown);
    EXPECT_EQ(a[0].pointerId, 1);
    EXPECT_EQ(b[0].pointerId, 2);
    EXPECT_FLOAT_EQ(a[0].position.x, 180.0f);
    EXPECT_FLOAT_EQ(a[0].position.y, 960.0f); // 0.25 from the top of 1280 pixels

    const auto moveB = Translate(Finger(SDL_FINGERMOTION, 2002, 0.6f, 0.5f), HighDpi);
    ASSERT_EQ(moveB.size(), 1u);
    EXPECT_EQ(moveB[0].kind, Kind::PointerMove);
    EXPECT_EQ(moveB[0].pointerId, 2);

    // Finger 2002 stays down, so slot 1 becomes free while slot 2 is still in use.
    const auto upA = Translate(Finger(SDL_FINGERUP, 1001, 0.25f, 0.25f), HighDpi);
    ASSERT_EQ(upA.size(), 1u);
    EXPECT_EQ(upA[0].kind, Kind::PointerUp);
    EXPECT_EQ(upA[0].pointerId, 1);

    const auto c = Translate(Finger(SDL_FINGERDOWN, 3003, 0.1f, 0.1f), HighDpi);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].pointerId, 1) << "the freed slot is reused";

    // Finger 1001 gave up slot 1, which 3003 now holds, so its second lift must produce nothing.
    EXPECT_TRUE(Translate(Finger(SDL_FINGERMOTION, 4004, 0.1f, 0.1f)).empty()) << "never went down";
    EXPECT_TRUE(Translate(Finger(SDL_FINGERUP, 1001, 0.1f, 0.1f)).empty()) << "already lifted";
}

// Only a paste carries text, taken from the clipboard callback. A plain v is just a KeyDown,
// because typed characters arrive through SDL_TEXTINPUT instead.
TEST_F(SdlInputTranslatorTest, KeysBecomeTheirEventKinds) {
    // One key press and the event it must become.
    struct Case {
        const char* name;
        SDL_Event event;
        Kind kind;
        std::string text;
    };
    const Case cases[] = {
        {"backspace", Key(SDLK_BACKSPACE), Kind::Backspace, ""},
        {"held backspace repeats", Key(SDLK_BACKSPACE, KMOD_NONE, 1), Kind::Backspace, ""},
        {"enter", Key(SDLK_RETURN), Kind::Submit, ""},
        {"keypad enter", Key(SDLK_KP_ENTER), Kind::Submit, ""},
        {"ctrl+v", Key(SDLK_v, KMOD_LCTRL), Kind::Paste, "К7Q2"},
        {"cmd+v", Key(SDLK_v, KMOD_RGUI), Kind::Paste, "К7Q2"},
        {"plain v", Key(SDLK_v), Kind::KeyDown, ""},
        {"escape", Key(SDLK_ESCAPE), Kind::Back, ""},
        {"a phone's back key", Key(SDLK_AC_BACK), Kind::Back, ""},
        {"another key", Key(SDLK_TAB), Kind::KeyDown, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = Translate(c.event);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].kind, c.kind);
        EXPECT_EQ(out[0].text, c.text);
    }
}

// The last case shows that the repeat check also covers shortcuts: holding ctrl+v pastes once.
TEST_F(SdlInputTranslatorTest, HeldKeysOtherThanBackspaceDoNotRepeat) {
    EXPECT_TRUE(Translate(Key(SDLK_a, KMOD_NONE, 1)).empty());
    EXPECT_TRUE(Translate(Key(SDLK_RETURN, KMOD_NONE, 1)).empty());
    EXPECT_TRUE(Translate(Key(SDLK_ESCAPE, KMOD_NONE, 1)).empty()) << "one screen back per press";
    EXPECT_TRUE(Translate(Key(SDLK_v, KMOD_LCTRL, 1)).empty());
}

TEST_F(SdlInputTranslatorTest, TypedTextArrivesAsUtf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    const std::string typed = "жЁ";
    // copy writes the four bytes of the two letters and no terminator, so the end of the text
    // depends on the next byte already being zero.
    typed.copy(e.text.text, typed.size());
    const auto out = Translate(e);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, Kind::Text);
    EXPECT_EQ(out[0].text, typed);
}

} // namespace
} // namespace Zarvek::Platform
