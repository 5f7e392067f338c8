/*
 * Carries window input to handlers on scene nodes or to the focused text field. A pointer event is
 * converted to canvas units, hit-tested against the node tree and matched to a per-pointer record
 * that remembers hover and press targets from one event to the next. Handlers may change the scene
 * or the pointer list, so targets are kept as handles and a record is looked up again by id after
 * handlers have run. BeginFrame has to come before a frame's Process calls, because it clears the
 * flags they set.
 */
#include "platform/scene/EventSystem.h"

#include <algorithm>

#include "platform/scene/Clip.h"
#include "platform/scene/Graphic.h"
#include "platform/scene/GroupFader.h"
#include "platform/scene/IDragHandler.h"
#include "platform/scene/IPointerClickHandler.h"
#include "platform/scene/IPointerDownHandler.h"
#include "platform/scene/IPointerEnterHandler.h"
#include "platform/scene/IPointerExitHandler.h"
#include "platform/scene/IPointerUpHandler.h"
#include "platform/scene/InputField.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Selectable.h"

namespace Zarvek::Platform {

namespace {

// A switched-off component does not count, so FindHandlerNode climbs past its node instead of
// stopping where nobody would answer.
template <class Handler> bool HasHandler(const Node& node) {
    for (std::size_t i = 0; i < node.ComponentCount(); ++i) {
        const Component& component = node.ComponentAt(i);
        if (component.IsActiveAndEnabled() && dynamic_cast<const Handler*>(&component)) {
            return true;
        }
    }
    return false;
}

// The nearest node from `start` upwards with an active handler of that kind.
template <class Handler> Node* FindHandlerNode(Node* start) {
    for (Node* node = start; node; node = node->Parent()) {
        if (HasHandler<Handler>(*node)) {
            return node;
        }
    }
    return nullptr;
}

// Calls every active handler of that kind on the node. Handlers may destroy components
// or nodes, so each is looked up again through a handle before it is called.
template <class Handler, class Call> void Send(Node* node, Call&& call) {
    // Callers pass lookup and handle results straight in, so null simply means there is nobody to
    // notify.
    if (!node || node->IsDestroyed()) {
        return;
    }
    std::vector<Handle<Component>> handlers;
    for (std::size_t i = 0; i < node->ComponentCount(); ++i) {
        Component& component = node->ComponentAt(i);
        if (dynamic_cast<Handler*>(&component)) {
            handlers.emplace_back(&component);
        }
    }
    for (auto& handle : handlers) {
        Component* component = handle.Get();
        // The enabled state is tested just before the call, not while collecting, so a handler
        // switched off by an earlier one in the same round is skipped.
        if (component && component->IsActiveAndEnabled()) {
            call(*dynamic_cast<Handler*>(component));
        }
    }
}

// Lists the nodes from `from` upwards, innermost first, leaving `stop` out; a null `stop` takes
// the list through the root. It holds handles because a handler called for one node may destroy
// another further along.
std::vector<Handle<Node>> ChainUpTo(Node* from, const Node* stop) {
    std::vector<Handle<Node>> chain;
    for (Node* node = from; node && node != stop; node = node->Parent()) {
        chain.emplace_back(node);
    }
    return chain;
}

// Climbing from `a` makes the first node that also contains `b` the deepest shared one. If either
// is null the result is null, and UpdateHover then notifies the other's whole chain up to the
// root.
Node* CommonAncestor(Node* a, Node* b) {
    for (Node* node = a; node; node = node->Parent()) {
        if (b && b->IsSelfOrDescendantOf(*node)) {
            return node;
        }
    }
    return nullptr;
}

} // namespace

EventSystem::EventSystem(Scene& scene) : _scene(scene) {
    _scene._events = this;
}

EventSystem::~EventSystem() {
    // Another event system may have registered with the scene in the meantime, and its
    // registration must survive.
    if (_scene._events == this) {
        _scene._events = nullptr;
    }
}

void EventSystem::BeginFrame() {
    _keyDownThisFrame = false;
    _primaryDownThisFrame = false;
}

// At a scale factor of 2, window pixel (300, 100) is canvas point (150, 50).
Vector2 EventSystem::WindowToCanvas(Vector2 windowPixels) const {
    return windowPixels / _scene.ScaleFactor();
}

int EventSystem::TouchCount() const {
    // Id 0 is the mouse, which is not a touch even with its button held.
    return static_cast<int>(std::count_if(_pointers.begin(), _pointers.end(),
                                          [](const auto& p) { return p.id != 0 && p.pressed; }));
}

void EventSystem::SetSelected(Selectable* selectable) {
    Selectable* old = _selected.Get();
    if (old == selectable) {
        return;
    }
    // A destroyed control reads as null here, so its flag is never written. The flag and the
    // handle change together, which leaves one control marked at most.
    if (old) {
        old->_selected = false;
    }
    _selected = Handle<Selectable>(selectable);
    if (selectable) {
        selectable->_selected = true;
    }
}

void EventSystem::SetFocusedField(InputField* field) {
    _focused = Handle<InputField>(field);
}

void EventSystem::Update(float unscaledDelta) {
    // Enter and exit handlers run first, so the state they change is in place before the tints
    // move.
    RefreshMouseHover();
    for (Selectable* selectable : _scene.ActiveSelectables()) {
        selectable->UpdateTint(unscaledDelta);
    }
}

void EventSystem::RefreshMouseHover() {
    PointerState* mouse = FindPointer(0);
    // A held button keeps what it pressed until the release decides on the click.
    if (!mouse || mouse->pressed) {
        return;
    }
    // The canvas position goes stale when the scale changes: pixel 300 is 150 at scale 2 but 100
    // at scale 3. Hence it is worked out again from the window position.
    mouse->position = WindowToCanvas(mouse->windowPosition);
    // A control switched off with its screen has forgotten the hover already; coming back
    // under the pointer it must hear the enter again.
    if (Node* hovered = mouse->hovered.Get(); hovered && !hovered->IsActiveInHierarchy()) {
        mouse->hovered.Reset();
    }
    UpdateHover(*mouse, HitNode(mouse->position), {});
}

// Section: hit testing.

Graphic* EventSystem::HitTest(Vector2 canvasPoint) const {
    Node& root = _scene.Root();
    // HitRecursive tests the active flag of children only, so the root's own is tested here.
    if (!root.IsActiveSelf()) {
        return nullptr;
    }
    return HitRecursive(root, Transform2D::Identity(), Vector2{}, Vector2{}, canvasPoint);
}

Node* EventSystem::HitNode(Vector2 canvasPoint) const {
    Graphic* graphic = HitTest(canvasPoint);
    return graphic ? &graphic->GetNode() : nullptr;
}

// Searches depth first in reverse draw order, so the first graphic found is the topmost. Each call
// builds its node's transform from the parent's and takes the point back into the node's own
// space, where even a rotated or scaled node is a plain upright rectangle.
Graphic* EventSystem::HitRecursive(Node& node, const Transform2D& parentToCanvas, Vector2 parentSize,
                                   Vector2 parentPivot, Vector2 point) const {
    bool clips = false;
    for (const auto& component : node._components) {
        if (component->_fader && component->IsActiveAndEnabled() && !component->_fader->BlocksInput()) {
            return nullptr; // the whole subtree lets pointers through
        }
        clips = clips || (component->_clip && component->IsActiveAndEnabled());
    }
    const Vector2 size = node.SizeIn(parentSize);
    const Transform2D toCanvas =
        parentToCanvas * Transform2D::FromPlacement(node.PivotPositionIn(parentSize, parentPivot),
                                                    node._rotation, node._localScale.x, node._localScale.y);
    Transform2D toLocal;
    // A transform without an inverse, as under a zero scale, counts the point as outside.
    const bool invertible = toCanvas.Invert(toLocal);
    // The node's own space has its origin at the pivot: size 200 by 100 with pivot (0.5, 0.5)
    // gives a rectangle starting at (-100, -50).
    const Rect rect{-node._pivot.x * size.x, -node._pivot.y * size.y, size.x, size.y};
    // Children may overhang a node that does not clip, so they are searched even when the point is
    // outside it. On a clipping node, a point outside rules out the whole subtree.
    const bool inside = invertible && rect.Contains(toLocal.Apply(point));

    // Children draw over their parent, later ones over earlier ones: test them first.
    if (!clips || inside) {
        for (auto it = node._children.rbegin(); it != node._children.rend(); ++it) {
            if ((*it)->_activeSelf) {
                if (Graphic* hit = HitRecursive(**it, toCanvas, size, node._pivot, point)) {
                    return hit;
                }
            }
        }
    }
    if (!inside) {
        return nullptr;
    }
    for (auto it = node._components.rbegin(); it != node._components.rend(); ++it) {
        Graphic* graphic = (*it)->_graphic;
        if (graphic && graphic->IsActiveAndEnabled() && graphic->RaycastTarget()) {
            return graphic;
        }
    }
    // Null sends the caller on to earlier siblings and then to the parent's own graphics, so a
    // graphic with hit testing off lets the pointer reach what lies beneath.
    return nullptr;
}

// Section: pointers.

EventSystem::PointerState* EventSystem::FindPointer(std::int64_t id) {
    // The result points into the vector and holds only until a record is added or removed.
    for (auto& pointer : _pointers) {
        if (pointer.id == id) {
            return &pointer;
        }
    }
    return nullptr;
}

EventSystem::PointerState& EventSystem::AddPointer(std::int64_t id) {
    // A repeated press with a known id reuses its record, keeping the hover and avoiding
    // duplicates.
    if (PointerState* existing = FindPointer(id)) {
        return *existing;
    }
    _pointers.push_back({});
    _pointers.back().id = id;
    return _pointers.back();
}

void EventSystem::RemovePointer(std::int64_t id) {
    std::erase_if(_pointers, [id](const auto& p) { return p.id == id; });
}

PointerEvent EventSystem::MakeEvent(const PointerState& state, Vector2 delta) const {
    return {state.id, state.position, state.pressPosition, delta};
}

// Only nodes whose hover really changes are told. Moving from an icon in button A to a label in
// button B of the same panel sends exit to the icon and A, then enter to the label and B; the
// panel hears nothing.
void EventSystem::UpdateHover(PointerState& state, Node* hit, Vector2 delta) {
    Node* old = state.hovered.Get();
    if (old == hit) {
        return;
    }
    Node* common = CommonAncestor(old, hit);
    const std::vector<Handle<Node>> leaving = ChainUpTo(old, common);
    const std::vector<Handle<Node>> entering = ChainUpTo(hit, common);
    // The new hover is stored before any handler runs, since `state` refers into the pointer list
    // and may not outlive the calls below.
    state.hovered = Handle<Node>(hit);
    const PointerEvent event = MakeEvent(state, delta);
    for (const auto& node : leaving) {
        Send<IPointerExitHandler>(node.Get(), [&](IPointerExitHandler& h) { h.OnPointerExit(event); });
    }
    for (const auto& node : entering) {
        Send<IPointerEnterHandler>(node.Get(), [&](IPointerEnterHandler& h) { h.OnPointerEnter(event); });
    }
}

void EventSystem::PointerDown(const InputEvent& input) {
    const Vector2 canvas = WindowToCanvas(input.position);
    const std::int64_t id = input.pointerId;
    if (id == 0) {
        _primaryDownThisFrame = true;
    }
    Node* hit = HitNode(canvas);
    {
        // The reference stays inside this block because UpdateHover runs handlers that may
        // invalidate it.
        PointerState& state = AddPointer(id);
        const Vector2 delta = canvas - state.position;
        state.position = canvas;
        state.windowPosition = input.position;
        UpdateHover(state, hit, delta);
    }
    // A press anywhere but on the field being edited ends the editing.
    if (InputField* field = _focused.Get(); field && !(hit && hit->IsSelfOrDescendantOf(field->GetNode()))) {
        field->EndEdit();
    }
    hit = HitNode(canvas); // the end of editing may have changed the scene
    PointerState* state = FindPointer(id);
    if (!state) {
        return;
    }
    state->pressed = true;
    state->pressPosition = canvas;
    // Each target is found separately, so one press can click a button and drag the list around
    // it. They are fixed now so that up and drag reach the pressed node even after the pointer has
    // left it.
    state->upTarget = Handle<Node>(FindHandlerNode<IPointerUpHandler>(hit));
    state->clickTarget = Handle<Node>(FindHandlerNode<IPointerClickHandler>(hit));
    state->dragTarget = Handle<Node>(FindHandlerNode<IDragHandler>(hit));
    const PointerEvent event = MakeEvent(*state, {});

    // The record is complete before the down handlers run, and `state` is not used after them.
    Node* downNode = FindHandlerNode<IPointerDownHandler>(hit);
    Send<IPointerDownHandler>(downNode, [&](IPointerDownHandler& h) { h.OnPointerDown(event); });

    // The pressed control becomes the selected one.
    for (Node* node = hit; node; node = node->Parent()) {
        // A control that is not interactable is passed over in favour of one further up. If none
        // is found, the earlier selection stays.
        if (auto* selectable = node->GetComponent<Selectable>();
            selectable && selectable->IsActiveAndEnabled() && selectable->IsInteractable()) {
            SetSelected(selectable);
            break;
        }
    }
}

void EventSystem::PointerMove(const InputEvent& input) {
    const Vector2 canvas = WindowToCanvas(input.position);
    PointerState* state = FindPointer(input.pointerId);
    if (!state) {
        if (input.pointerId != 0) {
            return; // a touch that never went down
        }
        // The mouse gets its record on its first move; setting the position at once makes that
        // first delta zero instead of the distance from the origin.
        state = &AddPointer(0);
        state->position = canvas;
    }
    const Vector2 delta = canvas - state->position;
    state->position = canvas;
    state->windowPosition = input.position;
    // Copied out because `state` may no longer be valid once the hover handlers have run.
    const std::int64_t id = state->id;
    UpdateHover(*state, HitNode(canvas), delta);
    state = FindPointer(id);
    if (state && state->pressed) {
        const PointerEvent event = MakeEvent(*state, delta);
        Send<IDragHandler>(state->dragTarget.Get(), [&](IDragHandler& h) { h.OnDrag(event); });
    }
}

void EventSystem::PointerUp(const InputEvent& input) {
    const Vector2 canvas = WindowToCanvas(input.position);
    const std::int64_t id = input.pointerId;
    PointerState* state = FindPointer(id);
    if (!state) {
        return; // released without a press we saw
    }
    const Vector2 delta = canvas - state->position;
    state->position = canvas;
    state->windowPosition = input.position;
    Node* hit = HitNode(canvas);
    UpdateHover(*state, hit, delta);
    state = FindPointer(id);
    if (state && state->pressed) {
        // The press is cleared and its targets copied out before the handlers run, so a handler
        // that causes more input finds the pointer already released.
        state->pressed = false;
        const PointerEvent event = MakeEvent(*state, delta);
        const Handle<Node> upTarget = state->upTarget;
        const Handle<Node> clickTarget = state->clickTarget;
        state->upTarget.Reset();
        state->clickTarget.Reset();
        state->dragTarget.Reset();
        Send<IPointerUpHandler>(upTarget.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(event); });
        // Tested again because the up handlers may have changed the scene. Comparing click
        // handlers rather than hit nodes lets a press on a button's icon and a release on its
        // label count as a click on the button.
        Node* clickNow = FindHandlerNode<IPointerClickHandler>(HitNode(canvas));
        // Without the null check, a press and release over nothing clickable would compare as
        // equal.
        if (clickNow && clickNow == clickTarget.Get()) {
            Send<IPointerClickHandler>(clickNow, [&](IPointerClickHandler& h) { h.OnPointerClick(event); });
        }
    }
    // The mouse keeps its record, since it goes on hovering with no button held.
    if (id != 0) {
        // A lifted finger leaves whatever it was over.
        if (PointerState* touch = FindPointer(id)) {
            UpdateHover(*touch, nullptr, {});
        }
        RemovePointer(id);
    }
}

void EventSystem::Process(const InputEvent& event) {
    switch (event.kind) {
    case InputEvent::Kind::PointerDown:
        PointerDown(event);
        return;
    case InputEvent::Kind::PointerMove:
        PointerMove(event);
        return;
    case InputEvent::Kind::PointerUp:
        PointerUp(event);
        return;
    default:
        break;
    }
    // Every kind that is not a pointer event counts as a key, text and paste included.
    _keyDownThisFrame = true;
    InputField* field = _focused.Get();
    if (event.kind == InputEvent::Kind::Back) {
        if (field) {
            field->EndEdit();
        }
        _onKeyCommand.Invoke(event.kind);
        return;
    }
    if (!field) {
        if (event.kind == InputEvent::Kind::Submit) {
            _onKeyCommand.Invoke(event.kind);
        }
        // With no field focused, text, paste and backspace have nowhere to go and are dropped.
        return;
    }
    switch (event.kind) {
    case InputEvent::Kind::Text:
    case InputEvent::Kind::Paste:
        field->Append(event.text);
        break;
    case InputEvent::Kind::Backspace:
        field->Backspace();
        break;
    case InputEvent::Kind::Submit:
        field->Submit();
        break;
    default:
        break;
    }
}

} // namespace Zarvek::Platform
