#include "platform/text/TextEngine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/resources/AssetLocator.h"
#include "platform/text/BoundedCache.h"
#include "platform/text/Font.h"
#include "platform/text/FontLibrary.h"
#include "platform/text/GlyphAtlas.h"
#include "platform/text/LineBreaker.h"
#include "platform/text/Shaper.h"
#include "platform/text/SystemFontLookup.h"

namespace Zarvek::Platform {

namespace {

constexpr std::array<std::string_view, 2> FontExtensions{".ttf", ".otf"};
constexpr std::string_view RegularSuffix = "-Regular";
constexpr std::string_view BoldSuffix = "-Bold";
constexpr std::string_view DefaultPattern = "sans-serif:lang=ru";
constexpr std::string_view DefaultBoldPattern = "sans-serif:lang=ru:weight=bold";
// The default font has to show Russian; a face without this letter does not qualify.
constexpr char32_t CyrillicProbe = U'Ж';

// Enough distinct texts for every label of every screen, twice over.
constexpr std::size_t ShapeCacheGeneration = 4096;
// Glyphs are never rendered with a larger em; bigger text scales the quads instead.
constexpr int MaxPixelSize = 1024;
// Size/line-spacing/width combinations remembered per text: a label is usually measured
// for one or two widths.
constexpr std::size_t MeasurementsPerText = 4;

// What a shaped text is cached by, as a view for allocation-free lookups.
struct ShapeKeyView {
    const Font* font;
    bool bold;
    bool richText;
    std::string_view text;
};

// The owning form of ShapeKeyView, stored in the cache.
struct ShapeKey {
    const Font* font;
    bool bold;
    bool richText;
    std::string text;

    ShapeKeyView View() const { return {font, bold, richText, text}; }
};

// Hashes both key forms alike so lookups by view find stored keys.
struct ShapeKeyHash {
    using is_transparent = void;
    std::size_t operator()(const ShapeKeyView& key) const {
        std::size_t hash = std::hash<std::string_view>{}(key.text);
        hash ^= std::hash<const void*>{}(key.font) + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
        return hash ^ (static_cast<std::size_t>(key.bold) << 1) ^ static_cast<std::size_t>(key.richText);
    }
    std::size_t operator()(const ShapeKey& key) const { return (*this)(key.View()); }
};

// Compares any mix of the two key forms.
struct ShapeKeyEqual {
    using is_transparent = void;
    static ShapeKeyView View(const ShapeKeyView& key) { return key; }
    static ShapeKeyView View(const ShapeKey& key) { return key.View(); }
    template <typename A, typename B> bool operator()(const A& a, const B& b) const {
        const ShapeKeyView x = View(a);
        const ShapeKeyView y = View(b);
        return x.font == y.font && x.bold == y.bold && x.richText == y.richText && x.text == y.text;
    }
};

// One remembered PreferredSize answer for a shaped text.
struct Measurement {
    float size = 0.0f;
    float lineSpacing = 0.0f;
    float wrapWidth = 0.0f; // negative: no wrapping
    Vector2 result;
};

// A shaped text and the sizes already measured for it.
struct CachedText {
    ShapedText shaped;
    std::array<Measurement, MeasurementsPerText> measurements{};
    std::size_t measurementCount = 0;
    std::size_t nextMeasurement = 0;

    const Vector2* FindMeasurement(float size, float lineSpacing, float wrapWidth) const {
        for (std::size_t i = 0; i < measurementCount; ++i) {
            const auto& m = measurements[i];
            if (m.size == size && m.lineSpacing == lineSpacing && m.wrapWidth == wrapWidth) {
                return &m.result;
            }
        }
        return nullptr;
    }

    void StoreMeasurement(const Measurement& measurement) {
        measurements[nextMeasurement] = measurement;
        nextMeasurement = (nextMeasurement + 1) % MeasurementsPerText;
        measurementCount = std::min(measurementCount + 1, MeasurementsPerText);
    }
};

bool IsUsableScale(float value) {
    return std::isfinite(value) && value > 0.0f;
}

float LineHeight(const ShapedText& shaped, float scale, float lineSpacing) {
    return static_cast<float>(shaped.metrics.LineHeight()) * scale * lineSpacing;
}

std::int64_t WidestLine(const std::vector<LineBreaker::Line>& lines) {
    std::int64_t widest = 0;
    for (const auto& line : lines) {
        widest = std::max(widest, line.width);
    }
    return widest;
}

} // namespace

// Everything behind the engine's four calls: the fonts it has opened, the shaped-text
// cache, the glyph atlas and scratch space reused from call to call.
struct TextEngine::Impl {
    explicit Impl(const AssetLocator& locator) : assets(locator) {}
    Impl(const AssetLocator& locator, TextureAtlas& shared)
        : assets(locator), atlas(shared), sharedAtlas(true) {}

