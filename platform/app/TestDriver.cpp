/*
 * Turns a test's requests into queued input events and fixed-delta frames of the application. A
 * node name is resolved under the canvas, a press target is reduced to its visible centre and
 * confirmed by hit testing, and the point is then scaled, queued and delivered by stepping one
 * frame. Press, Release, TapChild and Drag share the held flag and the last pointer position, so a
 * second press before the release throws, as does a release without a press. Pointer calls that
 * look up a position first settle pending layout with an extra frame, while CanvasRect reads the
 * tree as it stands.
 */
#include "platform/app/TestDriver.h"

#include <algorithm>
#include <cmath>

#include "platform/app/Application.h"
#include "platform/app/TestDriverError.h"
#include "platform/scene/Clip.h"
#include "platform/scene/Graphic.h"
#include "platform/scene/Label.h"
#include "platform/scene/Node.h"

namespace Zarvek::Platform {

namespace {

// Takes the axis-aligned box around the corners, so the box of a rotated node also covers area
// outside the node.
Rect Bounds(const Node& node) {
    const auto corners = node.GetWorldCorners();
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vector2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

// Disjoint inputs give a zero extent, not a negative one: x ranges 0 to 10 and 20 to 30 yield x 20
// with width 0.
Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.XMin(), b.XMin());
    const float y0 = std::max(a.YMin(), b.YMin());
    const float x1 = std::min(a.XMax(), b.XMax());
    const float y1 = std::min(a.YMax(), b.YMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool Clips(const Node& node) {
    const Clip* clip = node.GetComponent<Clip>();
    return clip && clip->IsActiveAndEnabled();
}

std::string Quoted(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

} // namespace

TestDriver::TestDriver(Application& app, float fixedDelta) : _app(app), _delta(fixedDelta) {
    // The negated test also refuses NaN, which a plain "less than or equal to zero" check would
    // let through.
    if (!(fixedDelta > 0.0f)) {
        throw TestDriverError("the test driver needs a positive fixed delta");
    }
}

void TestDriver::AdvanceFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
        _app.Step(_delta);
    }
}

void TestDriver::AdvanceSeconds(float seconds) {
    // The small allowance keeps rounding in the division from costing an extra frame: a quotient
    // of 30.00001 gives 30 frames, while 30.6 gives 31.
    const int frames = static_cast<int>(std::ceil(seconds / _delta - 1e-4f));
    AdvanceFrames(std::max(frames, 0));
}

void TestDriver::Resize(int widthPx, int heightPx) {
    _app.Resize(widthPx, heightPx);
    AdvanceFrames(1);
}

Node* TestDriver::Find(std::string_view nameOrPath) const {
    Node& root = _app.Canvas();
    if (nameOrPath.find('/') == std::string_view::npos) {
        return root.FindDeep(nameOrPath);
    }
    // A path may begin with the canvas's own name; that prefix is dropped because the lookup below
    // starts from the root's children.
    if (nameOrPath.starts_with(root.Name() + "/")) {
        nameOrPath.remove_prefix(root.Name().size() + 1);
    }
    return root.Find(nameOrPath);
}

Node& TestDriver::Get(std::string_view nameOrPath) const {
    Node* node = Find(nameOrPath);
    if (!node) {
        throw TestDriverError("no node " + Quoted(nameOrPath) + " under the canvas");
    }
    return *node;
}

std::string TestDriver::LabelText(std::string_view nameOrPath) const {
    const Label* label = Get(nameOrPath).GetComponent<Label>();
    if (!label) {
        throw TestDriverError("node " + Quoted(nameOrPath) + " has no label");
    }
    return label->Text();
}

Rect TestDriver::CanvasRect(std::string_view nameOrPath) const {
    return Bounds(Get(nameOrPath));
}

void TestDriver::SettleIfPending() {
    if (_app.Tree().HasPendingLayout()) {
        AdvanceFrames(1);
    }
}

Vector2 TestDriver::VisibleCentre(std::string_view nameOrPath) {
    // Settling comes before the lookup, because the frame may move nodes or free them and a
    // reference taken earlier could dangle.
    SettleIfPending();
    return VisibleCentreOf(Get(nameOrPath));
}

// Cuts the node's box down by the canvas and by each ancestor with an enabled Clip, then aims at
// the middle of what is left. A node spanning x 0 to 100 under a clip spanning 60 to 200 keeps 60
// to 100, so the point is at x 80. It does not settle layout itself; callers do that first.
Vector2 TestDriver::VisibleCentreOf(Node& node) {
    if (!node.IsActiveInHierarchy()) {
        throw TestDriverError("node " + Quoted(node.Path()) + " is not active");
    }
    Rect visible = Intersect(Bounds(node), Bounds(_app.Canvas()));
    for (const Node* up = node.Parent(); up; up = up->Parent()) {
        if (Clips(*up)) {
            visible = Intersect(visible, Bounds(*up));
        }
    }
    if (visible.width <= 0.0f || visible.height <= 0.0f) {
        throw TestDriverError("node " + Quoted(node.Path()) + " is not visible on screen");
    }
    const Vector2 centre = visible.Center();
    Graphic* hit = _app.Events().HitTest(centre);
    if (!hit) {
        throw TestDriverError("nothing at the centre of " + Quoted(node.Path()) + " takes pointer hits");
    }
    Node& hitNode = hit->GetNode();
    // A hit on a descendant counts, and so does one on an ancestor that takes the pointer for this
    // node. A hit on an unrelated node means the target is covered.
    if (!hitNode.IsSelfOrDescendantOf(node) && !node.IsSelfOrDescendantOf(hitNode)) {
        throw TestDriverError("node " + Quoted(node.Path()) + " is covered by " + Quoted(hitNode.Path()));
    }
    return centre;
}

Vector2 TestDriver::TargetPoint(std::string_view nameOrPath) {
    return VisibleCentre(nameOrPath);
}

void TestDriver::SendPointer(InputEvent::Kind kind, Vector2 canvasPoint) {
    InputEvent event;
    event.kind = kind;
    event.pointerId = PointerId;
    // Positions here are in canvas units until this point: with a scale factor of 2, canvas point
    // (100, 50) is queued as (200, 100).
    event.position = canvasPoint * _app.Tree().ScaleFactor();
    _app.QueueInput(std::move(event));
    AdvanceFrames(1);
}

void TestDriver::Tap(std::string_view nameOrPath) {
    Press(nameOrPath);
    Release();
}

void TestDriver::TapChild(std::string_view parentNameOrPath, std::size_t index) {
    if (_pressed) {
        throw TestDriverError("Tap while the pointer is still held; Release it first");
    }
    SettleIfPending();
    Node& parent = Get(parentNameOrPath);
    if (index >= parent.ChildCount()) {
        throw TestDriverError("node " + Quoted(parent.Path()) + " has no child " + std::to_string(index));
    }
    // This may throw, so the held flag is set only afterwards; a failed tap leaves the driver
    // ready for another press.
    _pointer = VisibleCentreOf(parent.Child(index));
    _pressed = true;
    SendPointer(InputEvent::Kind::PointerDown, _pointer);
    Release();
}

void TestDriver::Press(std::string_view nameOrPath) {
    if (_pressed) {
        throw TestDriverError("Press while the pointer is still held; Release it first");
    }
    _pointer = TargetPoint(nameOrPath);
    _pressed = true;
    SendPointer(InputEvent::Kind::PointerDown, _pointer);
}

void TestDriver::Release(std::string_view nameOrPath) {
    if (!_pressed) {
        throw TestDriverError("Release without a Press");
    }
    if (!nameOrPath.empty()) {
        SettleIfPending();
        const Node& node = Get(nameOrPath);
        // Uses the centre of the whole box with no visibility or hit check, so a pointer can be
        // released over a covered or clipped node.
        _pointer = Bounds(node).Center();
    }
    _pressed = false;
    SendPointer(InputEvent::Kind::PointerUp, _pointer);
}

void TestDriver::Drag(std::string_view nameOrPath, Vector2 delta, int steps) {
    Press(nameOrPath);
    const Vector2 start = _pointer;
    steps = std::max(steps, 1);
    for (int i = 1; i <= steps; ++i) {
        // Each point is computed from the start, so rounding does not build up: a delta of 40 in 4
        // steps visits 10, 20, 30 and exactly the full delta.
        _pointer = start + delta * (static_cast<float>(i) / static_cast<float>(steps));
        SendPointer(InputEvent::Kind::PointerMove, _pointer);
    }
    Release();
}

void TestDriver::SendKey(InputEvent::Kind kind, std::string_view text) {
    InputEvent event;
    event.kind = kind;
    event.text = std::string(text);
    _app.QueueInput(std::move(event));
    AdvanceFrames(1);
}

void TestDriver::Type(std::string_view text) {
    SendKey(InputEvent::Kind::Text, text);
}

void TestDriver::Backspace() {
    SendKey(InputEvent::Kind::Backspace, {});
}

void TestDriver::Submit() {
    SendKey(InputEvent::Kind::Submit, {});
}

void TestDriver::Back() {
    SendKey(InputEvent::Kind::Back, {});
}

void TestDriver::Paste(std::string_view text) {
    SendKey(InputEvent::Kind::Paste, text);
}

} // namespace Zarvek::Platform
