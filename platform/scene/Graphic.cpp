/*
 * Stores the colour and calls OnColorChanged only when it differs.
 */
#include "platform/scene/Graphic.h"

namespace Zarvek::Platform {

void Graphic::SetColor(Color color) {
    if (_color != color) {
        _color = color;
        OnColorChanged();
    }
}

} // namespace Zarvek::Platform
