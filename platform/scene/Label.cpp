/*
 * Measures text for layout and turns it into glyph quads, leaving the text work itself to the
 * scene's text backend. Measured sizes and laid-out glyphs are cached separately, and each cache
 * remembers the scene's text generation so that it is redone when that number changes. For layout,
 * CalculateLayoutInput must run on an axis before PreferredSize gives a current answer for it.
 */
#include "platform/scene/Label.h"

#include <utility>

#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TextBackend.h"

namespace Zarvek::Platform {

namespace {
// Stores value in field when it differs; says whether it did, so a setter can react once.
template <class T> bool Assign(T& field, T value) {
    if (field == value) {
        return false;
    }
    field = std::move(value);
    return true;
}
} // namespace

void Label::TextChanged() {
    _widthValid = false;
    _heightValid = false;
    _glyphsValid = false;
    MarkLayoutDirty();
}

void Label::SetText(std::string text) {
    if (Assign(_text, std::move(text))) {
        TextChanged();
    }
}

void Label::SetFont(std::shared_ptr<Font> font) {
    if (Assign(_settings.font, std::move(font))) {
        TextChanged();
    }
}

void Label::SetFontSize(float size) {
    if (Assign(_settings.size, size)) {
        TextChanged();
    }
}

void Label::SetBold(bool bold) {
    if (Assign(_settings.bold, bold)) {
        TextChanged();
    }
}

void Label::SetAlignment(Alignment alignment) {
    if (Assign(_settings.alignment, alignment)) {
        // Alignment moves glyphs but is not treated as changing the text's size, so the
        // measurements stay and no new layout is requested.
        _glyphsValid = false;
    }
}

void Label::SetWrap(bool wrap) {
    if (Assign(_settings.wrap, wrap)) {
        TextChanged();
    }
}

void Label::SetRichText(bool richText) {
    if (Assign(_settings.richText, richText)) {
        TextChanged();
    }
}

void Label::SetLineSpacing(float spacing) {
    if (Assign(_settings.lineSpacing, spacing)) {
        TextChanged();
    }
}

void Label::SetOverflow(VerticalOverflow overflow) {
    // No cache is dropped: Populate applies this setting to each glyph after the cached layout, so
    // a change shows the next time it runs.
    _overflow = overflow;
}

TextSettings Label::Settings() const {
    TextSettings settings = _settings;
    settings.color = GetColor();
    return settings;
}

bool Label::CacheIsCurrent(std::uint64_t generation) const {
    return _measureGeneration == generation;
}

float Label::PreferredWidth() {
    TextBackend* text = GetScene().Text();
    if (!text) {
        return 0.0f;
    }
    const std::uint64_t generation = GetScene().TextGeneration();
    if (!CacheIsCurrent(generation)) {
        _measureGeneration = generation;
        // Both flags fall together because width and height share one generation number. Clearing
        // just the one asked for would let the other pass as current with an old value.
        _widthValid = _heightValid = false;
    }
    if (!_widthValid) {
        _preferredWidth = text->PreferredSize(Settings(), _text, -1.0f).x;
        _widthValid = true;
    }
    return _preferredWidth;
}

float Label::PreferredHeight() {
    TextBackend* text = GetScene().Text();
    if (!text) {
        return 0.0f;
    }
    const std::uint64_t generation = GetScene().TextGeneration();
    if (!CacheIsCurrent(generation)) {
        _measureGeneration = generation;
        _widthValid = _heightValid = false;
    }
    // A wrapping label is measured at the node's present width, so that width has to be set before
    // the vertical pass. Going from 200 to 150 units measures again; without wrapping the value
    // stays at -1 and the cached height survives a resize.
    const float width = _settings.wrap ? GetNode().Size().x : -1.0f;
    if (!_heightValid || width != _heightForWidth) {
        _preferredHeight = text->PreferredSize(Settings(), _text, width).y;
        _heightForWidth = width;
        _heightValid = true;
    }
    return _preferredHeight;
}

void Label::CalculateLayoutInput(LayoutAxis axis) {
    // PreferredSize is const and cannot fill the caches, so the result is stored here for it to
    // return. Until the first call it returns 0.
    _offered[AxisIndex(axis)] = axis == LayoutAxis::Horizontal ? PreferredWidth() : PreferredHeight();
}

float Label::PreferredSize(LayoutAxis axis) const {
    return _offered[AxisIndex(axis)];
}

void Label::Populate(const Rect& rect, float pixelsPerUnit, std::vector<LocalQuad>& out) {
    TextBackend* text = GetScene().Text();
    if (!text || _text.empty()) {
        return;
    }
    const std::uint64_t generation = GetScene().TextGeneration();
    const Vector2 size = rect.Size();
    // Only the rectangle's size is compared, not its position: cached quads are relative to its
    // corner, which is added below, so a label that just moves keeps its layout.
    if (!_glyphsValid || _glyphsGeneration != generation || _glyphsRectSize != size ||
        _glyphsPixelsPerUnit != pixelsPerUnit) {
        text->Layout(Settings(), _text, size, pixelsPerUnit, _glyphs);
        _glyphsValid = true;
        _glyphsGeneration = generation;
        _glyphsRectSize = size;
        _glyphsPixelsPerUnit = pixelsPerUnit;
    }
    const bool truncate = _overflow == VerticalOverflow::Truncate;
    for (const PositionedGlyph& glyph : _glyphs.glyphs) {
        const Rect quad{rect.x + glyph.quad.x, rect.y + glyph.quad.y, glyph.quad.width, glyph.quad.height};
        // A glyph belongs to the rectangle while its middle is inside; descenders may hang out.
        const float middle = quad.y + quad.height * 0.5f;
        // In a rectangle from y 0 to 20, a glyph 10 tall at y -4 has its middle at 1 and stays; at
        // y -6 the middle is -1 and it is dropped.
        if (truncate && (middle < rect.YMin() || middle > rect.YMax())) {
            continue;
        }
        out.push_back({quad, glyph.uv, glyph.atlas, glyph.color});
    }
}

} // namespace Zarvek::Platform