    const AssetLocator& assets;
    std::shared_ptr<FontLibrary> library = std::make_shared<FontLibrary>();
    std::unordered_map<std::string, std::shared_ptr<Font>> fontsByName;
    bool defaultLookedUp = false;
    std::shared_ptr<Font> defaultFont;
    // Fonts met in settings stay alive while their shapes and glyphs are cached, so an
    // address in a cache key can never come to mean another font.
    std::unordered_map<const Font*, std::shared_ptr<Font>> fontsInUse;
    BoundedCache<ShapeKey, CachedText, ShapeKeyHash, ShapeKeyEqual> shapes{ShapeCacheGeneration};
    GlyphAtlas atlas;
    // A shared atlas is applied once per frame by whoever draws from it, so a frame with
    // many new labels uploads one changed part of a page, not one per label.
    bool sharedAtlas = false;
    std::vector<LineBreaker::Line> lines;

    std::shared_ptr<FontFace> OpenAssetFace(std::string_view resourceName) {
        const auto file = assets.Find(std::string("fonts/").append(resourceName), FontExtensions);
        return file ? FontFace::Open(library, *file) : nullptr;
    }

    std::shared_ptr<Font> LoadDefault() {
        const SystemFontLookup lookup;
        const auto regularMatch = lookup.Find(DefaultPattern, CyrillicProbe);
        if (!regularMatch) {
            return nullptr;
        }
        auto regular = FontFace::Open(library, regularMatch->file, regularMatch->faceIndex);
        if (!regular) {
            return nullptr;
        }
        // Only a real bold of the same family; anything else looks worse than emboldening.
        std::shared_ptr<FontFace> bold;
        const auto boldMatch = lookup.Find(DefaultBoldPattern, CyrillicProbe);
        if (boldMatch && boldMatch->isBold && boldMatch->family == regularMatch->family) {
            bold = FontFace::Open(library, boldMatch->file, boldMatch->faceIndex);
        }
        return std::make_shared<Font>(regularMatch->family, std::move(regular), std::move(bold));
    }

    const Font* Resolve(const std::shared_ptr<Font>& requested) {
        if (!requested) {
            if (!defaultLookedUp) {
                defaultLookedUp = true;
                defaultFont = LoadDefault();
            }
            return defaultFont.get();
        }
        fontsInUse.try_emplace(requested.get(), requested);
        return requested.get();
    }

    CachedText& Shaped(const Font& font, bool bold, bool richText, std::string_view text) {
        if (auto* hit = shapes.Find(ShapeKeyView{&font, bold, richText, text})) {
            return *hit;
        }
        CachedText entry;
        entry.shaped = Shaper::Shape(font, bold, text, richText);
        return shapes.Insert(ShapeKey{&font, bold, richText, std::string(text)}, std::move(entry));
    }

