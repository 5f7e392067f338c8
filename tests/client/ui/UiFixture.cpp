/*
 * Sets up the application, sprites and kit that the UI tests share, and offers helpers to switch
 * themes, move the pointer and compare colours. The kit's getter looks up the fixture's current
 * theme on every call, so a reskin is a change of that field followed by a run of the two hook
 * lists.
 */
#include "tests/client/ui/UiFixture.h"

#include <cmath>

#include "client/services/Themes.h"
#include "platform/base/InputEvent.h"
#include "platform/resources/AssetLocator.h"
#include "platform/scene/Node.h"

namespace Zarvek::Client::UI::Testing {

// The enum value is the index into the table, so its order must match the table's; at() throws if
// the table is too short.
const Services::Theme& ThemeOf(ThemeId id) {
    return Services::Themes::All().at(static_cast<std::size_t>(id));
}

UiFixture::UiFixture() : app(Platform::AssetLocator("/nonexistent-zarvek-assets")) {
    app.Resize(720, 1280);
    sprites.Fill();
    // The getter captures this and returns a copy of the theme, so the kit must not call it after
    // the fixture is gone.
    kit = std::make_unique<UiKit>(
        sprites, [this] { return ThemeOf(theme); }, reskinHooks, shadowHooks, host);
    screen = &app.Canvas().CreateChild("Screen");
    UiKit::Stretch(*screen, 0, 0, 0, 0);
}

UiFixture::~UiFixture() {
    // Take the tree down while the host is still there, as the game does at its end.
    screen->Destroy();
}

void UiFixture::Reskin(ThemeId id) {
    // The theme changes before the hooks run, because a hook that asks the getter would otherwise
    // repaint with the old palette.
    theme = id;
    reskinHooks->RunAll();
    shadowHooks->RunAll();
}

void UiFixture::MovePointer(Platform::Vector2 canvasPoint) {
    Platform::InputEvent event;
    event.kind = Platform::InputEvent::Kind::PointerMove;
    event.pointerId = Platform::TestDriver::PointerId;
    // Input positions are in pixels, so the canvas point is multiplied by the tree's scale factor.
    event.position = canvasPoint * app.Tree().ScaleFactor();
    app.QueueInput(std::move(event));
    driver.AdvanceFrames(1);
}

float UiFixture::ScaleOf(const std::string& name) const {
    return driver.Get(name).LocalScale().x;
}

::testing::AssertionResult ColorNear(Platform::Color actual, Platform::Color expected, float tolerance) {
    // The tolerance is inclusive and applies to each channel separately; a NaN channel fails the
    // comparison.
    const bool near =
        std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance && std::abs(actual.a - expected.a) <= tolerance;
    if (near) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "colour (" << actual.r << ", " << actual.g << ", " << actual.b
                                         << ", " << actual.a << "), expected (" << expected.r << ", "
                                         << expected.g << ", " << expected.b << ", " << expected.a << ")";
}

} // namespace Zarvek::Client::UI::Testing
