/*
 * Keeps the UI tree consistent while it is built, moved, switched on and off and torn down, and
 * computes where each node lies. Parents own their children, and a raw pointer leads back up.
 * Changes to structure or rectangle are stored at once and reported to the scene as dirty layout,
 * while sizes and transforms are worked out from the ancestors on each request. Operations that
 * can trigger component callbacks first gather handles, then notify, because a callback may change
 * the tree or destroy components still waiting in the list.
 */
#include "platform/scene/Node.h"

#include <algorithm>
#include <stdexcept>

#include "platform/scene/Scene.h"

namespace Zarvek::Platform {

// The own flag starts on, so copying the parent's hierarchy state already satisfies the rule that
// RefreshHierarchyActive keeps; a node without a parent counts as active.
Node::Node(Scene& scene, std::string name, Node* parent)
    : _scene(&scene), _name(std::move(name)), _parent(parent),
      _activeInHierarchy(parent ? parent->_activeInHierarchy : true) {}

Node::~Node() {
    // Children and components go first, while this node is still whole.
    _children.clear();
    // Left to the language, members would go in reverse order of declaration, which would destroy
    // the components before the children.
    _components.clear();
}

std::string Node::Path() const {
    if (!_parent) {
        return _name;
    }
    return _parent->Path() + "/" + _name;
}

Node& Node::CreateChild(std::string name) {
    if (IsDestroyed()) {
        throw std::logic_error("CreateChild on a destroyed node \"" + _name + "\"");
    }
    // The constructor is private, so std::make_unique could not call it.
    auto child = std::unique_ptr<Node>(new Node(*_scene, std::move(name), this));
    Node& ref = *child;
    _children.push_back(std::move(child));
    StructureChanged();
    return ref;
}

// Needs a parent whose list still holds this node. Ownership passes to the caller, and dropping
// the result deletes the node. _parent is left as it was, so a caller that moves the node must set
// it.
std::unique_ptr<Node> Node::DetachFromParent() {
    auto& siblings = _parent->_children;
    auto it =
        std::find_if(siblings.begin(), siblings.end(), [this](const auto& p) { return p.get() == this; });
    std::unique_ptr<Node> self = std::move(*it);
    siblings.erase(it);
    return self;
}

// All checks come before the first change, so a rejected call leaves the tree as it was. Naming
// the current parent is no error and just moves the node to the end.
void Node::SetParent(Node& parent) {
    if (&parent == _parent) {
        SetAsLastSibling();
        return;
    }
    if (!_parent) {
        throw std::invalid_argument("the canvas root cannot be re-parented");
    }
    if (parent._scene != _scene) {
        throw std::invalid_argument("SetParent: \"" + parent._name + "\" belongs to another scene");
    }
    if (parent.IsSelfOrDescendantOf(*this)) {
        throw std::invalid_argument("SetParent: \"" + parent._name + "\" is \"" + _name + "\" or below it");
    }
    if (parent.IsDestroyed() || IsDestroyed()) {
        throw std::invalid_argument("SetParent on a destroyed node");
    }
    Node* oldParent = _parent;
    std::unique_ptr<Node> self = DetachFromParent();
    _parent = &parent;
    parent._children.push_back(std::move(self));
    // The old parent is queued separately because StructureChanged queues this node, which no
    // longer leads up to it.
    _scene->MarkLayoutDirty(*oldParent);
    StructureChanged();

    // Callbacks wait until the flags of the whole subtree are updated. Each handle is read just
    // before use, since an earlier callback may have destroyed its component.
    std::vector<Handle<Component>> changed;
    RefreshHierarchyActive(changed);
    for (auto& handle : changed) {
        if (Component* component = handle.Get()) {
            component->RefreshActiveState();
        }
    }
}

std::size_t Node::SiblingIndex() const {
    if (!_parent) {
        return 0;
    }
    const auto& siblings = _parent->_children;
    for (std::size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this) {
            return i;
        }
    }
    return 0;
}

void Node::SetSiblingIndex(std::size_t index) {
    if (!_parent) {
        return;
    }
    auto& siblings = _parent->_children;
    const std::size_t from = SiblingIndex();
    // The target is the index after the move, so removing the node first needs no correction:
    // moving A to 2 in A, B, C, D leaves B, C, D, and inserting at 2 gives B, C, A, D.
    const std::size_t to = std::min(index, siblings.size() - 1);
    if (from == to) {
        return;
    }
    std::unique_ptr<Node> self = std::move(siblings[from]);
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(from));
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(to), std::move(self));
    StructureChanged();
}

