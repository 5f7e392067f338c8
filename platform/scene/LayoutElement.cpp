/*
 * Stores layout values set by hand and marks layout dirty only when one differs, so repeated equal
 * writes request nothing.
 */
#include "platform/scene/LayoutElement.h"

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
    }
}

} // namespace Zarvek::Platform
