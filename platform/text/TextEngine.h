#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/base/Vector2.h"
#include "platform/text/TextLayout.h"
#include "platform/text/TextSettings.h"

namespace Zarvek::Platform {

class AssetLocator;
class Font;
class TextureAtlas;

// Fonts, shaping, line breaking and the glyph atlas. Owned by the application; labels ask
// it for their preferred size (layout) and for positioned glyphs (drawing). Glyphs are
// rasterised for the real pixel size (units times the canvas scale), so text stays crisp.
// Glyphs go into the texture atlas it is given (the application's, shared with sprites),
// whose owner applies its changes for upload once per frame (the draw walker does), or,
// made without one, into pages of its own that it applies itself after each layout.
class TextEngine {
public:
    explicit TextEngine(const AssetLocator& assets);
    // `atlas` outlives the engine.
    TextEngine(const AssetLocator& assets, TextureAtlas& atlas);
    ~TextEngine();
    TextEngine(const TextEngine&) = delete;
    TextEngine& operator=(const TextEngine&) = delete;

    // A font from the asset folder by resource name ("LiberationSans-Regular" finds
    // fonts/LiberationSans-Regular.ttf); null when there is none.
    std::shared_ptr<Font> LoadFont(std::string_view resourceName);
    // The built-in default: a system sans-serif face with Cyrillic, found through fontconfig.
    std::shared_ptr<Font> DefaultFont();

    // Width and height of the text; with wrapping on and wrapWidth >= 0, the height for
    // that width. Rich-text tags take no room.
    Vector2 PreferredSize(const TextSettings& settings, std::string_view text, float wrapWidth);

    // Lays the text out in a rectangle of rectSize units by the settings' alignment, with
    // glyphs rasterised at pixelsPerUnit. Text past the rectangle stays (vertical overflow).
    void Layout(const TextSettings& settings, std::string_view text, Vector2 rectSize, float pixelsPerUnit,
                TextLayout& out);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace Zarvek::Platform