void Node::SetAsLastSibling() {
    if (_parent) {
        SetSiblingIndex(_parent->_children.size() - 1);
    }
}

bool Node::IsSelfOrDescendantOf(const Node& ancestor) const {
    for (const Node* node = this; node; node = node->_parent) {
        if (node == &ancestor) {
            return true;
        }
    }
    return false;
}

Node* Node::FindChild(std::string_view name) const {
    for (const auto& child : _children) {
        if (child->_name == name) {
            return child.get();
        }
    }
    return nullptr;
}

// Each round consumes one name up to the next slash. An empty path gives null, and a trailing
// slash is harmless: "A/" finds the same node as "A". Inactive nodes are found too.
Node* Node::Find(std::string_view path) const {
    const Node* node = this;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view step = path.substr(0, slash);
        node = node->FindChild(step);
        if (!node) {
            return nullptr;
        }
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return node == this ? nullptr : const_cast<Node*>(node);
}

// A child's whole subtree is searched before its next sibling, so a match deep under the first
// child wins over a direct child further on.
Node* Node::FindDeep(std::string_view name) const {
    for (const auto& child : _children) {
        if (child->_name == name) {
            return child.get();
        }
        if (Node* found = child->FindDeep(name)) {
            return found;
        }
    }
    return nullptr;
}

void Node::CollectComponents(std::vector<Handle<Component>>& out) {
    for (auto& component : _components) {
        out.emplace_back(component.get());
    }
    for (auto& child : _children) {
        child->CollectComponents(out);
    }
}

// Runs no callbacks; it just marks the whole subtree, after which handles to these nodes and
// components give null.
void Node::MarkSubtreeDestroyed() {
    MarkDestroyed();
    for (auto& component : _components) {
        component->MarkDestroyed();
    }
    for (auto& child : _children) {
        child->MarkSubtreeDestroyed();
    }
}

void Node::Destroy() {
    if (IsDestroyed() || _destroying) {
        return;
    }
    if (!_parent) {
        throw std::logic_error("the canvas root cannot be destroyed");
    }
    // Set before the callbacks run, because IsDestroyed stays false until MarkSubtreeDestroyed and
    // could not stop a nested call by itself.
    _destroying = true;

    // Components hear OnDisable while the tree is still whole; their callbacks may do
    // anything, including destroying this node again (ignored above).
    std::vector<Handle<Component>> components;
    CollectComponents(components);
    for (auto& handle : components) {
        if (Component* component = handle.Get()) {
            component->_destroying = true;
            component->RefreshActiveState();
        }
    }
    // A second loop, so that the scene drops components after the whole subtree has been disabled.
    // Those destroyed by a callback are skipped.
    for (auto& handle : components) {
        if (Component* component = handle.Get()) {
            _scene->ComponentRemoved(*component);
        }
    }

    MarkSubtreeDestroyed();
    Node* parent = _parent;
    // The scene takes ownership instead of the node being deleted here, since this method and its
    // callers may still be running on it.
    _scene->Bury(DetachFromParent());
    _scene->MarkLayoutDirty(*parent);
}

// Switching on a node below an inactive parent changes just its own flag: the list stays empty and
// no component is refreshed until the parent becomes active.
void Node::SetActive(bool active) {
    if (_activeSelf == active || IsDestroyed()) {
        return;
    }
    _activeSelf = active;
    std::vector<Handle<Component>> changed;
    RefreshHierarchyActive(changed);
    StructureChanged();
    // An inactive node is not laid out, so its parent's group must hear of the change.
    if (_parent) {
        _scene->MarkLayoutDirty(*_parent);
    }
    for (auto& handle : changed) {
        if (Component* component = handle.Get()) {
            component->RefreshActiveState();
        }
    }
}

