/*
 * Checks how the selected theme index travels between the theme service and a preference file on
 * disk. A test builds a store on the fixture's path and a service over it. Where a save matters, a
 * second store opened on the same path shows what reached the disk, not what the first one holds
 * in memory. Indexes outside the table are clamped both when read and when selected, but only
 * selecting writes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "client/services/ThemeService.h"
#include "platform/store/PreferenceStore.h"

namespace Zarvek::Client::Services {
namespace {

// A preference file of its own in a fresh temporary folder, so saves can be read back.
class ThemeServiceTest : public ::testing::Test {
protected:
    // The folder name joins the test's name and the process id, so tests in parallel processes
    // don't share a file. Clearing it first drops leftovers of an earlier run with the same id.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        _dir = std::filesystem::temp_directory_path() /
               (std::string("zarvek-theme-") + info->name() + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(_dir);
        std::filesystem::create_directories(_dir);
    }
    void TearDown() override { std::filesystem::remove_all(_dir); }

    std::filesystem::path PrefsPath() const { return _dir / "prefs.json"; }

    std::filesystem::path _dir;
};

TEST_F(ThemeServiceTest, FreshInstallStartsWithNeon) {
    Platform::PreferenceStore prefs(PrefsPath());
    ThemeService service(prefs);
    EXPECT_EQ(service.Index(), 0);
    EXPECT_EQ(service.Current().Name, "Neon");
}

TEST_F(ThemeServiceTest, StoredIndexIsClampedIntoTheTable) {
    const struct {
        int Stored;
        int Index;
        const char* Name;
    } cases[] = {{-3, 0, "Neon"}, {2, 2, "Royale"}, {4, 4, "Terracotta"}, {9, 4, "Terracotta"}};
    for (const auto& c : cases) {
        Platform::PreferenceStore prefs(PrefsPath());
        prefs.SetInt(ThemeService::PrefKey, c.Stored);
        ThemeService service(prefs);
        EXPECT_EQ(service.Index(), c.Index) << "stored " << c.Stored;
        EXPECT_EQ(service.Current().Name, c.Name) << "stored " << c.Stored;
        // Reading alone writes nothing back.
        EXPECT_EQ(prefs.GetInt(ThemeService::PrefKey, 0), c.Stored);
    }
}

TEST_F(ThemeServiceTest, SelectSameThemeStillSavesAndRaisesOnce) {
    {
        Platform::PreferenceStore prefs(PrefsPath());
        ThemeService service(prefs);
        service.Select(2);
    }
    Platform::PreferenceStore prefs(PrefsPath());
    ThemeService service(prefs);
    ASSERT_EQ(service.Current().Name, "Royale");
    // With the file gone, its existence further down proves that selecting the index already in
    // use wrote it again.
    std::filesystem::remove(PrefsPath());
    int raised = 0;
    service.Changed().Subscribe([&] { ++raised; });

    service.Select(2);

    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(std::filesystem::exists(PrefsPath()));
    // The fallback -1 is no valid index, so a missing key can't pass for a saved one.
    EXPECT_EQ(Platform::PreferenceStore(PrefsPath()).GetInt(ThemeService::PrefKey, -1), 2);
}

TEST_F(ThemeServiceTest, SelectClampsAndListenersSeeTheNewTheme) {
    Platform::PreferenceStore prefs(PrefsPath());
    ThemeService service(prefs);
    std::string seen;
    // The listener reads the service from inside the callback, so it sees the right name only if
    // the index changes before the event is raised.
    service.Changed().Subscribe([&] { seen = service.Current().Name; });

    service.Select(7);
    EXPECT_EQ(service.Index(), 4);
    EXPECT_EQ(seen, "Terracotta");
    EXPECT_EQ(Platform::PreferenceStore(PrefsPath()).GetInt(ThemeService::PrefKey, -1), 4);

    service.Select(-1);
    EXPECT_EQ(service.Index(), 0);
    EXPECT_EQ(seen, "Neon");
}

} // namespace
} // namespace Zarvek::Client::Services
