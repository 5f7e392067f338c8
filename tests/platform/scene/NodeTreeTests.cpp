/*
 * Exercises the scene's node tree through its public calls: ordering, lookup, activation,
 * reparenting, components and destruction. Each test builds its own Scene, grows nodes from its
 * root and checks the result through queries, handles or a log that Probe components write.
 * Destruction runs in two steps: Destroy detaches a subtree and turns its handles to gone at once,
 * while the storage waits for ReleaseDestroyed. References to nodes and components are therefore
 * not used after Destroy; handles are asked instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

namespace Zarvek::Platform {
namespace {

// Records its enable/disable transitions so tests can see when they happen.
class Probe : public Component {
public:
    // Keeps just the pointer; the vector belongs to the test, which reads it after each step.
    Probe(Node& node, std::vector<std::string>* log) : Component(node), _log(log) {}

protected:
    // An entry is the node's name plus a sign, so a probe on "Button" logs "Button+" when enabled
    // and "Button-" when disabled.
    void OnEnable() override { _log->push_back(GetNode().Name() + "+"); }
    void OnDisable() override { _log->push_back(GetNode().Name() + "-"); }

private:
    std::vector<std::string>* _log;
};

// A second component type with no behaviour, for lookups by type.
class Other : public Component {
public:
    explicit Other(Node& node) : Component(node) {}
};

// Walks the children by index, so the result is in sibling order and one comparison checks both
// the members and their order.
std::vector<std::string> ChildNames(const Node& node) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < node.ChildCount(); ++i) {
        names.push_back(node.Child(i).Name());
    }
    return names;
}

TEST(NodeTree, ChildrenKeepCreationOrderAndSiblingMovesReorder) {
    Scene scene;
    Node& root = scene.Root();
    root.CreateChild("A");
    Node& b = root.CreateChild("B");
    root.CreateChild("C");
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"A", "B", "C"}));

    // B leaves index 1 for index 2 and C closes the gap, so the other siblings keep their relative
    // order.
    b.SetAsLastSibling();
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"A", "C", "B"}));
    b.SetAsFirstSibling();
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"B", "A", "C"}));
    // An index past the end is clamped: with three children, 99 becomes 2.
    b.SetSiblingIndex(99);
    EXPECT_EQ(b.SiblingIndex(), 2u);
}

TEST(NodeTree, FindsByNameByPathAndRecursively) {
    Scene scene;
    Node& game = scene.Root().CreateChild("Game");
    Node& top = game.CreateChild("Top");
    Node& chip = top.CreateChild("ChipX");
    Node& label = chip.CreateChild("Score");

    EXPECT_EQ(scene.Root().FindChild("Game"), &game);
    // FindChild looks at direct children only. "Top" is a grandchild of the root, so it takes a
    // path or FindDeep to reach it.
    EXPECT_EQ(scene.Root().FindChild("Top"), nullptr);
    EXPECT_EQ(scene.Root().Find("Game/Top/ChipX/Score"), &label);
    EXPECT_EQ(game.Find("Top/ChipX"), &chip);
    EXPECT_EQ(game.Find("Top/Missing"), nullptr);
    EXPECT_EQ(game.Find(""), nullptr);
    EXPECT_EQ(scene.Root().FindDeep("Score"), &label);
    // Path starts with the root's own name, "Canvas", whereas the paths given to Find are relative
    // to the node searched and leave that node out.
    EXPECT_EQ(label.Path(), "Canvas/Game/Top/ChipX/Score");
}

TEST(NodeTree, ActiveInHierarchyFollowsAncestorsAndNotifiesComponents) {
    Scene scene;
    std::vector<std::string> log;
    Node& panel = scene.Root().CreateChild("Panel");
    Node& button = panel.CreateChild("Button");
    // The node is already active in the hierarchy, so adding the component enables it at once,
    // before any frame or update.
    button.AddComponent<Probe>(&log);
    EXPECT_EQ(log, (std::vector<std::string>{"Button+"}));

    // Turning the panel off leaves the button's own flag on but makes it inactive in the
    // hierarchy, which logs "Button-".
    panel.SetActive(false);
    EXPECT_TRUE(button.IsActiveSelf());
    EXPECT_FALSE(button.IsActiveInHierarchy());
    // Neither this call nor the next changes the button's state in the hierarchy: first the panel
    // holds it off, then its own flag does. Neither may log anything, which is why the log ends
    // with three entries and not more.
    button.SetActive(false);
    panel.SetActive(true);
    EXPECT_FALSE(button.IsActiveInHierarchy());
    button.SetActive(true);
    EXPECT_TRUE(button.IsActiveInHierarchy());
    EXPECT_EQ(log, (std::vector<std::string>{"Button+", "Button-", "Button+"}));
}

TEST(NodeTree, ReparentingKeepsLocalValuesAndActivity) {
    Scene scene;
    Node& a = scene.Root().CreateChild("A");
    Node& b = scene.Root().CreateChild("B");
    // B is off while A stays on, so the move below takes the child from an active branch to an
    // inactive one.
    b.SetActive(false);
    Node& child = a.CreateChild("Child");
    child.SetAnchoredPosition({12.0f, -3.0f});
    child.SetSizeDelta({40.0f, 20.0f});

    // The anchored position and size delta are carried over as they are, not recomputed to hold
    // the child's place on the canvas. Activity in the hierarchy follows the new parent at once.
    child.SetParent(b);
    EXPECT_EQ(child.Parent(), &b);
    EXPECT_EQ(a.ChildCount(), 0u);
    EXPECT_EQ(child.AnchoredPosition(), (Vector2{12.0f, -3.0f}));
    EXPECT_EQ(child.SizeDelta(), (Vector2{40.0f, 20.0f}));
    EXPECT_FALSE(child.IsActiveInHierarchy());
}

TEST(NodeTree, ReparentingRefusesCycles) {
    Scene scene;
    Node& a = scene.Root().CreateChild("A");
    Node& b = a.CreateChild("B");
    // B is a child of A, so this move would cut both off from the root in a loop. A node as its
    // own parent is the shortest such loop.
    EXPECT_THROW(a.SetParent(b), std::invalid_argument);
    EXPECT_THROW(a.SetParent(a), std::invalid_argument);
    // A node cannot move to another scene either. Destroying the root is refused with a different
    // exception type, logic_error, because there the call itself is wrong, not an argument.
    Scene other;
    EXPECT_THROW(a.SetParent(other.Root()), std::invalid_argument);
    EXPECT_THROW(scene.Root().Destroy(), std::logic_error);
}

TEST(NodeTree, ComponentsAreFoundByType) {
    Scene scene;
    std::vector<std::string> log;
    Node& node = scene.Root().CreateChild("N");
    // The arguments of AddComponent follow the node in the constructor call, so this builds
    // Probe(node, &log).
    Probe& probe = node.AddComponent<Probe>(&log);
    EXPECT_EQ(node.GetComponent<Probe>(), &probe);
    EXPECT_EQ(node.GetComponent<Other>(), nullptr);
    Other& other = node.AddComponent<Other>();
    EXPECT_EQ(node.GetComponent<Other>(), &other);
    // A lookup by base type matches derived components. Both components qualify here, and the one
    // added first is returned.
    EXPECT_EQ(node.GetComponent<Component>(), &probe);

    Node& child = node.CreateChild("Child");
    // The child has no Other of its own yet, so the search has to climb to its parent.
    EXPECT_EQ(child.GetComponentInParent<Other>(), &other);
    child.AddComponent<Other>();
    child.SetActive(false);
    // The node's own component counts too. With false the inactive child is skipped, leaving 1;
    // with true both are found.
    EXPECT_EQ(node.GetComponentsInChildren<Other>(false).size(), 1u);
    EXPECT_EQ(node.GetComponentsInChildren<Other>(true).size(), 2u);
}

// Destroying detaches at once and every handle reports gone before the memory goes.
TEST(NodeTree, DestroyDetachesAtOnceAndHandlesReportGone) {
    Scene scene;
    std::vector<std::string> log;
    Node& panel = scene.Root().CreateChild("Panel");
    Node& child = panel.CreateChild("Child");
    Probe& probe = child.AddComponent<Probe>(&log);
    Handle<Node> panelHandle = panel.GetHandle();
    Handle<Node> childHandle = child.GetHandle();
    // A handle can be made straight from a component reference, and a handle to a derived type
    // converts to one to its base. Both must follow the same object's life.
    Handle<Probe> probeHandle = probe;
    Handle<Component> asBase = probeHandle;

    // Only the panel is destroyed by name; the child and its probe go with it.
    panel.Destroy();
    EXPECT_TRUE(panelHandle.IsGone());
    EXPECT_TRUE(childHandle.IsGone());
    EXPECT_TRUE(probeHandle.IsGone());
    EXPECT_TRUE(asBase.IsGone());
    EXPECT_EQ(probeHandle.Get(), nullptr);
    EXPECT_EQ(scene.Root().ChildCount(), 0u);
    EXPECT_EQ(scene.Root().FindDeep("Child"), nullptr);
    // The disable notification comes during Destroy, once, and not later when the storage is
    // released.
    EXPECT_EQ(log, (std::vector<std::string>{"Child+", "Child-"}));
    EXPECT_GT(scene.PendingReleaseCount(), 0u);

    scene.ReleaseDestroyed();
    EXPECT_EQ(scene.PendingReleaseCount(), 0u);
    // The handle is asked after the release, so its answer must not depend on reading the
    // destroyed node.
    EXPECT_TRUE(childHandle.IsGone());
}

TEST(NodeTree, RemovingAComponentLeavesTheNode) {
    Scene scene;
    Node& node = scene.Root().CreateChild("N");
    Other& other = node.AddComponent<Other>();
    Handle<Other> handle = other;
    // Only the handle is used from here on, since the reference may no longer point at a live
    // component.
    node.RemoveComponent(other);
    EXPECT_TRUE(handle.IsGone());
    EXPECT_EQ(node.GetComponent<Other>(), nullptr);
    EXPECT_EQ(node.ComponentCount(), 0u);
}

// A component that destroys its own node from OnDisable must not crash the destroy.
class SelfDestroyer : public Component {
public:
    explicit SelfDestroyer(Node& node) : Component(node) {}

protected:
    // Re-enters the node while it is still being disabled. If Destroy notified this component
    // again, the two calls would recurse without end.
    void OnDisable() override { GetNode().Destroy(); }
};

TEST(NodeTree, DestroyFromInsideOnDisableIsSafe) {
    Scene scene;
    Node& node = scene.Root().CreateChild("N");
    node.AddComponent<SelfDestroyer>();
    Handle<Node> handle = node.GetHandle();
    // SetActive calls OnDisable, which calls Destroy, so the handle is gone by the time this
    // returns. The storage must last until then, because the outer call is still running on the
    // node; it is released on the last line.
    node.SetActive(false);
    EXPECT_TRUE(handle.IsGone());
    scene.ReleaseDestroyed();
}

TEST(NodeTree, EmptyHandleIsGone) {
    // A handle that never had a target reads the same as one whose target was destroyed, so IsGone
    // alone cannot tell the two apart.
    Handle<Node> empty;
    EXPECT_TRUE(empty.IsGone());
    EXPECT_FALSE(static_cast<bool>(empty));
}

} // namespace
} // namespace Zarvek::Platform
