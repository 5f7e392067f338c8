/*
 * Checks that a new SpriteSet starts without pieces, round sprite or font, and that one Fill()
 * paints an X and an O for each piece style plus six plain shapes while leaving the font null.
 * Sizes, borders and texture versions are read back from the stored sprites.
 */
#include <gtest/gtest.h>

#include "client/services/SpriteSet.h"

namespace Zarvek::Client::Services {
namespace {

TEST(SpriteSetTest, StartsEmpty) {
    const SpriteSet set;
    EXPECT_TRUE(set.X.empty());
    EXPECT_TRUE(set.O.empty());
    EXPECT_EQ(set.Round, nullptr);
    EXPECT_EQ(set.Font, nullptr);
}

TEST(SpriteSetTest, FillPaintsEveryPieceStyleAndEveryShapeOnce) {
    SpriteSet set;
    set.Fill();

    ASSERT_EQ(set.X.size(), AllPieceStyles.size());
    ASSERT_EQ(set.O.size(), AllPieceStyles.size());
    // The sizes already match, so finding every style in both containers leaves no room for a
    // stray entry.
    for (const PieceStyle style : AllPieceStyles) {
        for (const auto& piece : {set.X.at(style), set.O.at(style)}) {
            ASSERT_NE(piece, nullptr);
            EXPECT_EQ(piece->GetTexture()->Width(), 128);
        }
        // Each style has its own texture, so a theme switch really changes the shading.
        EXPECT_NE(set.X.at(style)->GetTexture(), set.O.at(style)->GetTexture());
    }
    EXPECT_NE(set.X.at(PieceStyle::Neon)->GetTexture()->Id(), set.X.at(PieceStyle::Gem)->GetTexture()->Id());

    const struct {
        const char* What;
        const SpriteSet::SpritePtr& Sprite;
        int Size;
        float Border;
    } shapes[] = {
        {"Disc", set.Disc, 64, 8.0f}, {"Glow", set.Glow, 128, 8.0f},   {"Gear", set.Gear, 96, 8.0f},
        {"Ring", set.Ring, 72, 8.0f}, {"Round", set.Round, 48, 18.0f}, {"Bar", set.Bar, 16, 4.0f},
    };
    for (const auto& s : shapes) {
        SCOPED_TRACE(s.What);
        ASSERT_NE(s.Sprite, nullptr);
        EXPECT_EQ(s.Sprite->GetTexture()->Width(), s.Size);
        EXPECT_EQ(s.Sprite->Border().left, s.Border);
        // A new texture starts at version 1, so 2 means that Fill() applied the pixels exactly
        // once.
        EXPECT_EQ(s.Sprite->GetTexture()->Version(), 2u);
    }
    EXPECT_EQ(set.Font, nullptr) << "the font is loaded by start-up code, not painted";
}

} // namespace
} // namespace Zarvek::Client::Services
