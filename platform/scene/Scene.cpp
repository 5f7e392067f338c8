/*
 * Turns window size, layout requests and component events into a settled UI tree. SetWindowSize
 * derives the canvas scale and resizes the root. MarkLayoutDirty fills a queue that RunLayout
 * drains, and NotifyResized then tells handlers whose node changed size, which may queue more
 * layout, so SettleLayout alternates the two. The Component hooks maintain the watcher list and
 * the active controls that these steps read. Destroyed objects are parked by Bury and stay
 * allocated until ReleaseDestroyed runs.
 */
#include "platform/scene/Scene.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Clip.h"
#include "platform/scene/Component.h"
#include "platform/scene/Graphic.h"
#include "platform/scene/GroupFader.h"
#include "platform/scene/IRectResizedHandler.h"
#include "platform/scene/LayoutController.h"
#include "platform/scene/LayoutRebuilder.h"
#include "platform/scene/LayoutSource.h"
#include "platform/scene/Selectable.h"
#include "platform/scene/Shadow.h"

namespace Zarvek::Platform {

// The stored window size starts at 0 x 0, so the call below passes the unchanged-size check and
// gives the root its first rectangle at scale 1.
Scene::Scene() : _root(new Node(*this, "Canvas", nullptr)) {
    _root->_anchorMin = _root->_anchorMax = Vector2{0.0f, 0.0f};
    _root->_pivot = Vector2{0.5f, 0.5f};
    SetWindowSize(static_cast<int>(ReferenceWidth), static_cast<int>(ReferenceHeight));
}

// Members die in reverse order of declaration, which would take the watcher and control lists away
// before _root; freeing the tree by hand keeps them alive for the components' removal.
Scene::~Scene() {
    // Free everything while the scene is still whole: components reach back into it.
    _deadComponents.clear();
    _deadNodes.clear();
    _root.reset();
}

// Blends the two ratios in log space, so with a match of 0.5 the result is their geometric mean. A
// 2880 x 1280 window has ratios 4 and 1 and gets scale 2, hence a canvas of 1440 x 640 units. Both
// sizes must be positive for the logarithms to be finite.
float Scene::ScaleFactorFor(int widthPx, int heightPx) {
    const float logW = std::log(static_cast<float>(widthPx) / ReferenceWidth);
    const float logH = std::log(static_cast<float>(heightPx) / ReferenceHeight);
    return std::exp(logW + (logH - logW) * MatchWidthOrHeight);
}

void Scene::SetWindowSize(int widthPx, int heightPx) {
    if (widthPx <= 0 || heightPx <= 0) {
        return;
    }
    if (widthPx == _windowWidth && heightPx == _windowHeight) {
        return;
    }
    _windowWidth = widthPx;
    _windowHeight = heightPx;
    _scale = ScaleFactorFor(widthPx, heightPx);
    const Vector2 size{static_cast<float>(widthPx) / _scale, static_cast<float>(heightPx) / _scale};
    // The root hangs at the origin with its lower-left corner there.
    _root->SetSizeDelta(size);
    _root->SetAnchoredPosition(Vector2::Scale(size, _root->_pivot));
}

// Setting the same backend again still raises the generation and queues the whole tree.
void Scene::SetTextBackend(TextBackend* backend) {
    _text = backend;
    ++_textGeneration;
    MarkLayoutDirty(*_root);
}

// The _layoutQueued flag keeps a node in the queue at most once; RunLayout clears it when it takes
// the node out.
void Scene::MarkLayoutDirty(Node& node) {
    // The pass itself moves rectangles; those moves are its output, not new work.
    if (_inLayoutPass || node._layoutQueued || node.IsDestroyed()) {
        return;
    }
    node._layoutQueued = true;
    _dirtyNodes.emplace_back(&node);
}

void Scene::RunLayout() {
    if (_dirtyNodes.empty()) {
        return;
    }
    // Pass 1: find the root of each change; a root inside another root's subtree is
    // covered by that one.
    std::swap(_dirtyNodes, _dirtyInPass);
    _layoutRoots.clear();
    for (auto& handle : _dirtyInPass) {
        Node* node = handle.Get();
        // The queue holds weak handles, so a node destroyed since it was queued comes back as null
        // here.
        if (!node) {
            continue;
        }
        node->_layoutQueued = false;
        // The flag is already cleared, so an inactive node's request is dropped, not postponed,
        // and the node can be queued again later.
        if (!node->IsActiveInHierarchy()) {
            continue;
        }
        _layoutRoots.push_back(&LayoutRebuilder::FindLayoutRoot(*node));
    }
    _dirtyInPass.clear();
    // Sorting by address only brings duplicates together for unique; it says nothing about depth
    // in the tree.
    std::sort(_layoutRoots.begin(), _layoutRoots.end());
    _layoutRoots.erase(std::unique(_layoutRoots.begin(), _layoutRoots.end()), _layoutRoots.end());
    // Every root must be marked before the first rebuild, because in address order a nested root
    // can come ahead of the one that covers it.
    for (Node* root : _layoutRoots) {
        root->_layoutRootMark = true;
    }
    // Pass 2: lay out each outermost root once.
    _inLayoutPass = true;
    for (Node* root : _layoutRoots) {
        bool covered = false;
        for (const Node* up = root->Parent(); up && !covered; up = up->Parent()) {
            covered = up->_layoutRootMark;
        }
        if (!covered) {
            LayoutRebuilder::Rebuild(*root);
        }
    }
    for (Node* root : _layoutRoots) {
        root->_layoutRootMark = false;
    }
    _inLayoutPass = false;
    _layoutRoots.clear();
}

bool Scene::NotifyResized() {
    bool any = false;
    // Handlers may add or remove watchers while they run: walk by index, re-reading the size.
    for (std::size_t i = 0; i < _watchers.size(); ++i) {
        ResizeWatcher& watcher = _watchers[i];
        Component* component = watcher.component;
        if (!component || !component->IsActiveAndEnabled()) {
            continue;
        }
        const Vector2 size = component->GetNode().Size();
        if (!watcher.notifyPending && size == watcher.lastSize) {
            continue;
        }
        // Both fields are updated before the handler runs, so a size change made by the handler
        // itself is noticed on the next call.
        watcher.notifyPending = false;
        watcher.lastSize = size;
        // A handler that adds a watcher can reallocate the vector, so the watcher reference must
        // not be used after this call.
        IRectResizedHandler* handler = watcher.handler;
        handler->OnRectResized();
        any = true;
    }
    // Removed entries are only nulled until here, which keeps the indices of the loop above
    // stable.
    if (_watchersRemoved) {
        std::erase_if(_watchers, [](const ResizeWatcher& w) { return w.component == nullptr; });
        _watchersRemoved = false;
    }
    return any;
}

// A round counts as quiet only when no handler ran and nothing was queued, since a handler may
// have changed sizes without queueing layout.
void Scene::SettleLayout() {
    for (int pass = 0; pass < MaxSettlePasses; ++pass) {
        RunLayout();
        if (!NotifyResized() && !HasPendingLayout()) {
            return;
        }
    }
}

void Scene::ReleaseDestroyed() {
    // Freeing may run destructors that bury more; loop until nothing is left.
    while (!_deadNodes.empty() || !_deadComponents.empty()) {
        // The lists are moved into locals so that a destructor calling Bury appends to the
        // members, not to a vector that is being cleared. The outer loop then picks up those
        // additions.
        auto nodes = std::move(_deadNodes);
        auto components = std::move(_deadComponents);
        _deadNodes.clear();
        _deadComponents.clear();
        components.clear();
        nodes.clear();
    }
}

void Scene::Bury(std::unique_ptr<Node> node) {
    _deadNodes.push_back(std::move(node));
}

void Scene::Bury(std::unique_ptr<Component> component) {
    _deadComponents.push_back(std::move(component));
}

// Caches each role as a pointer, null when the component lacks it, so tree walks such as
// Selectable::IsInteractable need no cast. The component must be fully constructed, or the casts
// would not see its final type.
void Scene::ComponentAdded(Component& component) {
    component._layoutSource = dynamic_cast<LayoutSource*>(&component);
    component._layoutController = dynamic_cast<LayoutController*>(&component);
    component._graphic = dynamic_cast<Graphic*>(&component);
    component._effect = dynamic_cast<Shadow*>(&component);
    component._fader = dynamic_cast<GroupFader*>(&component);
    component._clip = dynamic_cast<Clip*>(&component);
    if (auto* handler = dynamic_cast<IRectResizedHandler*>(&component)) {
        // Starts with the current size and nothing pending, so being added does not by itself
        // trigger a notification.
        _watchers.push_back({&component, handler, component.GetNode().Size(), false});
    }
}

// Has to run while the component is still whole: once its derived destructors have finished, the
// cast to Selectable fails and a dangling pointer would stay in the list.
void Scene::ComponentRemoved(Component& component) {
    for (auto& watcher : _watchers) {
        if (watcher.component == &component) {
            watcher.component = nullptr;
            _watchersRemoved = true;
        }
    }
    if (auto* selectable = dynamic_cast<Selectable*>(&component)) {
        std::erase(_selectables, selectable);
    }
}

void Scene::ComponentActiveChanged(Component& component, bool active) {
    if (active) {
        for (auto& watcher : _watchers) {
            if (watcher.component == &component) {
                // Makes the next NotifyResized call the handler even if the size is the same as
                // before.
                watcher.notifyPending = true;
            }
        }
    }
    if (auto* selectable = dynamic_cast<Selectable*>(&component)) {
        // Erasing first keeps one entry per control and moves a reactivated one to the end.
        std::erase(_selectables, selectable);
        if (active) {
            _selectables.push_back(selectable);
        }
    }
}

} // namespace Zarvek::Platform
