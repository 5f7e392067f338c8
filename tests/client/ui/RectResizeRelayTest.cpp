#include <gtest/gtest.h>

#include "client/ui/RectResizeRelay.h"
#include "platform/scene/Node.h"
#include "tests/client/ui/UiFixture.h"

namespace Zarvek::Client::UI::Testing {
namespace {

// A relay on a panel stretched over the canvas, as the application puts one on its root.
class RectResizeRelayTest : public UiFixture {
protected:
    RectResizeRelayTest() {
        panel = &kit->NewRect("Game", *screen);
        UiKit::Stretch(*panel, 0, 0, 0, 0);
        relay = &panel->AddComponent<RectResizeRelay>();
        relay->onChange = [this] { ++reports; };
    }

    Platform::Node* panel = nullptr;
    RectResizeRelay* relay = nullptr;
    int reports = 0;
};

TEST_F(RectResizeRelayTest, ReportsTheFirstSizeThenOnlyRealChanges) {
    driver.AdvanceFrames(1);
    EXPECT_EQ(reports, 1);
    driver.AdvanceFrames(3);
    EXPECT_EQ(reports, 1);

    driver.Resize(1280, 720); // turned to landscape
    driver.AdvanceFrames(1);
    EXPECT_EQ(reports, 2);
    driver.Resize(1280, 720);
    driver.AdvanceFrames(1);
    EXPECT_EQ(reports, 2);

    panel->SetOffsetMin({0, 100}); // any cause of a new size counts
    driver.AdvanceFrames(1);
    EXPECT_EQ(reports, 3);
}

TEST_F(RectResizeRelayTest, ReportsAgainWhenEnabledAndToleratesNoCallback) {
    driver.AdvanceFrames(1);
    relay->SetEnabled(false);
    driver.AdvanceFrames(1);
    relay->SetEnabled(true);
    driver.AdvanceFrames(1);
    EXPECT_EQ(reports, 2);

    relay->onChange = nullptr;
    driver.Resize(1000, 1000);
    EXPECT_NO_THROW(driver.AdvanceFrames(1));
}

} // namespace
} // namespace Zarvek::Client::UI::Testing