void Node::RefreshHierarchyActive(std::vector<Handle<Component>>& changed) {
    const bool now = _activeSelf && (!_parent || _parent->_activeInHierarchy);
    // A child's state depends on its own flag and this one, so if this one is unchanged nothing
    // below can change and the subtree is skipped.
    if (now == _activeInHierarchy) {
        return;
    }
    _activeInHierarchy = now;
    for (auto& component : _components) {
        changed.emplace_back(component.get());
    }
    for (auto& child : _children) {
        child->RefreshHierarchyActive(changed);
    }
}

// The active state is refreshed last because it can run callbacks, which should find the component
// stored and known to the scene.
void Node::AttachComponent(std::unique_ptr<Component> component) {
    if (IsDestroyed()) {
        throw std::logic_error("AddComponent on a destroyed node \"" + _name + "\"");
    }
    Component& ref = *component;
    _components.push_back(std::move(component));
    _scene->ComponentAdded(ref);
    Component::MarkNodeLayoutDirty(*this);
    ref.RefreshActiveState();
}

// Hands ownership to the caller, or returns null when the component is not on this node.
std::unique_ptr<Component> Node::DetachComponent(Component& component) {
    auto it = std::find_if(_components.begin(), _components.end(),
                           [&component](const auto& p) { return p.get() == &component; });
    if (it == _components.end()) {
        return nullptr;
    }
    std::unique_ptr<Component> owned = std::move(*it);
    _components.erase(it);
    return owned;
}

// Section: rectangle values. Every change queues layout for the node: its own group
// lays its children out again, and a group above it places it again.

void Node::RectChanged() {
    // Values may still be set on a destroyed node awaiting release, but it must not enter the
    // layout queue.
    if (!IsDestroyed()) {
        _scene->MarkLayoutDirty(*this);
    }
}

void Node::StructureChanged() {
    if (!IsDestroyed()) {
        _scene->MarkLayoutDirty(*this);
    }
}

void Node::SetAnchorMin(Vector2 value) {
    // Writing an equal value queues nothing, so repeated assignments cost no layout pass.
    if (_anchorMin != value) {
        _anchorMin = value;
        RectChanged();
    }
}

void Node::SetAnchorMax(Vector2 value) {
    if (_anchorMax != value) {
        _anchorMax = value;
        RectChanged();
    }
}

void Node::SetAnchors(Vector2 min, Vector2 max) {
    SetAnchorMin(min);
    SetAnchorMax(max);
}

void Node::SetPivot(Vector2 value) {
    if (_pivot != value) {
        _pivot = value;
        RectChanged();
    }
}

void Node::SetAnchoredPosition(Vector2 value) {
    if (_anchoredPosition != value) {
        _anchoredPosition = value;
        RectChanged();
    }
}

void Node::SetSizeDelta(Vector2 value) {
    if (_sizeDelta != value) {
        _sizeDelta = value;
        RectChanged();
    }
}

// With position 10, sizeDelta 100 and pivot 0.5 on x, OffsetMin is 10 - 50 = -40 and OffsetMax is
// 10 + 50 = 60.
Vector2 Node::OffsetMin() const {
    return _anchoredPosition - Vector2::Scale(_sizeDelta, _pivot);
}

Vector2 Node::OffsetMax() const {
    return _anchoredPosition + Vector2::Scale(_sizeDelta, Vector2{1.0f, 1.0f} - _pivot);
}

void Node::SetOffsetMin(Vector2 value) {
    // Taken before either value changes, as OffsetMin depends on both. Moving the minimum from -40
    // to -20 with pivot 0.5 shifts by 20: sizeDelta goes from 100 to 80 and the position from 10
    // to 20, so the maximum stays at 20 + 40 = 60.
    const Vector2 shift = value - OffsetMin();
    SetSizeDelta(_sizeDelta - shift);
    SetAnchoredPosition(_anchoredPosition + Vector2::Scale(shift, Vector2{1.0f, 1.0f} - _pivot));
}

void Node::SetOffsetMax(Vector2 value) {
    const Vector2 shift = value - OffsetMax();
    SetSizeDelta(_sizeDelta + shift);
    SetAnchoredPosition(_anchoredPosition + Vector2::Scale(shift, _pivot));
}

void Node::SetLocalScale(Vector3 value) {
    _localScale = value;
}

void Node::SetLocalRotation(float degrees) {
    _rotation = degrees;
}

// Section: computed geometry.

