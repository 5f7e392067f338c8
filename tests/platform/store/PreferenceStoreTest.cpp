/*
 * Exercises a store of ints, floats and strings kept in one JSON file, from plain round trips to
 * unreadable files and failed saves. The fixture gives each test its own temporary folder, and
 * checks of saved data usually open a second store on the same path, because the first could
 * answer from memory. Unreadable files must be moved aside with their bytes intact, and a failed
 * save must leave whatever was at the path as it was. Listing the folder also reveals temporary
 * files left behind. Some tests change process-wide state, such as the file size limit or an
 * environment variable, and put it back.
 */
#include "platform/store/PreferenceStore.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ostream>

namespace Zarvek::Platform {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;

// A fresh folder per test with a prefs.json path inside it.
class PreferenceStoreTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zarvek-store-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable buffer, and pattern
        // holds the real folder name afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        path = folder / "prefs.json";
    }
    void TearDown() override {
        std::error_code ec;
        // A test that took away write permission may have stopped before restoring it, and the
        // files inside could not then be removed. The error_code overloads keep a failed cleanup
        // from throwing.
        fs::permissions(folder, fs::perms::owner_all, ec);
        fs::remove_all(folder, ec);
    }

    // Replaces any existing contents. The temporary stream closes at the end of the statement, so
    // the bytes are in the file before a store opens it.
    static void Write(const fs::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }
    // A file that cannot be opened reads as an empty string.
    static std::string Read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        // Directory iteration has no fixed order, so sorting lets tests compare against an exact
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder;
    // SetUp only names this file. Tests that need something there create it themselves.
    fs::path path;
};

// --- Values and persistence ----------------------------------------------------------------

TEST_F(PreferenceStoreTest, MissingFileStartsEmptyAndIsNotCreatedUntilSaved) {
    PreferenceStore store(path);
    EXPECT_FALSE(store.HasKey("zarvek_theme"));
    EXPECT_EQ(store.GetInt("zarvek_theme", 3), 3);
    EXPECT_FLOAT_EQ(store.GetFloat("zarvek_music_vol", 0.7f), 0.7f);
    EXPECT_TRUE(store.KeptAsidePath().empty());
    EXPECT_TRUE(FolderEntries().empty());
}

// The values sit at awkward spots: the lowest int, a very small float, a string whose quotes and
// newline need escaping in JSON, and an empty key.
TEST_F(PreferenceStoreTest, ValuesSurviveAcrossInstances) {
    {
        PreferenceStore store(path);
        store.SetInt("zarvek_wins_x", 12);
        store.SetInt("negative", INT_MIN);
        store.SetFloat("zarvek_music_vol", 0.7f);
        store.SetFloat("tiny", 1.0e-7f);
        store.SetString("name", "Игрок \"1\"\n");
        store.SetString("", "empty key");
        ASSERT_TRUE(store.Save());
    }
    const PreferenceStore store(path);
    EXPECT_EQ(store.GetInt("zarvek_wins_x"), 12);
    EXPECT_EQ(store.GetInt("negative"), INT_MIN);
    // Exact comparison on purpose: EXPECT_FLOAT_EQ would accept a value that lost its last bit in
    // the text form.
    EXPECT_EQ(store.GetFloat("zarvek_music_vol"), 0.7f) << "floats read back bit for bit";
    EXPECT_EQ(store.GetFloat("tiny"), 1.0e-7f);
    EXPECT_EQ(store.GetString("name"), "Игрок \"1\"\n");
    EXPECT_EQ(store.GetString(""), "empty key");
    EXPECT_THAT(FolderEntries(), ElementsAre("prefs.json")) << "no temporary file is left behind";
}

TEST_F(PreferenceStoreTest, DeletedKeyStaysDeletedAfterSave) {
    {
        PreferenceStore store(path);
        store.SetInt("keep", 1);
        store.SetInt("drop", 2);
        // Puts "drop" into the file first, so the second save has to remove it rather than merely
        // not add it.
        ASSERT_TRUE(store.Save());
        store.DeleteKey("drop");
        store.DeleteKey("never there");
        EXPECT_FALSE(store.HasKey("drop"));
        ASSERT_TRUE(store.Save());
    }
    const PreferenceStore store(path);
    EXPECT_TRUE(store.HasKey("keep"));
    EXPECT_FALSE(store.HasKey("drop"));
}

