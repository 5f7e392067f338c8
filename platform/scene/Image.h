#pragma once

#include <memory>

#include "platform/gfx/Sprite.h"
#include "platform/scene/Graphic.h"
#include "platform/scene/LayoutSource.h"

namespace Zarvek::Platform {

// A sprite drawn in its node's rectangle, or a plain filled rectangle when it has none.
// Simple images stretch the sprite (or fit it inside with preserved aspect, the free
// space split by the pivot); sliced images keep the sprite's nine-slice border at
// border / multiplier units and stretch the middle. Hit testing is on by default. As a
// layout source it offers the sprite's size in units (sliced: the sum of its borders).
class Image : public Graphic, public LayoutSource {
public:
    enum class Type { Simple, Sliced };

    explicit Image(Node& node) : Graphic(node, true) {}

    const std::shared_ptr<const Sprite>& GetSprite() const { return _sprite; }
    void SetSprite(std::shared_ptr<const Sprite> sprite);
    Type GetType() const { return _type; }
    void SetType(Type type);
    bool PreserveAspect() const { return _preserveAspect; }
    void SetPreserveAspect(bool preserve) { _preserveAspect = preserve; }
    float PixelsPerUnitMultiplier() const { return _multiplier; }
    // Values below 0.01 (or not finite) are taken as 0.01: a zero would make the border
    // infinitely wide.
    void SetPixelsPerUnitMultiplier(float multiplier);

    void Populate(const Rect& rect, float pixelsPerUnit, std::vector<LocalQuad>& out) override;

    float MinSize(LayoutAxis) const override { return 0.0f; }
    float PreferredSize(LayoutAxis axis) const override;
    float FlexibleSize(LayoutAxis) const override { return -1.0f; }

private:
    // Canvas units per sprite pixel for borders and preferred sizes.
    float UnitsPerSpritePixel() const;
    Rect FitPreservingAspect(const Rect& rect) const;
    void PopulateSliced(const Rect& rect, std::vector<LocalQuad>& out) const;

    std::shared_ptr<const Sprite> _sprite;
    Type _type = Type::Simple;
    bool _preserveAspect = false;
    float _multiplier = 1.0f;
};

} // namespace Zarvek::Platform
