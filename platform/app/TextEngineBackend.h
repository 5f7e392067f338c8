#pragma once

#include "platform/scene/TextBackend.h"

namespace Zarvek::Platform {

class TextEngine;

// Lets the scene's labels measure and lay out text with the application's text engine.
class TextEngineBackend : public TextBackend {
public:
    explicit TextEngineBackend(TextEngine& engine) : _engine(engine) {}

    Vector2 PreferredSize(const TextSettings& settings, std::string_view text, float wrapWidth) override;
    void Layout(const TextSettings& settings, std::string_view text, Vector2 rectSize, float pixelsPerUnit,
                TextLayout& out) override;

private:
    TextEngine& _engine;
};

} // namespace Zarvek::Platform
