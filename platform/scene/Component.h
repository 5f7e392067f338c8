#pragma once

#include "platform/scene/SceneObject.h"

namespace Zarvek::Platform {

class Clip;
class Graphic;
class GroupFader;
class LayoutController;
class LayoutSource;
class Shadow;
class Node;
class Scene;

// A piece of behaviour or content attached to a node: an image, a label, a layout group,
// a button, or one of the game's own (press feedback, theme tags, resize relays). A
// component is created by Node::AddComponent<T>(args...), which passes the owning node as
// the first constructor argument, and lives as long as the node unless removed.
//
// "Active and enabled" means the component's own enabled switch is on and its node is
// active in the hierarchy. OnEnable/OnDisable run on every change of that state (also
// when added to an active node, and before destruction), so a component can start or
// stop what it does there.
class Component : public SceneObject {
public:
    virtual ~Component() = default;

    Node& GetNode() const { return *_node; }
    Scene& GetScene() const;

    bool IsEnabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const { return _activeAndEnabled; }

    // Removes the component from its node at once: it stops drawing, laying out and
    // receiving events, and its handles report gone. Memory goes at the frame's safe point.
    void Destroy();

protected:
    explicit Component(Node& node) : _node(&node) {}

    virtual void OnEnable() {}
    virtual void OnDisable() {}

    // Tells the scene that something this component offers to layout has changed.
    void MarkLayoutDirty();

private:
    friend class Node;
    friend class Scene;
    friend class LayoutRebuilder;
    friend class DrawWalker;
    friend class EventSystem;
    friend class Selectable;

    static void MarkNodeLayoutDirty(Node& node);
    // Brings the notified state in line with the enabled switch and the node's activity,
    // running OnEnable/OnDisable when it changes.
    void RefreshActiveState();

    Node* _node;
    bool _enabled = true;
    bool _activeAndEnabled = false;
    bool _destroying = false;
    // What the layout pass needs from this component, found once when it is added.
    LayoutSource* _layoutSource = nullptr;
    LayoutController* _layoutController = nullptr;
    // What drawing and hit testing need, found the same way.
    Graphic* _graphic = nullptr;
    Shadow* _effect = nullptr;
    GroupFader* _fader = nullptr;
    Clip* _clip = nullptr;
};

} // namespace Zarvek::Platform