// The type a row of the read table writes its value as.
enum class Stored { Int, Float, String };

// One row of the read table: a stored value and what each typed getter returns for it.
struct ReadCase {
    const char* name;
    Stored type;
    // Only the value field that matches type is written. The other two are filler.
    int intValue;
    float floatValue;
    const char* stringValue;
    int expectedInt;            // GetInt(key, -99)
    float expectedFloat;        // GetFloat(key, -99)
    const char* expectedString; // GetString(key, "default")
};

// GoogleTest finds this through the argument's namespace and uses it to print a row by name.
// Without it a failure would show the struct's raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class PreferenceStoreReads : public PreferenceStoreTest, public testing::WithParamInterface<ReadCase> {};

// Each value goes through a save and a fresh load first, so the stored type is what the
// file remembered, not what the writing instance still holds.
TEST_P(PreferenceStoreReads, ConvertsBetweenNumberTypesAndDefaultsOtherwise) {
    const ReadCase& c = GetParam();
    {
        PreferenceStore writer(path);
        switch (c.type) {
        case Stored::Int:
            writer.SetInt("k", c.intValue);
            break;
        case Stored::Float:
            writer.SetFloat("k", c.floatValue);
            break;
        case Stored::String:
            writer.SetString("k", c.stringValue);
            break;
        }
        ASSERT_TRUE(writer.Save());
    }
    const PreferenceStore store(path);
    // No row stores -99, so getting it back means the default was used.
    EXPECT_EQ(store.GetInt("k", -99), c.expectedInt);
    EXPECT_EQ(store.GetFloat("k", -99.0f), c.expectedFloat);
    EXPECT_EQ(store.GetString("k", "default"), c.expectedString);
}

