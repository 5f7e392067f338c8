#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/Vector2.h"
#include "platform/scene/Handle.h"
#include "platform/scene/Node.h"

namespace Zarvek::Platform {

class Component;
class EventSystem;
class IRectResizedHandler;
class Selectable;
class TextBackend;

// The UI tree under one canvas and its per-frame bookkeeping: the canvas scaler that maps
// the window to canvas units, the queue of layout work, the resize-notification watchers,
// the registry of active controls, and the nodes and components destroyed this frame that
// wait for the safe point to be freed. The application owns one; every node knows it.
class Scene {
public:
    // The canvas scaler: reference resolution and width/height match.
    static constexpr float ReferenceWidth = 720.0f;
    static constexpr float ReferenceHeight = 1280.0f;
    static constexpr float MatchWidthOrHeight = 0.5f;
    // Layout and resize notifications may feed each other; a frame stops after this many
    // rounds and leaves what is left for the next frame.
    static constexpr int MaxSettlePasses = 4;

    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The canvas root: (W / s) x (H / s) canvas units, lower-left corner at the origin.
    Node& Root() { return *_root; }
    const Node& Root() const { return *_root; }

    // Section: canvas scaler.
    // A window of zero or negative size (minimised) keeps the previous canvas.
    void SetWindowSize(int widthPx, int heightPx);
    int WindowWidth() const { return _windowWidth; }
    int WindowHeight() const { return _windowHeight; }
    // Window pixels per canvas unit.
    float ScaleFactor() const { return _scale; }
    static float ScaleFactorFor(int widthPx, int heightPx);

    // Section: text.
    void SetTextBackend(TextBackend* backend);
    TextBackend* Text() const { return _text; }
    // Moves whenever the backend changes, so labels know their cached text is stale.
    std::uint64_t TextGeneration() const { return _textGeneration; }

    // Section: layout.
    // Queues layout work for the node (the frame's layout step finds the right root).
    void MarkLayoutDirty(Node& node);
    bool HasPendingLayout() const { return !_dirtyNodes.empty(); }
    // One layout pass over everything queued.
    void RunLayout();
    // Calls every resize handler whose node changed size or that became active; true when
    // any ran.
    bool NotifyResized();
    // Layout, then resize notifications, repeated until quiet or MaxSettlePasses.
    void SettleLayout();

    // Section: safe point.
    void ReleaseDestroyed();
    std::size_t PendingReleaseCount() const { return _deadNodes.size() + _deadComponents.size(); }

    // The scene's event system, once one was made for it.
    EventSystem* Events() const { return _events; }

    // Active and enabled controls, in the order they became active.
    const std::vector<Selectable*>& ActiveSelectables() const { return _selectables; }

private:
    friend class Node;
    friend class Component;
    friend class LayoutRebuilder;
    friend class EventSystem;

    struct ResizeWatcher {
        Component* component = nullptr;
        IRectResizedHandler* handler = nullptr;
        Vector2 lastSize;
        bool notifyPending = false;
    };

    void Bury(std::unique_ptr<Node> node);
    void Bury(std::unique_ptr<Component> component);
    void ComponentAdded(Component& component);
    void ComponentRemoved(Component& component);
    void ComponentActiveChanged(Component& component, bool active);

    std::unique_ptr<Node> _root;
    int _windowWidth = 0;
    int _windowHeight = 0;
    float _scale = 1.0f;
    TextBackend* _text = nullptr;
    std::uint64_t _textGeneration = 0;

    std::vector<Handle<Node>> _dirtyNodes;
    std::vector<Handle<Node>> _dirtyInPass;
    std::vector<Node*> _layoutRoots;
    bool _inLayoutPass = false;
    std::vector<ResizeWatcher> _watchers;
    bool _watchersRemoved = false;
    std::vector<Selectable*> _selectables;
    EventSystem* _events = nullptr;

    std::vector<std::unique_ptr<Node>> _deadNodes;
    std::vector<std::unique_ptr<Component>> _deadComponents;
};

} // namespace Zarvek::Platform
