#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/base/Rect.h"
#include "platform/base/Vector2.h"
#include "platform/base/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/scene/LayoutAxis.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform2D.h"

namespace Zarvek::Platform {

class Scene;

// A named element of the UI tree: a parent, ordered children, an own active flag, a UI
// rectangle and a list of components. Every screen, control and effect of the game is a
// small tree of these under the canvas root that the Scene owns.
//
// The rectangle: `AnchorMin`/`AnchorMax` are fractions of the parent's rectangle,
// `Pivot` a fraction of the own rectangle; the own size is
// parentSize * (anchorMax - anchorMin) + sizeDelta, and the pivot sits at
// lerp(anchorMin, anchorMax, pivot) of the parent plus `AnchoredPosition`. Scale and
// rotation (degrees, counter-clockwise) apply about the pivot and change only drawing and
// hit testing, never layout. Units are canvas units, y up.
//
// Children draw after (over) their parent, later siblings over earlier ones. A parent
// owns its children; Destroy() detaches a node at once and the Scene frees it at the
// frame's safe point. Hold Handle<Node> (GetHandle()) to nodes you do not own.
class Node : public SceneObject {
public:
    // Edges for SetInsetAndSizeFromParentEdge.
    enum class Edge { Left, Right, Top, Bottom };

    ~Node();

    // Section: identity and tree.
    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    Scene& GetScene() const { return *_scene; }
    Handle<Node> GetHandle() { return Handle<Node>(this); }
    // "Canvas/Game/Top" style path from the root, for messages.
    std::string Path() const;

    Node* Parent() const { return _parent; }
    std::size_t ChildCount() const { return _children.size(); }
    Node& Child(std::size_t index) const { return *_children.at(index); }

    // A new child with default rectangle values, added as the last child.
    Node& CreateChild(std::string name);
    // Moves the node under `parent` as its last child, keeping its local rectangle values
    // (not its place on screen). Throws std::invalid_argument for a parent in another
    // scene, the node itself or one of its descendants, or a destroyed parent.
    void SetParent(Node& parent);
    std::size_t SiblingIndex() const;
    // Clamped into the valid range.
    void SetSiblingIndex(std::size_t index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // True when `ancestor` is this node or one of its ancestors.
    bool IsSelfOrDescendantOf(const Node& ancestor) const;

    // Direct child by name (the first one), or null.
    Node* FindChild(std::string_view name) const;
    // Path of child names below this node, "A/B/C"; null when any step is missing.
    Node* Find(std::string_view path) const;
    // Depth-first search of all descendants (not the node itself) in draw order.
    Node* FindDeep(std::string_view name) const;

    // Detaches the node and its subtree at once (not drawn, hit, found or laid out any
    // more; handles gone). The canvas root cannot be destroyed (std::logic_error).
    void Destroy();

    // Section: activity.
    bool IsActiveSelf() const { return _activeSelf; }
    bool IsActiveInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);

    // Section: rectangle values.
    Vector2 AnchorMin() const { return _anchorMin; }
    Vector2 AnchorMax() const { return _anchorMax; }
    Vector2 Pivot() const { return _pivot; }
    Vector2 AnchoredPosition() const { return _anchoredPosition; }
    Vector2 SizeDelta() const { return _sizeDelta; }
    void SetAnchorMin(Vector2 value);
    void SetAnchorMax(Vector2 value);
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 value);
    void SetAnchoredPosition(Vector2 value);
    void SetSizeDelta(Vector2 value);

    // The lower-left corner relative to the anchorMin point and the upper-right corner
    // relative to the anchorMax point. Setting one moves sizeDelta and anchoredPosition so
    // the other corner stays where it is.
    Vector2 OffsetMin() const;
    Vector2 OffsetMax() const;
    void SetOffsetMin(Vector2 value);
    void SetOffsetMax(Vector2 value);

    Vector3 LocalScale() const { return _localScale; }
    void SetLocalScale(Vector3 value);
    float LocalRotation() const { return _rotation; }
    void SetLocalRotation(float degrees);