// 2.7 reads as 2 and -2.7 as -2, not -3. 1e20 does not fit an int, and a plain cast would be
// undefined, so INT_MAX is expected. The string "5" is not parsed, so both number getters return
// their defaults. Row names become part of the test names, so they must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreferenceStoreReads,
    testing::Values(
        ReadCase{"IntReadAsFloat", Stored::Int, 3, 0, "", 3, 3.0f, "default"},
        // Whole floats stay floats: 1.0 must not come back as the int 1.
        ReadCase{"WholeFloatStaysFloat", Stored::Float, 0, 1.0f, "", 1, 1.0f, "default"},
        ReadCase{"FloatReadAsIntTruncates", Stored::Float, 0, 2.7f, "", 2, 2.7f, "default"},
        ReadCase{"NegativeFloatTruncatesTowardZero", Stored::Float, 0, -2.7f, "", -2, -2.7f, "default"},
        ReadCase{"HugeFloatClampsToIntRange", Stored::Float, 0, 1.0e20f, "", INT_MAX, 1.0e20f, "default"},
        ReadCase{"StringIsNotANumber", Stored::String, 0, 0, "5", -99, -99.0f, "5"}),
    [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

// JSON has no NaN or infinity. A rejected value leaves an existing key at its old 0.5 and does not
// create a new key.
TEST_F(PreferenceStoreTest, NonFiniteFloatIsIgnoredSoTheFileStaysReadable) {
    {
        PreferenceStore store(path);
        store.SetFloat("zarvek_sfx_vol", 0.5f);
        store.SetFloat("zarvek_sfx_vol", std::numeric_limits<float>::quiet_NaN());
        store.SetFloat("other", std::numeric_limits<float>::infinity());
        EXPECT_EQ(store.GetFloat("zarvek_sfx_vol"), 0.5f);
        EXPECT_FALSE(store.HasKey("other"));
        ASSERT_TRUE(store.Save());
    }
    const PreferenceStore store(path);
    EXPECT_EQ(store.GetFloat("zarvek_sfx_vol"), 0.5f);
    EXPECT_TRUE(store.KeptAsidePath().empty());
}

TEST_F(PreferenceStoreTest, InvalidUtf8StringIsSavedWithReplacementCharacters) {
    {
        PreferenceStore store(path);
        // The byte 0xFF never occurs in valid UTF-8. It comes back as the three bytes EF BF BD,
        // which encode U+FFFD, while the letters before it are kept.
        store.SetString("name", "ab\xff");
        store.SetInt("zarvek_theme", 2);
        ASSERT_TRUE(store.Save());
    }
    const PreferenceStore store(path);
    EXPECT_EQ(store.GetString("name"), "ab\xEF\xBF\xBD");
    EXPECT_EQ(store.GetInt("zarvek_theme"), 2);
}

// --- Bad files ------------------------------------------------------------------------------

// A file the store must refuse to trust, with the bytes it contains.
struct BadFileCase {
    const char* name;
    // Read as a C string, so a row's contents end at the first zero byte.
    const char* contents;
};

void PrintTo(const BadFileCase& c, std::ostream* os) {
    *os << c.name;
}

class PreferenceStoreBadFile : public PreferenceStoreTest, public testing::WithParamInterface<BadFileCase> {};

TEST_P(PreferenceStoreBadFile, StartsEmptyAndKeepsTheFileAside) {
    const std::string contents = GetParam().contents;
    Write(path, contents);

    PreferenceStore store(path);
    // Some rows hold a readable "a": 1 before the bad part. The whole file is refused, so not even
    // that value is loaded.
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_EQ(store.KeptAsidePath(), folder / "prefs.json.corrupt");
    EXPECT_EQ(Read(store.KeptAsidePath()), contents);
    // The file was moved, not copied, which leaves the path free for the next save.
    EXPECT_FALSE(fs::exists(path));

    store.SetInt("a", 1);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(PreferenceStore(path).GetInt("a"), 1);
    EXPECT_EQ(Read(store.KeptAsidePath()), contents) << "saving does not touch the kept file";
}

// An empty file counts as bad, unlike a missing one. 3000000000 is above INT_MAX, 2147483647, and
// 1e300 is above the largest float, about 3.4e38, so both are refused rather than clamped.
INSTANTIATE_TEST_SUITE_P(Cases, PreferenceStoreBadFile,
                         testing::Values(BadFileCase{"Garbage", "\x01\x02not json at all\xff"},
                                         BadFileCase{"Empty", ""},
                                         BadFileCase{"CutOffMidSave", "{\"a\": 1, \"b\": 0."},
                                         BadFileCase{"ArrayInsteadOfObject", "[1, 2, 3]"},
                                         BadFileCase{"BareNumber", "42"},
                                         BadFileCase{"BooleanValue", "{\"a\": true}"},
                                         BadFileCase{"NullValue", "{\"a\": 1, \"b\": null}"},
                                         BadFileCase{"NestedObject", "{\"a\": {\"x\": 1}}"},
                                         BadFileCase{"IntBeyondIntRange", "{\"a\": 3000000000}"},
                                         BadFileCase{"FloatBeyondFloatRange", "{\"a\": 1e300}"}),
                         [](const testing::TestParamInfo<BadFileCase>& info) { return info.param.name; });

// Each temporary store moves the file aside as it is constructed, so every Write starts a new one.
// The third round catches a naming scheme that has only one spare name.
TEST_F(PreferenceStoreTest, LaterBadFileDoesNotOverwriteAnEarlierKeptOne) {
    Write(path, "first bad");
    const fs::path first = PreferenceStore(path).KeptAsidePath();
    Write(path, "second bad");
    const fs::path second = PreferenceStore(path).KeptAsidePath();
    Write(path, "third bad");
    const fs::path third = PreferenceStore(path).KeptAsidePath();

    EXPECT_NE(first, second);
    EXPECT_NE(second, third);
    EXPECT_NE(first, third);
    EXPECT_EQ(Read(first), "first bad");
    EXPECT_EQ(Read(second), "second bad");
    EXPECT_EQ(Read(third), "third bad");
}

// --- Failed saves --------------------------------------------------------------------------

TEST_F(PreferenceStoreTest, SaveOverADirectoryFailsAndLeavesItAlone) {
    PreferenceStore store(path);
    // Created after the store has loaded, so the constructor sees a missing file and the obstacle
    // appears only at save time.
    fs::create_directory(path);
    Write(path / "inside", "x");
    store.SetInt("a", 1);
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(Read(path / "inside"), "x");
    EXPECT_THAT(FolderEntries(), ElementsAre("prefs.json")) << "the temporary file is removed";
}

// A directory already there at load time is not treated as a bad file: nothing is kept aside, and
// only the save reports the problem.
TEST_F(PreferenceStoreTest, DirectoryFoundAtStartIsNotMovedAndSaveFails) {
    fs::create_directory(path);
    PreferenceStore store(path);
    EXPECT_TRUE(store.KeptAsidePath().empty());
    store.SetInt("a", 1);
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(fs::is_directory(path));
}

// Makes every write past `bytes` fail the way a full disk does, for the test's duration.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // Writing past the limit raises SIGXFSZ, which ends the process by default. Once it is
        // ignored, the write returns an error instead, so this has to come before the limit is
        // lowered.
        _oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &_old);
        rlimit limited = _old;
        // Only the soft limit changes. The hard limit stays, so the destructor can raise the soft
        // one again without special rights.
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    // A copy would restore the old settings a second time, possibly in the middle of another
    // limit's scope.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    // Undoes the steps in reverse, so the low limit is never active with the default signal
    // action. The limit covers the whole process, including output redirected to a file, so keep
    // the scope short.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &_old);
        std::signal(SIGXFSZ, _oldHandler);
    }

