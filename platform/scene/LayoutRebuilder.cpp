/*
 * Turns the values that components offer into sizes and rectangles for a subtree of nodes. The
 * size queries go through Resolve, which merges the active sources of one node, while Rebuild
 * drives CalculateInput and SetLayout over the tree, one axis after the other. FindLayoutRoot
 * tells how far up a change reaches. The class keeps no state of its own: results live in the
 * components and nodes, and the scene holds the flag that marks a running pass.
 */
#include "platform/scene/LayoutRebuilder.h"

#include <climits>

#include "platform/scene/LayoutController.h"
#include "platform/scene/LayoutElement.h"
#include "platform/scene/LayoutGroup.h"
#include "platform/scene/LayoutSource.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

namespace Zarvek::Platform {

// The highest priority with a non-negative offer wins, and equal priorities take the larger offer,
// so component order does not matter. Offers of 40 and 60 at priority 0 and 50 at priority 1 give
// 50; if the priority 1 source offers -1 instead, the result is 60.
float LayoutRebuilder::Resolve(const Node& node, LayoutAxis axis, Value value) {
    float result = 0.0f;
    int bestPriority = INT_MIN;
    for (std::size_t i = 0; i < node.ComponentCount(); ++i) {
        const Component& component = node.ComponentAt(i);
        const LayoutSource* source = component._layoutSource;
        if (!source || !component.IsActiveAndEnabled()) {
            continue;
        }
        const int priority = source->LayoutPriority();
        if (priority < bestPriority) {
            continue;
        }
        const float offered = value == Value::Min         ? source->MinSize(axis)
                              : value == Value::Preferred ? source->PreferredSize(axis)
                                                          : source->FlexibleSize(axis);
        // Skipped before bestPriority is raised; otherwise a source that offers nothing would shut
        // out lower priorities that do.
        if (offered < 0.0f) {
            continue;
        }
        if (priority > bestPriority) {
            result = offered;
            bestPriority = priority;
        } else if (offered > result) {
            result = offered;
        }
    }
    return result;
}

float LayoutRebuilder::MinSize(const Node& node, LayoutAxis axis) {
    return Resolve(node, axis, Value::Min);
}

float LayoutRebuilder::PreferredSize(const Node& node, LayoutAxis axis) {
    // Preferred is never below min, whichever sources offered them.
    const float min = Resolve(node, axis, Value::Min);
    const float preferred = Resolve(node, axis, Value::Preferred);
    return preferred > min ? preferred : min;
}

float LayoutRebuilder::FlexibleSize(const Node& node, LayoutAxis axis) {
    return Resolve(node, axis, Value::Flexible);
}

bool LayoutRebuilder::IgnoresLayout(const Node& node) {
    for (std::size_t i = 0; i < node.ComponentCount(); ++i) {
        const Component& component = node.ComponentAt(i);
        if (!component._layoutSource || !component.IsActiveAndEnabled()) {
            continue;
        }
        const auto* element = dynamic_cast<const LayoutElement*>(&component);
        if (element && element->IgnoreLayout()) {
            return true;
        }
    }
    return false;
}

bool LayoutRebuilder::HasActiveLayoutGroup(const Node& node) {
    for (std::size_t i = 0; i < node.ComponentCount(); ++i) {
        const Component& component = node.ComponentAt(i);
        if (component._layoutController && component.IsActiveAndEnabled() &&
            dynamic_cast<const LayoutGroup*>(&component)) {
            return true;
        }
    }
    return false;
}

// Returns the node itself when its parent has no active group. For a label in a row group inside a
// column group under a plain panel, the climb ends at the column; if the row ignores layout, it
// ends at the row.
Node& LayoutRebuilder::FindLayoutRoot(Node& node) {
    Node* root = &node;
    while (Node* parent = root->Parent()) {
        if (IgnoresLayout(*root) || !HasActiveLayoutGroup(*parent)) {
            break;
        }
        root = parent;
    }
    return *root;
}

void LayoutRebuilder::MarkLayoutForRebuild(Node& node) {
    node.GetScene().MarkLayoutDirty(node);
}

void LayoutRebuilder::RebuildLayoutImmediate(Node& node) {
    if (node.IsDestroyed()) {
        return;
    }
    if (!node.IsActiveInHierarchy()) {
        MarkLayoutForRebuild(node);
        return;
    }
    Scene& scene = node.GetScene();
    // Restored rather than cleared, so a call made from inside a running pass leaves the outer
    // pass's flag set.
    const bool wasInPass = scene._inLayoutPass;
    scene._inLayoutPass = true;
    Rebuild(node);
    scene._inLayoutPass = wasInPass;
}

void LayoutRebuilder::Rebuild(Node& root) {
    // The sweeps test children for activity but not the node they start from, so the root is
    // tested here.
    if (!root.IsActiveInHierarchy()) {
        return;
    }
    CalculateInput(root, LayoutAxis::Horizontal);
    SetLayout(root, LayoutAxis::Horizontal);
    CalculateInput(root, LayoutAxis::Vertical);
    SetLayout(root, LayoutAxis::Vertical);
}

void LayoutRebuilder::CalculateInput(Node& node, LayoutAxis axis) {
    for (std::size_t i = 0; i < node.ChildCount(); ++i) {
        Node& child = node.Child(i);
        if (child.IsActiveInHierarchy()) {
            CalculateInput(child, axis);
        }
    }
    for (std::size_t i = 0; i < node.ComponentCount(); ++i) {
        Component& component = node.ComponentAt(i);
        if (component._layoutSource && component.IsActiveAndEnabled()) {
            component._layoutSource->CalculateLayoutInput(axis);
        }
    }
}

void LayoutRebuilder::SetLayout(Node& node, LayoutAxis axis) {
    // Controllers that size the node itself first, then those that place its children.
    for (int round = 0; round < 2; ++round) {
        // A linear group reads the node's size when it places children, so a controller that
        // changes that size must run first.
        const bool ownSize = round == 0;
        for (std::size_t i = 0; i < node.ComponentCount(); ++i) {
            Component& component = node.ComponentAt(i);
            LayoutController* controller = component._layoutController;
            if (controller && component.IsActiveAndEnabled() && controller->ControlsOwnSize() == ownSize) {
                controller->SetLayout(axis);
            }
        }
    }
    // Children go last because a nested group divides up the size its parent has just given it.
    for (std::size_t i = 0; i < node.ChildCount(); ++i) {
        Node& child = node.Child(i);
        if (child.IsActiveInHierarchy()) {
            SetLayout(child, axis);
        }
    }
}

} // namespace Zarvek::Platform
