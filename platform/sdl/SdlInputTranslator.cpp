/*
 * Turns one SDL event at a time into zero or one InputEvent appended to the caller's vector.
 * Translate dispatches by event type, and key and touch events go on to their own methods. Mouse
 * and touch positions both end up in drawable pixels with y growing upwards, so later code need
 * not know which device they came from. The state kept between calls is the finger slot table,
 * which gives a touch the same pointer id from down to up; events must therefore arrive in the
 * order SDL delivered them.
 */
#include "platform/sdl/SdlInputTranslator.h"

#include <utility>

namespace Zarvek::Platform {

namespace {

// Mouse coordinates name a window point; its centre, scaled to drawable pixels and
// flipped so y grows upwards.
Vector2 MouseToPixels(int x, int y, const WindowMetrics& m) {
    // An empty window gives a scale of 1 instead of a division by zero.
    const float sx =
        m.window.width > 0 ? static_cast<float>(m.drawable.width) / static_cast<float>(m.window.width) : 1.0f;
    const float sy = m.window.height > 0
                         ? static_cast<float>(m.drawable.height) / static_cast<float>(m.window.height)
                         : 1.0f;
    // With a 400x800 window and an 800x1600 drawable, point (0, 0) becomes (1, 1599) and the
    // bottom row, y = 799, becomes y = 1. The half point is subtracted in y because that axis is
    // flipped.
    return {(static_cast<float>(x) + 0.5f) * sx, (static_cast<float>(m.window.height - y) - 0.5f) * sy};
}

InputEvent PointerEvent(InputEvent::Kind kind, std::int64_t id, Vector2 position) {
    InputEvent e;
    e.kind = kind;
    e.pointerId = id;
    e.position = position;
    return e;
}

InputEvent KeyEvent(InputEvent::Kind kind, std::string text = {}) {
    InputEvent e;
    e.kind = kind;
    e.text = std::move(text);
    return e;
}

} // namespace

SdlInputTranslator::SdlInputTranslator(std::function<std::string()> readClipboard)
    : _readClipboard(std::move(readClipboard)) {}

void SdlInputTranslator::Translate(const SDL_Event& event, const WindowMetrics& metrics,
                                   std::vector<InputEvent>& out) {
    switch (event.type) {
    case SDL_MOUSEMOTION:
        // Touches also arrive as emulated mouse events; the touch events already carry them.
        if (event.motion.which != SDL_TOUCH_MOUSEID) {
            out.push_back(PointerEvent(InputEvent::Kind::PointerMove, 0,
                                       MouseToPixels(event.motion.x, event.motion.y, metrics)));
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT) {
            const auto kind = event.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::PointerDown
                                                                : InputEvent::Kind::PointerUp;
            out.push_back(PointerEvent(kind, 0, MouseToPixels(event.button.x, event.button.y, metrics)));
        }
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        TranslateTouch(event.tfinger, metrics, out);
        break;
    case SDL_TEXTINPUT:
        out.push_back(KeyEvent(InputEvent::Kind::Text, event.text.text));
        break;
    case SDL_KEYDOWN:
        TranslateKey(event.key, out);
        break;
    default:
        break;
    }
}

void SdlInputTranslator::TranslateKey(const SDL_KeyboardEvent& key, std::vector<InputEvent>& out) {
    const SDL_Keycode code = key.keysym.sym;
    // Backspace is tested before the repeat filter, so holding it keeps deleting; the keys below
    // report only their first press.
    if (code == SDLK_BACKSPACE) {
        out.push_back(KeyEvent(InputEvent::Kind::Backspace));
        return;
    }
    if (key.repeat != 0) {
        return;
    }
    if (code == SDLK_RETURN || code == SDLK_RETURN2 || code == SDLK_KP_ENTER) {
        out.push_back(KeyEvent(InputEvent::Kind::Submit));
    } else if (code == SDLK_ESCAPE || code == SDLK_AC_BACK) {
        out.push_back(KeyEvent(InputEvent::Kind::Back));
    } else if (code == SDLK_v && (key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0) {
        // Without a clipboard reader the paste is still reported, with empty text.
        out.push_back(KeyEvent(InputEvent::Kind::Paste, _readClipboard ? _readClipboard() : std::string{}));
    } else {
        // Carries no text: characters arrive separately through SDL_TEXTINPUT.
        out.push_back(KeyEvent(InputEvent::Kind::KeyDown));
    }
}

void SdlInputTranslator::TranslateTouch(const SDL_TouchFingerEvent& finger, const WindowMetrics& metrics,
                                        std::vector<InputEvent>& out) {
    // Mouse clicks can come back as emulated touches; the mouse events already carry them.
    if (finger.touchId == SDL_MOUSE_TOUCHID) {
        return;
    }
    int slot = FindFinger(finger.fingerId);
    // A second down for a finger that already holds a slot keeps that slot, so one finger never
    // occupies two.
    if (finger.type == SDL_FINGERDOWN && slot < 0) {
        slot = TakeFreeSlot(finger.fingerId);
    }
    if (slot < 0) {
        return; // a finger whose down we never saw (it touched before the window existed)
    }
    // SDL gives touch positions as fractions of the window from the upper-left, so they scale
    // straight to the drawable: y = 0.25 on a height of 1600 becomes 1200.
    const Vector2 position{finger.x * static_cast<float>(metrics.drawable.width),
                           (1.0f - finger.y) * static_cast<float>(metrics.drawable.height)};
    InputEvent::Kind kind = InputEvent::Kind::PointerMove;
    if (finger.type == SDL_FINGERDOWN) {
        kind = InputEvent::Kind::PointerDown;
    } else if (finger.type == SDL_FINGERUP) {
        kind = InputEvent::Kind::PointerUp;
        // The slot is freed here, but the local index still gives the up event the same id as its
        // down.
        _slotInUse[static_cast<std::size_t>(slot)] = false;
    }
    out.push_back(PointerEvent(kind, 1 + slot, position));
}

int SdlInputTranslator::FindFinger(SDL_FingerID finger) const {
    for (std::size_t i = 0; i < _fingerSlots.size(); ++i) {
        // A freed slot keeps its old finger id, so the in-use flag must be checked as well.
        if (_slotInUse[i] && _fingerSlots[i] == finger) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Takes the lowest free slot and grows the table only when none is free. With two fingers down as
// pointers 1 and 2, lifting the first lets the next touch become pointer 1 while the other stays
// 2.
int SdlInputTranslator::TakeFreeSlot(SDL_FingerID finger) {
    for (std::size_t i = 0; i < _slotInUse.size(); ++i) {
        if (!_slotInUse[i]) {
            _slotInUse[i] = true;
            _fingerSlots[i] = finger;
            return static_cast<int>(i);
        }
    }
    // Both vectors grow together, because one index addresses both.
    _fingerSlots.push_back(finger);
    _slotInUse.push_back(true);
    return static_cast<int>(_fingerSlots.size() - 1);
}

} // namespace Zarvek::Platform
