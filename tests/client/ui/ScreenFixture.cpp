/*
 * Sets up and takes down the headless application that screen tests run in, and gives them theme
 * switching, resizing and stored preferences. Each test gets its own preference file in its own
 * temporary folder, which the destructor removes. The painted sprites are shared between tests,
 * but each application loads its own font into a copy. The two comparison helpers return assertion
 * results that print both values on a mismatch.
 */
#include "tests/client/ui/ScreenFixture.h"

#include <atomic>
#include <cmath>
#include <system_error>
#include <unistd.h>

#include "client/ui/Themed.h"
#include "platform/resources/AssetLocator.h"

namespace Zarvek::Client::UI::Testing {

namespace {

// The process id separates programs running in parallel and the counter separates fixtures within
// one. Parameterised tests have a slash in their name, which would otherwise add a folder level,
// so it becomes an underscore.
std::filesystem::path FreshPrefsPath() {
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "zarvek-screens-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    if (info) {
        name += std::string("-") + info->name();
    }
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    return std::filesystem::temp_directory_path() / name / "prefs.json";
}

} // namespace

Services::SpriteSet ScreenFixture::SpritesFor(Platform::Application& application) {
    // Painting is the slow part and the sprites never change, so one set serves every test.
    static const Services::SpriteSet painted = [] {
        Services::SpriteSet set;
        set.Fill();
        return set;
    }();
    // A copy, so the font set below never gets into the shared set, which outlives this
    // application.
    Services::SpriteSet set = painted;
    set.Font = application.Text().LoadFont("LiberationSans-Regular");
    return set;
}

ScreenFixture::ScreenFixture()
    : app(Platform::AssetLocator(ZARVEK_TEST_ASSETS)), _prefsPath(FreshPrefsPath()),
      prefs(std::make_unique<Platform::PreferenceStore>(_prefsPath)) {
    // The folder must exist before anything is saved into it.
    std::filesystem::create_directories(_prefsPath.parent_path());
    driver.Resize(720, 1280);
}

ScreenFixture::~ScreenFixture() {
    // Press feedback talks to the host when its node goes, so the tree goes first.
    Platform::Node& root = app.Canvas();
    // Relies on Destroy taking the child out of its parent at once; otherwise this would never
    // end.
    while (root.ChildCount() > 0) {
        root.Child(root.ChildCount() - 1).Destroy();
    }
    app.Tree().ReleaseDestroyed();
    // The overload with an error code does not throw on a file error, which matters in a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(_prefsPath.parent_path(), ignored);
}

void ScreenFixture::Reskin(int index, const std::function<void()>& screenStep) {
    // Set first, because CurrentTheme and the kit's theme getter both read it during the repaint.
    themeIndex = index;
    Themed::ApplyUnder(app.Canvas(), CurrentTheme());
    if (screenStep) {
        screenStep();
    }
    reskinHooks->RunAll();
    shadowHooks->RunAll();
}

void ScreenFixture::Resize(int widthPx, int heightPx) {
    driver.Resize(widthPx, heightPx);
    driver.AdvanceFrames(1);
}

void ScreenFixture::StoreInt(std::string_view key, int value) {
    // Saved as well as set, so that a store reopened on the file sees it too.
    prefs->SetInt(key, value);
    prefs->Save();
}

void ScreenFixture::StoreFloat(std::string_view key, float value) {
    prefs->SetFloat(key, value);
    prefs->Save();
}

::testing::AssertionResult SameColor(Platform::Color actual, Platform::Color expected, float tolerance) {
    // Each channel is compared on its own, alpha included, so small errors do not add up.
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

::testing::AssertionResult SamePoint(Platform::Vector2 actual, Platform::Vector2 expected, float tolerance) {
    if (std::abs(actual.x - expected.x) <= tolerance && std::abs(actual.y - expected.y) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "point (" << actual.x << ", " << actual.y << "), expected ("
                                         << expected.x << ", " << expected.y << ")";
}

} // namespace Zarvek::Client::UI::Testing
