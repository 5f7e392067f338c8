/*
 * Keeps a component's notified state in step with its enabled switch, its node's activity and its
 * destruction, and queues layout when these change. SetEnabled and Destroy both go through
 * RefreshActiveState, which calls the hooks only on a real change.
 */
#include "platform/scene/Component.h"

#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

namespace Zarvek::Platform {

Scene& Component::GetScene() const {
    return _node->GetScene();
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled || IsDestroyed()) {
        return;
    }
    _enabled = enabled;
    MarkLayoutDirty();
    RefreshActiveState();
}

void Component::MarkLayoutDirty() {
    if (!IsDestroyed()) {
        MarkNodeLayoutDirty(*_node);
    }
}

// What a component offers may change how the parent's group sees the node (its values,
// or whether it ignores layout), so the parent is queued as well.
void Component::MarkNodeLayoutDirty(Node& node) {
    if (node.IsDestroyed()) {
        return;
    }
    Scene& scene = node.GetScene();
    scene.MarkLayoutDirty(node);
    if (Node* parent = node.Parent()) {
        scene.MarkLayoutDirty(*parent);
    }
}

void Component::RefreshActiveState() {
    const bool now = _enabled && !_destroying && !IsDestroyed() && _node->IsActiveInHierarchy();
    if (now == _activeAndEnabled) {
        return;
    }
    // Stored before the hooks run, so a hook that leads back here compares against the new state.
    _activeAndEnabled = now;
    Scene& scene = _node->GetScene();
    // The scene is told before OnEnable and after OnDisable, so both hooks run while it counts the
    // component as active.
    if (now) {
        scene.ComponentActiveChanged(*this, true);
        OnEnable();
    } else {
        OnDisable();
        scene.ComponentActiveChanged(*this, false);
    }
}

void Component::Destroy() {
    if (IsDestroyed() || _destroying) {
        return;
    }
    // Forces the refresh below to see an inactive component, and turns a second Destroy from
    // inside OnDisable into a no-op.
    _destroying = true;
    RefreshActiveState();
    Node& node = *_node;
    Scene& scene = node.GetScene();
    scene.ComponentRemoved(*this);
    MarkDestroyed();
    MarkNodeLayoutDirty(node);
    if (auto owned = node.DetachComponent(*this)) {
        scene.Bury(std::move(owned));
    }
}

} // namespace Zarvek::Platform
