/*
 * Hands the labels' measuring and layout requests straight to the text engine, which is held by
 * reference and so must outlive this object; layout results go into the caller's object.
 */
#include "platform/app/TextEngineBackend.h"

#include "platform/text/TextEngine.h"

namespace Zarvek::Platform {

Vector2 TextEngineBackend::PreferredSize(const TextSettings& settings, std::string_view text,
                                         float wrapWidth) {
    return _engine.PreferredSize(settings, text, wrapWidth);
}

void TextEngineBackend::Layout(const TextSettings& settings, std::string_view text, Vector2 rectSize,
                               float pixelsPerUnit, TextLayout& out) {
    _engine.Layout(settings, text, rectSize, pixelsPerUnit, out);
}

} // namespace Zarvek::Platform