    // Lines for a width limit in canvas units (negative: none), into `lines`.
    void BreakLines(const ShapedText& shaped, float scale, float wrapWidth) {
        const double limit =
            wrapWidth < 0.0f ? -1.0 : static_cast<double>(wrapWidth) / static_cast<double>(scale);
        LineBreaker::Break(shaped, limit, lines);
    }
};

TextEngine::TextEngine(const AssetLocator& assets) : _impl(std::make_unique<Impl>(assets)) {}

TextEngine::TextEngine(const AssetLocator& assets, TextureAtlas& atlas)
    : _impl(std::make_unique<Impl>(assets, atlas)) {}

TextEngine::~TextEngine() = default;

std::shared_ptr<Font> TextEngine::LoadFont(std::string_view resourceName) {
    const std::string name(resourceName);
    if (const auto known = _impl->fontsByName.find(name); known != _impl->fontsByName.end()) {
        return known->second;
    }
    std::shared_ptr<Font> font;
    if (auto regular = _impl->OpenAssetFace(name)) {
        std::shared_ptr<FontFace> bold;
        if (resourceName.ends_with(RegularSuffix)) {
            std::string boldName(resourceName.substr(0, resourceName.size() - RegularSuffix.size()));
            bold = _impl->OpenAssetFace(boldName.append(BoldSuffix));
        }
        font = std::make_shared<Font>(name, std::move(regular), std::move(bold));
    }
    _impl->fontsByName.emplace(name, font);
    return font;
}

std::shared_ptr<Font> TextEngine::DefaultFont() {
    _impl->Resolve(nullptr);
    return _impl->defaultFont;
}

Vector2 TextEngine::PreferredSize(const TextSettings& settings, std::string_view text, float wrapWidth) {
    if (!IsUsableScale(settings.size)) {
        return {};
    }
    const Font* font = _impl->Resolve(settings.font);
    if (!font) {
        return {};
    }
    CachedText& cached = _impl->Shaped(*font, settings.bold, settings.richText, text);
    const float limit = settings.wrap && wrapWidth >= 0.0f ? wrapWidth : -1.0f;
    if (const auto* known = cached.FindMeasurement(settings.size, settings.lineSpacing, limit)) {
        return *known;
    }
    const ShapedText& shaped = cached.shaped;
    const float scale = settings.size / static_cast<float>(shaped.metrics.unitsPerEm);
    _impl->BreakLines(shaped, scale, limit);
    const Vector2 result(static_cast<float>(WidestLine(_impl->lines)) * scale,
                         static_cast<float>(_impl->lines.size()) *
                             LineHeight(shaped, scale, settings.lineSpacing));
    cached.StoreMeasurement({settings.size, settings.lineSpacing, limit, result});
    return result;
}

void TextEngine::Layout(const TextSettings& settings, std::string_view text, Vector2 rectSize,
                        float pixelsPerUnit, TextLayout& out) {
    out.glyphs.clear();
    out.size = {};
    out.lineCount = 0;
    if (!IsUsableScale(settings.size) || !IsUsableScale(pixelsPerUnit)) {
        return;
    }
    const Font* font = _impl->Resolve(settings.font);
    if (!font) {
        return;
    }
    // A rectangle not yet laid out may carry NaN; it lays out like an empty one.
    rectSize = {std::isfinite(rectSize.x) ? rectSize.x : 0.0f, std::isfinite(rectSize.y) ? rectSize.y : 0.0f};
    const ShapedText& shaped = _impl->Shaped(*font, settings.bold, settings.richText, text).shaped;
    const auto& metrics = shaped.metrics;
    const float scale = settings.size / static_cast<float>(metrics.unitsPerEm);
    _impl->BreakLines(shaped, scale, settings.wrap ? std::max(rectSize.x, 0.0f) : -1.0f);
    const auto& lines = _impl->lines;

    const float lineHeight = LineHeight(shaped, scale, settings.lineSpacing);
    const float blockHeight = static_cast<float>(lines.size()) * lineHeight;
    out.size = {static_cast<float>(WidestLine(lines)) * scale, blockHeight};
    out.lineCount = static_cast<int>(lines.size());

    // Everything below is in pixels from the rectangle's lower-left corner, so that pen
    // positions and baselines can be snapped to whole pixels.
    const float exactPixelSize = settings.size * pixelsPerUnit;
    const int pixelSize = std::clamp(static_cast<int>(std::lround(exactPixelSize)), 1, MaxPixelSize);
    const bool clamped = std::abs(exactPixelSize - static_cast<float>(pixelSize)) > 0.5f;
    const float quadScale = clamped ? exactPixelSize / static_cast<float>(pixelSize) : 1.0f;
    const float pixelsPerFontUnit = exactPixelSize / static_cast<float>(metrics.unitsPerEm);
    const float rectWidth = rectSize.x * pixelsPerUnit;
    const float blockTop =
        (rectSize.y - (rectSize.y - blockHeight) * VerticalFractionFromTop(settings.alignment)) *
        pixelsPerUnit;
    // The glyphs' own extent sits in the middle of each line's height.
    const float lineHeightPixels = lineHeight * pixelsPerUnit;
    const float inkHeight = static_cast<float>(metrics.ascender - metrics.descender) * pixelsPerFontUnit;
    const float firstBaseline =
        (lineHeightPixels - inkHeight) * 0.5f + static_cast<float>(metrics.ascender) * pixelsPerFontUnit;
    const float horizontal = HorizontalFraction(settings.alignment);

    out.glyphs.reserve(shaped.glyphs.size());
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const auto& line = lines[l];
        const float baseline =
            std::round(blockTop - static_cast<float>(l) * lineHeightPixels - firstBaseline);
        const float lineWidth = static_cast<float>(line.width) * pixelsPerFontUnit;
        const float lineStart = std::round((rectWidth - lineWidth) * horizontal);
        float pen = 0.0f;
        for (std::size_t g = line.begin; g < line.end; ++g) {
            const auto& glyph = shaped.glyphs[g];
            const auto& entry =
                _impl->atlas.Get(*shaped.face, pixelSize, glyph.glyphId, shaped.syntheticBold);
            if (entry.page) {
                const float originX =
                    lineStart + std::round(pen + static_cast<float>(glyph.xOffset) * pixelsPerFontUnit);
                const float originY =
                    baseline + std::round(static_cast<float>(glyph.yOffset) * pixelsPerFontUnit);
                const float left = originX + static_cast<float>(entry.left) * quadScale;
                const float bottom = originY + static_cast<float>(entry.top - entry.height) * quadScale;
                PositionedGlyph positioned;
                positioned.quad = Rect(left / pixelsPerUnit, bottom / pixelsPerUnit,
                                       static_cast<float>(entry.width) * quadScale / pixelsPerUnit,
                                       static_cast<float>(entry.height) * quadScale / pixelsPerUnit);
                positioned.uv = entry.uv;
                positioned.atlas = entry.page;
                positioned.color = glyph.colorIndex < 0
                                       ? settings.color
                                       : shaped.palette[static_cast<std::size_t>(glyph.colorIndex)];
                out.glyphs.push_back(positioned);
            }
            pen += static_cast<float>(glyph.advance) * pixelsPerFontUnit;
        }
    }
    if (!_impl->sharedAtlas) {
        _impl->atlas.ApplyChanges();
    }
}

} // namespace Zarvek::Platform
