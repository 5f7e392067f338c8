/*
 * Writes all five fields of a placement to a node, so nothing of an earlier placement remains.
 */
#include "client/ui/RectPlacement.h"

#include "platform/scene/Node.h"

namespace Zarvek::Client::UI {

void RectPlacement::ApplyTo(Platform::Node& node) const {
    node.SetAnchors(anchorMin, anchorMax);
    node.SetPivot(pivot);
    node.SetSizeDelta(size);
    node.SetAnchoredPosition(position);
}

} // namespace Zarvek::Client::UI