Vector2 Node::SizeIn(Vector2 parentSize) const {
    // In a parent 400 wide, anchors 0 and 1 with sizeDelta -20 give 380, while equal anchors make
    // sizeDelta the size itself.
    return Vector2::Scale(parentSize, _anchorMax - _anchorMin) + _sizeDelta;
}

// Recurses up to the root, whose parent size counts as zero, so the root's size is its sizeDelta.
Vector2 Node::Size() const {
    return SizeIn(_parent ? _parent->Size() : Vector2{});
}

Rect Node::GetRect() const {
    const Vector2 size = Size();
    return {-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y};
}

// The result is relative to the parent's pivot. On x, with parent width 400, parent pivot 0.5,
// anchors 0 and 1, own pivot 0.25 and position 10, it is -200 + 100 + 10 = -90.
Vector2 Node::PivotPositionIn(Vector2 parentSize, Vector2 parentPivot) const {
    const Vector2 parentMin = -Vector2::Scale(parentPivot, parentSize);
    const Vector2 anchorPoint = _anchorMin + Vector2::Scale(_anchorMax - _anchorMin, _pivot);
    return parentMin + Vector2::Scale(parentSize, anchorPoint) + _anchoredPosition;
}

// Solves SizeIn for sizeDelta: a width of 300 in a parent 400 wide with anchors 0 and 1 needs
// -100. The node grows or shrinks about its pivot.
void Node::SetSizeWithCurrentAnchors(LayoutAxis axis, float size) {
    const Vector2 parentSize = _parent ? _parent->Size() : Vector2{};
    Vector2 delta = _sizeDelta;
    if (axis == LayoutAxis::Horizontal) {
        delta.x = size - parentSize.x * (_anchorMax.x - _anchorMin.x);
    } else {
        delta.y = size - parentSize.y * (_anchorMax.y - _anchorMin.y);
    }
    SetSizeDelta(delta);
}

void Node::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    const bool horizontal = edge == Edge::Left || edge == Edge::Right;
    const bool fromEnd = edge == Edge::Right || edge == Edge::Top;
    const float anchor = fromEnd ? 1.0f : 0.0f;
    Vector2 anchorMin = _anchorMin;
    Vector2 anchorMax = _anchorMax;
    Vector2 sizeDelta = _sizeDelta;
    Vector2 position = _anchoredPosition;
    if (horizontal) {
        anchorMin.x = anchorMax.x = anchor;
        sizeDelta.x = size;
        // The position is that of the pivot, measured from the chosen edge. Inset 10, size 80 and
        // pivot 0.5 give 50 from the left edge and -50 from the right, where the node's right side
        // then lies at -10.
        position.x = fromEnd ? -inset - size * (1.0f - _pivot.x) : inset + size * _pivot.x;
    } else {
        anchorMin.y = anchorMax.y = anchor;
        sizeDelta.y = size;
        position.y = fromEnd ? -inset - size * (1.0f - _pivot.y) : inset + size * _pivot.y;
    }
    SetAnchors(anchorMin, anchorMax);
    SetSizeDelta(sizeDelta);
    SetAnchoredPosition(position);
}

Transform2D Node::LocalTransform() const {
    const Vector2 parentSize = _parent ? _parent->Size() : Vector2{};
    const Vector2 parentPivot = _parent ? _parent->_pivot : Vector2{};
    return Transform2D::FromPlacement(PivotPositionIn(parentSize, parentPivot), _rotation, _localScale.x,
                                      _localScale.y);
}

Transform2D Node::CanvasTransform() const {
    const Transform2D local = LocalTransform();
    // The local transform applies first, then those of the ancestors, so a parent's scale and
    // rotation carry its children along.
    return _parent ? _parent->CanvasTransform() * local : local;
}

std::array<Vector2, 4> Node::GetWorldCorners() const {
    const Transform2D toCanvas = CanvasTransform();
    const Rect r = GetRect();
    // Each corner is mapped by itself because a rotated rectangle is no longer aligned to the
    // canvas axes.
    return {toCanvas.Apply({r.XMin(), r.YMin()}), toCanvas.Apply({r.XMax(), r.YMin()}),
            toCanvas.Apply({r.XMax(), r.YMax()}), toCanvas.Apply({r.XMin(), r.YMax()})};
}

} // namespace Zarvek::Platform