    // Section: computed geometry.
    // Own width and height in canvas units.
    Vector2 Size() const;
    // The rectangle in the node's own space, origin at the pivot.
    Rect GetRect() const;
    // Sets the size on one axis by adjusting sizeDelta, keeping anchors and position.
    void SetSizeWithCurrentAnchors(LayoutAxis axis, float size);
    // Anchors the node to one edge of the parent on that edge's axis and places it `inset`
    // units in from it with the given size (what layout groups do to their children).
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // Placement of the pivot, rotation and scale relative to the parent's own space.
    Transform2D LocalTransform() const;
    // Own space to canvas units (lower-left origin of the canvas, y up).
    Transform2D CanvasTransform() const;
    // The rectangle's corners in canvas units, scale and rotation included: lower-left,
    // lower-right, upper-right, upper-left.
    std::array<Vector2, 4> GetWorldCorners() const;

    // Section: components.
    template <class T, class... Args> T& AddComponent(Args&&... args);
    // The first component of type T (enabled or not), or null.
    template <class T> T* GetComponent() const;
    template <class T> void GetComponents(std::vector<T*>& out) const;
    // The first T on this node or the nearest ancestor that has one.
    template <class T> T* GetComponentInParent() const;
    // Every T on this node and below, in draw order.
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive) const;

    std::size_t ComponentCount() const { return _components.size(); }
    Component& ComponentAt(std::size_t index) const { return *_components.at(index); }
    void RemoveComponent(Component& component) { component.Destroy(); }

private:
    friend class Scene;
    friend class Component;
    friend class LayoutRebuilder;
    friend class DrawWalker;
    friend class EventSystem;

    Node(Scene& scene, std::string name, Node* parent);

    void AttachComponent(std::unique_ptr<Component> component);
    std::unique_ptr<Component> DetachComponent(Component& component);
    void RefreshHierarchyActive(std::vector<Handle<Component>>& changed);
    void CollectComponents(std::vector<Handle<Component>>& out);
    void MarkSubtreeDestroyed();
    std::unique_ptr<Node> DetachFromParent();
    Vector2 SizeIn(Vector2 parentSize) const;
    Vector2 PivotPositionIn(Vector2 parentSize, Vector2 parentPivot) const;
    void RectChanged();
    void StructureChanged();

    template <class T> void CollectInChildren(std::vector<T*>& out, bool includeInactive) const;

    Scene* _scene;
    std::string _name;
    Node* _parent;
    std::vector<std::unique_ptr<Node>> _children;
    std::vector<std::unique_ptr<Component>> _components;

    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _destroying = false;
    bool _layoutQueued = false;
    bool _layoutRootMark = false;

    Vector2 _anchorMin{0.5f, 0.5f};
    Vector2 _anchorMax{0.5f, 0.5f};
    Vector2 _pivot{0.5f, 0.5f};
    Vector2 _anchoredPosition{0.0f, 0.0f};
    Vector2 _sizeDelta{100.0f, 100.0f};
    Vector3 _localScale = Vector3::One();
    float _rotation = 0.0f;
};

template <class T, class... Args> T& Node::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
    auto component = std::unique_ptr<T>(new T(*this, std::forward<Args>(args)...));
    T& ref = *component;
    AttachComponent(std::move(component));
    return ref;
}

template <class T> T* Node::GetComponent() const {
    for (const auto& component : _components) {
        if (auto* match = dynamic_cast<T*>(component.get())) {
            return match;
        }
    }
    return nullptr;
}

template <class T> void Node::GetComponents(std::vector<T*>& out) const {
    for (const auto& component : _components) {
        if (auto* match = dynamic_cast<T*>(component.get())) {
            out.push_back(match);
        }
    }
}

template <class T> T* Node::GetComponentInParent() const {
    for (const Node* node = this; node; node = node->_parent) {
        if (T* match = node->GetComponent<T>()) {
            return match;
        }
    }
    return nullptr;
}

template <class T> std::vector<T*> Node::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
}

template <class T> void Node::CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !_activeInHierarchy) {
        return;
    }
    GetComponents(out);
    for (const auto& child : _children) {
        child->CollectInChildren(out, includeInactive);
    }
}

} // namespace Zarvek::Platform
