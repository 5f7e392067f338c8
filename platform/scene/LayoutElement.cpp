#include "platform/scene/LayoutElement.h"

#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

namespace Zarvek::Platform {

void LayoutElement::Set(float& field, float value) {
    if (field != value) {
        field = value;
        MarkLayoutDirty();
    }
}

void LayoutElement::SetIgnoreLayout(bool ignore) {
    if (_ignoreLayout != ignore) {
        _ignoreLayout = ignore;
        MarkLayoutDirty();
        // The parent's group loses or gains a child even though this node did not change.
        if (Node* parent = GetNode().Parent()) {
            GetScene().MarkLayoutDirty(*parent);
        }
    }
}

} // namespace Zarvek::Platform
