/*
 * Checks how a role tagged onto an image or label becomes a colour and a glow setting. The tests
 * build nodes in a scene of their own, tag them through Themed::Tag, then hand a palette from
 * ThemeOf to Apply for one node or to ApplyUnder for a whole subtree, and read the result back
 * from the graphic. Tagging and painting are separate steps: a tag settles the glow at once, while
 * the colour waits for an apply call.
 */
#include <gtest/gtest.h>

#include "client/services/Themes.h"
#include "client/ui/Themed.h"
#include "platform/scene/Image.h"
#include "platform/scene/Label.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "tests/client/ui/UiFixture.h"

namespace Zarvek::Client::UI::Testing {
namespace {

using Platform::Color;

// Tagged nodes in a bare scene: the tags need no application around them.
class ThemedTest : public ::testing::Test {
protected:
    // A null parent puts the node directly under the scene root, beside any subtree a test has
    // built.
    Platform::Node& Node(const char* name, Platform::Node* parent = nullptr) {
        return (parent ? *parent : scene.Root()).CreateChild(name);
    }

    Platform::Scene scene;
};

TEST_F(ThemedTest, EachRolePicksItsPaletteColour) {
    const Services::Theme& terra = ThemeOf(ThemeId::Terracotta);
    // The Scrim row spells out its bytes and alpha, while the other rows read the theme and so
    // follow an edit of the palette. The last row requires a number outside the listed roles to
    // fall back to Accent.
    const struct {
        ThemeRole Role;
        Color Expected;
    } cases[] = {
        {ThemeRole::Bg, terra.Bg},
        {ThemeRole::Surface, terra.Surface},
        {ThemeRole::Surface2, terra.Surface2},
        {ThemeRole::Ink, terra.Ink},
        {ThemeRole::Mut, terra.Mut},
        {ThemeRole::Accent, terra.Accent},
        {ThemeRole::Scrim, Color::FromBytes(234, 208, 180).WithAlpha(0.6f)},
        {static_cast<ThemeRole>(42), terra.Accent}, // an impossible stored value
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Themed::ColorFor(c.Role, terra), c.Expected) << static_cast<int>(c.Role);
    }
}

// Backgrounds and panels are surfaces: on a light theme they are the brightest things on
// screen, and the bloom must take its light from the marks and effects instead.
TEST_F(ThemedTest, SurfaceRolesStopTheirGraphicFeedingTheBloomAndOtherRolesLetItGlow) {
    const struct {
        ThemeRole Role;
        bool Glows;
    } cases[] = {
        {ThemeRole::Bg, false},    {ThemeRole::Surface, false}, {ThemeRole::Surface2, false},
        {ThemeRole::Scrim, false}, {ThemeRole::Ink, true},      {ThemeRole::Mut, true},
        {ThemeRole::Accent, true},
    };
    for (const auto& c : cases) {
        Platform::Image& image = Node("Panel").AddComponent<Platform::Image>();
        Platform::Label& label = Node("Text").AddComponent<Platform::Label>();
        // The Bg tag comes first so that Ink, Mut and Accent must switch the glow on again; a Tag
        // that could only switch it off would fail those three rows.
        Themed::Tag(image, ThemeRole::Bg);
        Themed::Tag(image, c.Role); // a later tag decides, as it decides the colour
        Themed::Tag(label, c.Role);
        EXPECT_EQ(image.Glows(), c.Glows) << static_cast<int>(c.Role);
        EXPECT_EQ(label.Glows(), c.Glows) << static_cast<int>(c.Role);
    }
}

TEST_F(ThemedTest, ScrimOnTerracottaShowsTheBackgroundAtSixtyPercent) {
    Platform::Image& panel = Node("Menu").AddComponent<Platform::Image>();
    Themed::Tag(panel, ThemeRole::Scrim);
    // The tag sits on the node as a component of its own, so it is fetched from there and not from
    // the image.
    panel.GetNode().GetComponent<Themed>()->Apply(ThemeOf(ThemeId::Terracotta));
    // Compared exactly, without a tolerance: the red channel, for instance, must be the very float
    // that 234 / 255 gives, about 0.918.
    EXPECT_EQ(panel.GetColor(), (Color{234 / 255.0f, 208 / 255.0f, 180 / 255.0f, 0.6f}));
    EXPECT_EQ(Themed::ScrimAlpha, 0.6f);
}

TEST_F(ThemedTest, ApplyPaintsTheImageAndTheLabelWhicheverExist) {
    Platform::Node& both = Node("Both");
    auto& image = both.AddComponent<Platform::Image>();
    auto& label = both.AddComponent<Platform::Label>();
    // Only the label is tagged, yet the image must turn Mut as well, because the role belongs to
    // the node they share.
    Themed::Tag(label, ThemeRole::Mut);
    Platform::Node& bare = Node("Bare");
    Themed::Tag(bare.AddComponent<Platform::Label>(), ThemeRole::Ink);
    // The tag outlives the label it was made for, so Apply has to cope with finding neither
    // graphic on the node.
    bare.GetComponent<Platform::Label>()->Destroy(); // a tag on a node with nothing to paint

    const Services::Theme& neon = ThemeOf(ThemeId::Neon);
    both.GetComponent<Themed>()->Apply(neon);
    EXPECT_NO_THROW(bare.GetComponent<Themed>()->Apply(neon));
    EXPECT_EQ(image.GetColor(), neon.Mut);
    EXPECT_EQ(label.GetColor(), neon.Mut);
}

TEST_F(ThemedTest, TaggingTwiceKeepsOneTagWithTheLastRoleAndANullComponentIsIgnored) {
    Platform::Node& row = Node("Row");
    auto& image = row.AddComponent<Platform::Image>();
    Themed::Tag(image, ThemeRole::Surface);
    Themed::Tag(image, ThemeRole::Surface2);
    std::vector<Themed*> tags;
    // Counting the components shows whether the second call reused the first tag; the ASSERT also
    // keeps tags[0] from being read on an empty list.
    row.GetComponents(tags);
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0]->role, ThemeRole::Surface2);
    EXPECT_NO_THROW(Themed::Tag(nullptr, ThemeRole::Ink));
}

TEST_F(ThemedTest, ApplyUnderReachesHiddenScreensAndTheRootItself) {
    Platform::Node& root = Node("UI");
    Themed::Tag(root.AddComponent<Platform::Image>(), ThemeRole::Bg);
    Platform::Node& hidden = Node("Settings", &root);
    Platform::Node& deep = Node("Row", &hidden);
    Themed::Tag(deep.AddComponent<Platform::Label>(), ThemeRole::Ink);
    // Only the middle node is switched off and it carries no tag, so the walk must pass through an
    // inactive, untagged node to reach the label below it.
    hidden.SetActive(false);
    Platform::Node& outside = Node("Elsewhere");
    // This node is a sibling of the subtree's root. It is tagged Ink but must stay white, which
    // shows both that the walk keeps to its subtree and that a tag alone paints nothing.
    Themed::Tag(outside.AddComponent<Platform::Image>(), ThemeRole::Ink);

    const Services::Theme& lime = ThemeOf(ThemeId::CyberLime);
    Themed::ApplyUnder(root, lime);
    EXPECT_EQ(root.GetComponent<Platform::Image>()->GetColor(), lime.Bg);
    EXPECT_EQ(deep.GetComponent<Platform::Label>()->GetColor(), lime.Ink);
    EXPECT_EQ(outside.GetComponent<Platform::Image>()->GetColor(), Color::White());
}

} // namespace
} // namespace Zarvek::Client::UI::Testing
