#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/InputEvent.h"
#include "platform/base/Rect.h"
#include "platform/base/Vector2.h"

namespace Zarvek::Platform {

class Application;
class Node;

// Drives an application from a test the way a player would: fixed-delta frames, window
// resizes, taps, presses and drags on nodes found by name or path (at the node's visible
// centre, through the real hit testing), typing, and reading what the screen holds. A
// node that is missing, inactive, covered or off screen makes the call throw
// TestDriverError with a message that says so.
//
// Names: "Cell_3_5" finds the first node of that name anywhere under the canvas, in draw
// order; "Game/Top/ChipX" is a path of child names from the canvas root.
class TestDriver {
public:
    static constexpr float DefaultDelta = 1.0f / 60.0f;
    // Touches use this pointer id, so nothing stays hovered after a tap.
    static constexpr std::int64_t PointerId = 1;

    explicit TestDriver(Application& app, float fixedDelta = DefaultDelta);

    Application& App() { return _app; }
    float FixedDelta() const { return _delta; }

    // Section: time.
    void AdvanceFrames(int frames = 1);
    // As many fixed steps as it takes for `seconds` to pass (rounded up).
    void AdvanceSeconds(float seconds);

    // Section: window and pointers. Each takes one frame, so layout and resize
    // notifications have run when it returns.
    void Resize(int widthPx, int heightPx);
    void Tap(std::string_view nameOrPath);
    // Taps child number index of the named node (for rows of same-named children).
    void TapChild(std::string_view parentNameOrPath, std::size_t index);
    void Press(std::string_view nameOrPath);
    // Releases the held pointer over the named node (or where it is, for the empty name).
    void Release(std::string_view nameOrPath = {});
    // Presses the node, moves by `delta` canvas units in `steps` frames, and releases.
    void Drag(std::string_view nameOrPath, Vector2 delta, int steps = 4);

    // Section: keyboard (to the focused field). Each takes one frame.
    void Type(std::string_view text);
    void Backspace();
    void Submit();
    // Escape, or a phone's Back key.
    void Back();
    void Paste(std::string_view text);

    // Section: reading the screen.
    // Null when there is no such node.
    Node* Find(std::string_view nameOrPath) const;
    // Throws when there is no such node.
    Node& Get(std::string_view nameOrPath) const;
    // The text of the node's label; throws when it has none.
    std::string LabelText(std::string_view nameOrPath) const;
    // The node's bounds on the canvas, in canvas units (lower-left origin).
    Rect CanvasRect(std::string_view nameOrPath) const;
    // The centre of the node's part that is on screen and inside its clipping ancestors,
    // checked to receive pointer hits there; in canvas units.
    Vector2 VisibleCentre(std::string_view nameOrPath);

private:
    void SettleIfPending();
    Vector2 VisibleCentreOf(Node& node);
    Vector2 TargetPoint(std::string_view nameOrPath);
    void SendPointer(InputEvent::Kind kind, Vector2 canvasPoint);
    void SendKey(InputEvent::Kind kind, std::string_view text);

    Application& _app;
    float _delta;
    bool _pressed = false;
    Vector2 _pointer;
};

} // namespace Zarvek::Platform
