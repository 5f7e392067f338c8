#pragma once

#include "platform/scene/LayoutAxis.h"

namespace Zarvek::Platform {

class Node;

// The layout pass and the rules that resolve a node's layout values. A pass over a
// subtree runs in four sweeps:
//   Pass 1: horizontal values, children before parents (text widths, group totals).
//   Pass 2: horizontal rectangles, parents before children (fitters, then groups).
//   Pass 3: vertical values, children before parents (wrapped text heights need widths).
//   Pass 4: vertical rectangles, parents before children.
// The scene runs a pass once per frame over each subtree that changed; RebuildLayoutImmediate
// runs one at once ("request a layout rebuild").
class LayoutRebuilder {
public:
    // A node's values on an axis: a layout element's set value wins; otherwise the
    // largest value its other active sources offer; none gives 0 (flexible too).
    static float MinSize(const Node& node, LayoutAxis axis);
    static float PreferredSize(const Node& node, LayoutAxis axis);
    static float FlexibleSize(const Node& node, LayoutAxis axis);
    // True when an active layout element takes the node out of its parent's group.
    static bool IgnoresLayout(const Node& node);
    static bool HasActiveLayoutGroup(const Node& node);

    // Lays the node's subtree out now, if it is active; otherwise queues it.
    static void RebuildLayoutImmediate(Node& node);
    // Queues the node for the frame's layout step.
    static void MarkLayoutForRebuild(Node& node);

    // The topmost node whose layout depends on `node`: walks up while the parent has a
    // layout group that lays the node out.
    static Node& FindLayoutRoot(Node& node);
    // One full pass over the subtree under `root` (the caller silences dirty marking).
    static void Rebuild(Node& root);

private:
    enum class Value { Min, Preferred, Flexible };

    static float Resolve(const Node& node, LayoutAxis axis, Value value);
    static void CalculateInput(Node& node, LayoutAxis axis);
    static void SetLayout(Node& node, LayoutAxis axis);
};

} // namespace Zarvek::Platform
