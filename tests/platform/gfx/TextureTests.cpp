/*
 * Checks how a texture reports which texels changed since an earlier version, and that its
 * lifetime handle ends with it. A table of Apply sequences runs on a fresh texture, and each case
 * states the rectangle expected from ChangedSince and whether the version moves. Partial applies
 * are joined into one bounding rectangle, and the answer falls back to the whole texture when the
 * details are not known.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "platform/gfx/Texture.h"

namespace Zarvek::Platform {
namespace {

// One sequence of applies on a fresh 64 x 32 texture, and what has changed since the
// version it started at.
struct ChangeCase {
    const char* name;
    std::function<void(Texture&)> applies;
    TexelRect expected;
    // Kept apart from the rectangle, because an Apply that touches nothing must leave the version
    // alone as well as report an empty change.
    bool versionMoves;
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.name;
}

// Runs the change-tracking table.
class TextureChanges : public testing::TestWithParam<ChangeCase> {};

TEST_P(TextureChanges, ReportTheUnionOfWhatWasAppliedOrTheWholeTexture) {
    const ChangeCase& c = GetParam();
    Texture texture(64, 32);
    texture.Apply(); // as uploaded once
    // Read after the first Apply, so the creation of the texture does not count as part of the
    // change being measured.
    const std::uint64_t start = texture.Version();
    c.applies(texture);
    EXPECT_EQ(texture.ChangedSince(start), c.expected);
    EXPECT_EQ(texture.Version() != start, c.versionMoves);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextureChanges,
    testing::Values(ChangeCase{"Nothing", [](Texture&) {}, {}, false},
                    ChangeCase{"WholeApply", [](Texture& t) { t.Apply(); }, {0, 0, 64, 32}, true},
                    ChangeCase{"OnePart",
                               [](Texture& t) {
                                   t.Apply({4, 5, 6, 7});
                               },
                               {4, 5, 6, 7},
                               true},
                    ChangeCase{"TwoPartsUnite",
                               [](Texture& t) {
                                   t.Apply({4, 5, 6, 7});
                                   // The columns 4 to 10 and 20 to 22 span 4 to 22, a width of 18.
                                   // The rows 5 to 12 and 1 to 3 span 1 to 12, a height of 11. The
                                   // result also covers texels between the parts that neither
                                   // apply named.
                                   t.Apply({20, 1, 2, 2});
                               },
                               {4, 1, 18, 11},
                               true},
                    ChangeCase{"PartThenWhole",
                               [](Texture& t) {
                                   t.Apply({4, 5, 6, 7});
                                   // The whole apply absorbs the earlier part, so the answer is
                                   // the full 64 x 32.
                                   t.Apply();
                               },
                               {0, 0, 64, 32},
                               true},
                    ChangeCase{"PartClippedToTheTexture",
                               [](Texture& t) {
                                   // The part would reach 70 x 40, so it is cut at 64 x 32,
                                   // leaving 4 columns and 2 rows.
                                   t.Apply({60, 30, 10, 10});
                               },
                               {60, 30, 4, 2},
                               true},
                    ChangeCase{"PartOutsideChangesNothing",
                               [](Texture& t) {
                                   // Column 64 is the first one outside a texture 64 wide, so
                                   // nothing remains after clipping.
                                   t.Apply({64, 0, 5, 5});
                               },
                               {},
                               false},
                    ChangeCase{"MoreAppliesThanRememberedCountAsWhole",
                               [](Texture& t) {
                                   // The union of these 17 single texels would be only 17 x 1. The
                                   // expected whole texture shows that the record no longer
                                   // reaches back to the starting version, and reporting less
                                   // could miss a change.
                                   for (int i = 0; i < 17; ++i) {
                                       t.Apply({i, 0, 1, 1});
                                   }
                               },
                               {0, 0, 64, 32},
                               true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextureTest, ANewTextureCountsAsWhollyChangedSinceBeforeItsFirstVersion) {
    Texture texture(8, 8);
    EXPECT_EQ(texture.ChangedSince(0), (TexelRect{0, 0, 8, 8}));
    // A small apply must not narrow the answer for someone who has seen no version yet, as the
    // other texels are still new to them.
    texture.Apply({1, 1, 1, 1});
    EXPECT_EQ(texture.ChangedSince(0), (TexelRect{0, 0, 8, 8})) << "its first pixels were never reported";
}

TEST(TextureTest, LifetimeExpiresWithTheTexture) {
    // A weak pointer, because a shared one would itself keep the lifetime object alive and the
    // check after the block could not succeed.
    std::weak_ptr<const void> lifetime;
    {
        Texture texture(2, 2);
        lifetime = texture.Lifetime();
        EXPECT_FALSE(lifetime.expired());
    }
    EXPECT_TRUE(lifetime.expired());
}

} // namespace
} // namespace Zarvek::Platform