private:
    rlimit _old{};
    void (*_oldHandler)(int) = nullptr;
};

TEST_F(PreferenceStoreTest, WriteFailingMidwayKeepsTheOldFileWhole) {
    PreferenceStore store(path);
    store.SetInt("zarvek_wins_x", 5);
    ASSERT_TRUE(store.Save());
    const std::string before = Read(path);

    // 4096 characters cannot fit under the 512-byte limit below, so the save runs out of room
    // partway through.
    store.SetString("long", std::string(4096, 'z'));
    {
        const FileSizeLimit limit(512);
        EXPECT_FALSE(store.Save());
    }
    EXPECT_EQ(Read(path), before);
    EXPECT_THAT(FolderEntries(), ElementsAre("prefs.json"));
    EXPECT_EQ(PreferenceStore(path).GetInt("zarvek_wins_x"), 5);

    EXPECT_TRUE(store.Save()) << "values stay in memory and save once the disk has room";
    EXPECT_EQ(PreferenceStore(path).GetString("long").size(), 4096u);
}

TEST_F(PreferenceStoreTest, SaveIntoAReadOnlyFolderFailsAndKeepsTheOldFile) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root ignores folder permissions; the size-limit test covers this path";
    }
    PreferenceStore store(path);
    store.SetInt("a", 1);
    ASSERT_TRUE(store.Save());
    // Without write permission on the folder no entry can be added or renamed in it. prefs.json
    // itself stays writable, so the expected failure relies on Save going through a new file
    // rather than writing over the old one.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    store.SetInt("a", 2);
    EXPECT_FALSE(store.Save());
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(PreferenceStore(path).GetInt("a"), 1);
}

TEST_F(PreferenceStoreTest, EmptyPathKeepsValuesInMemoryOnly) {
    // With parentheses instead of braces this line would declare a function.
    PreferenceStore store{fs::path()};
    store.SetInt("a", 1);
    EXPECT_EQ(store.GetInt("a"), 1);
    EXPECT_FALSE(store.Save());
}

TEST_F(PreferenceStoreTest, DefaultPathIsPrefsJsonInTheUsersZarvekDataFolder) {
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied before the variable changes, because setenv may invalidate the pointer getenv
    // returned.
    const std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
    const fs::path defaultPath = PreferenceStore::DefaultPath();
    // Restored before the checks. A variable that was not set is removed again, since setting it
    // to an empty string would not be the same state.
    old ? ::setenv("XDG_DATA_HOME", saved.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");

    EXPECT_EQ(defaultPath, folder / "Zarvek" / "Zarvek" / "prefs.json");
    // The test folder started empty, so DefaultPath must have created the parent folders itself.
    EXPECT_TRUE(fs::is_directory(defaultPath.parent_path()));
}

} // namespace
} // namespace Zarvek::Platform
