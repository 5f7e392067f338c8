#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/Alignment.h"
#include "platform/scene/Graphic.h"
#include "platform/scene/LayoutSource.h"
#include "platform/text/TextLayout.h"
#include "platform/text/TextSettings.h"

namespace Zarvek::Platform {

class Font;

// Text drawn in its node's rectangle: font (null = the platform default), size in canvas
// units, colour (the graphic colour), one of nine alignments, bold, wrapping, rich-text
// colour tags and what happens to lines past the rectangle. Hit testing is off by
// default. As a layout source it offers the text's size as preferred size (the height for
// the current width when it wraps). The glyph layout is cached until the text, the
// settings, the rectangle size or the canvas scale change.
class Label : public Graphic, public LayoutSource {
public:
    // Overflow keeps lines past the rectangle visible; Truncate drops glyphs whose middle
    // lies above or below it.
    enum class VerticalOverflow { Overflow, Truncate };

    explicit Label(Node& node) : Graphic(node, false) {}

    const std::string& Text() const { return _text; }
    void SetText(std::string text);
    const std::shared_ptr<Font>& GetFont() const { return _settings.font; }
    void SetFont(std::shared_ptr<Font> font);
    float FontSize() const { return _settings.size; }
    void SetFontSize(float size);
    bool Bold() const { return _settings.bold; }
    void SetBold(bool bold);
    Alignment GetAlignment() const { return _settings.alignment; }
    void SetAlignment(Alignment alignment);
    bool Wrap() const { return _settings.wrap; }
    void SetWrap(bool wrap);
    bool RichText() const { return _settings.richText; }
    void SetRichText(bool richText);
    float LineSpacing() const { return _settings.lineSpacing; }
    void SetLineSpacing(float spacing);
    VerticalOverflow Overflow() const { return _overflow; }
    void SetOverflow(VerticalOverflow overflow);

    // The settings handed to the text engine (their colour is the graphic colour).
    TextSettings Settings() const;

    // The text's unwrapped width and its height for the current width.
    float PreferredWidth();
    float PreferredHeight();

    void Populate(const Rect& rect, float pixelsPerUnit, std::vector<LocalQuad>& out) override;

    void CalculateLayoutInput(LayoutAxis axis) override;
    float MinSize(LayoutAxis) const override { return 0.0f; }
    float PreferredSize(LayoutAxis axis) const override;
    float FlexibleSize(LayoutAxis) const override { return -1.0f; }

protected:
    void OnColorChanged() override { _glyphsValid = false; }

private:
    void TextChanged();
    bool CacheIsCurrent(std::uint64_t generation) const;

    std::string _text;
    TextSettings _settings;
    VerticalOverflow _overflow = VerticalOverflow::Overflow;

    // Measurement cache: unwrapped width, and height for one width.
    std::uint64_t _measureGeneration = 0;
    bool _widthValid = false;
    float _preferredWidth = 0.0f;
    bool _heightValid = false;
    float _heightForWidth = -1.0f;
    float _preferredHeight = 0.0f;
    float _offered[2] = {0.0f, 0.0f};

    // Glyph cache for one rectangle size and pixel scale.
    TextLayout _glyphs;
    bool _glyphsValid = false;
    std::uint64_t _glyphsGeneration = 0;
    Vector2 _glyphsRectSize;
    float _glyphsPixelsPerUnit = 0.0f;
};

} // namespace Zarvek::Platform
