// The Debian packages as an operator gets them: CPack builds both from this build tree, they
// are unpacked into a scratch root with dpkg -x, their files and metadata are checked, and the
// unpacked server is started and plays host to a room.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/platform/net/support/RawWsClient.h"
#include "tests/platform/net/support/TestCertificates.h"
#include "tests/server/support/MetricsScrape.h"
#include "tests/server/support/ServerProcess.h"

namespace Zarvek::Testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// Runs a shell command; its output (stdout and stderr) goes to output.
int Shell(const std::string& command, std::string& output) {
    // popen captures only standard output, so the redirection is what brings error messages into
    // the same text for failure reports.
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    char chunk[512];
    output.clear();
    // Each read takes at most 511 characters plus the terminator; longer lines simply arrive in
    // several pieces and are joined.
    while (std::fgets(chunk, sizeof chunk, pipe) != nullptr) {
        output += chunk;
    }
    // pclose returns a wait status, not the exit code, so the code has to be extracted before it
    // can be compared with 0.
    return WEXITSTATUS(::pclose(pipe));
}

std::string ReadFile(const fs::path& path) {
    // Binary mode and a whole-buffer copy keep every byte, which matters because executables and
    // images are read through here too.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Single quotes stop the shell from splitting or expanding the path. This holds for paths that
// contain no single quote themselves.
std::string Quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// Packs and unpacks once for the whole suite; the cases only read the scratch root.
class PackageTest : public ::testing::Test {
public:
    // The order matters: the scratch directory comes first, then packing, then finding both
    // packages, then unpacking. A fatal failure leaves the function early, and SetUp notices the
    // paths that were never set.
    static void SetUpTestSuite() {
        // An array, not a pointer to a literal, because mkdtemp writes the chosen name over the X
        // characters in place.
        char pattern[] = "/tmp/zarvek-package-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        _scratch = pattern;
        std::string log;
        ASSERT_EQ(
            Shell("cpack --config " + Quoted(ZARVEK_CPACK_CONFIG) + " -B " + Quoted(_scratch / "out"), log),
            0)
            << log;
        // The version part of a package's file name is not known here, so the packages are
        // recognised by prefix and suffix. The underscore ends the package name, so
        // "zarvek-server_..." does not match the prefix "zarvek_" and the two cannot be confused.
        for (const fs::directory_entry& entry : fs::directory_iterator(_scratch / "out")) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("zarvek-server_") && name.ends_with(".deb")) {
                _serverDeb = entry.path();
            } else if (name.starts_with("zarvek_") && name.ends_with(".deb")) {
                _gameDeb = entry.path();
            }
        }
        ASSERT_FALSE(_gameDeb.empty()) << log;
        ASSERT_FALSE(_serverDeb.empty()) << log;
        // Both go into the same root, as they would on one machine. dpkg -x only extracts files:
        // it runs no maintainer scripts and needs no root rights or installed dependencies.
        for (const fs::path& deb : {_gameDeb, _serverDeb}) {
            ASSERT_EQ(Shell("dpkg -x " + Quoted(deb) + " " + Quoted(Root()), log), 0) << log;
        }
    }

    static void TearDownTestSuite() {
        // The error_code overload keeps a failed cleanup from throwing out of the teardown.
        std::error_code ignored;
        fs::remove_all(_scratch, ignored);
    }

protected:
    void SetUp() override {
        // Stops a case at once when the suite setup did not find both packages, instead of letting
        // it run commands on empty paths.
        if (_gameDeb.empty() || _serverDeb.empty()) {
            GTEST_FAIL() << "the packages were not built";
        }
    }

    static fs::path Root() { return _scratch / "root"; }

    // Returns dpkg-deb's output unchanged, with its final line break, which is why the callers
    // look for substrings rather than compare for equality.
    static std::string Field(const fs::path& deb, const std::string& field) {
        std::string out;
        EXPECT_EQ(Shell("dpkg-deb -f " + Quoted(deb) + " " + field, out), 0) << out;
        return out;
    }

    // Static, because gtest makes a new fixture object for each case while the packages are built
    // once.
    static inline fs::path _scratch;
    static inline fs::path _gameDeb;
    static inline fs::path _serverDeb;
};

TEST_F(PackageTest, BothPackagesCarryTheirFilesAndDependencies) {
    EXPECT_THAT(Field(_gameDeb, "Package"), HasSubstr("zarvek"));
    EXPECT_THAT(Field(_serverDeb, "Package"), HasSubstr("zarvek-server"));
    // Found by the shared-library scan of each executable.
    const std::string gameDepends = Field(_gameDeb, "Depends");
    for (const char* library : {"libc6", "libsdl2", "libfreetype", "libharfbuzz"}) {
        EXPECT_THAT(gameDepends, HasSubstr(library));
    }
    const std::string serverDepends = Field(_serverDeb, "Depends");
    for (const char* library : {"libc6", "libssl", "libboost-program-options", "adduser"}) {
        EXPECT_THAT(serverDepends, HasSubstr(library));
    }
    EXPECT_THAT(serverDepends, Not(HasSubstr("libsdl2"))) << "the server needs nothing of the game";

    // An empty Contains means that only the file's presence is checked.
    struct Expected {
        std::string Path;
        std::vector<std::string> Contains;
    };
    // Paths have no leading slash: joining an absolute path to Root() would discard the root and
    // look at the host's own files. "\x7f" is a separate literal because the E of "ELF" is a hex
    // digit and would be taken into the escape; the P after "\x89" is not, so that one needs no
    // split.
    const std::vector<Expected> files = {
        {"usr/bin/zarvek",
         {"\x7f"
          "ELF"}},
        {"usr/share/applications/zarvek.desktop", {"[Desktop Entry]", "Exec=zarvek", "Icon=zarvek"}},
        {"usr/share/icons/hicolor/256x256/apps/zarvek.png", {"\x89PNG"}},
        {"usr/share/zarvek/assets/fonts/LiberationSans-Regular.ttf", {}},
        {"usr/share/zarvek/assets/fonts/Righteous-Regular.ttf", {}},
        {"usr/bin/zarvek-server",
         {"\x7f"
          "ELF"}},
        {"usr/lib/systemd/system/zarvek-server.service",
         {"User=zarvek", "ExecStart=/usr/bin/zarvek-server", "ExecReload=/bin/kill -HUP $MAINPID",
          "NoNewPrivileges=yes", "ProtectSystem=strict", "LimitNOFILE="}},
        {"etc/default/zarvek-server", {"ZARVEK_SERVER_OPTIONS="}},
    };
    for (const Expected& file : files) {
        const fs::path path = Root() / file.Path;
        ASSERT_TRUE(fs::is_regular_file(path)) << file.Path;
        const std::string text = ReadFile(path);
        for (const std::string& part : file.Contains) {
            EXPECT_THAT(text, HasSubstr(part)) << file.Path;
        }
    }
    for (const char* executable : {"usr/bin/zarvek", "usr/bin/zarvek-server"}) {
        // The execute bit for others is the one that lets any user run the program.
        const fs::perms perms = fs::status(Root() / executable).permissions();
        EXPECT_NE(perms & fs::perms::others_exec, fs::perms::none) << executable;
        std::string out;
        // ldd resolves libraries against this machine and prints "not found" beside those it
        // cannot locate, so the text is checked and not the exit code.
        Shell("ldd " + Quoted(Root() / executable), out);
        EXPECT_THAT(out, Not(HasSubstr("not found"))) << executable;
    }

    // The server's maintainer script makes its user; the options file survives upgrades.
    std::string out;
    // The control files are not part of what dpkg -x extracts, so they are unpacked separately,
    // beside the root.
    ASSERT_EQ(Shell("dpkg-deb -e " + Quoted(_serverDeb) + " " + Quoted(_scratch / "control"), out), 0) << out;
    EXPECT_THAT(ReadFile(_scratch / "control" / "postinst"), HasSubstr("adduser --system"));
    EXPECT_THAT(ReadFile(_scratch / "control" / "conffiles"), HasSubstr("/etc/default/zarvek-server"));
}

TEST_F(PackageTest, TheUnpackedServerStartsAndHostsARoom) {
    const std::string binary = (Root() / "usr/bin/zarvek-server").string();
    std::string out;
    EXPECT_EQ(Shell(Quoted(binary) + " --version", out), 0);
    EXPECT_THAT(out, HasSubstr("zarvek-server "));

    // Declared before the server and client, so the certificate files exist for as long as either
    // uses them.
    TestCertificates certificates;
    // Port 0 lets the system pick a free port for the metrics, which is then asked for with
    // MetricsPort() below.
    ServerProcess server({"--cert", certificates.ServerCertFile(), "--key", certificates.ServerKeyFile(),
                          "--metrics-port", "0"},
                         binary);
    RawWsClient client(certificates.CaFile());
    ASSERT_TRUE(client.Connect(server.Port())) << client.LastError();
    ASSERT_TRUE(client.Send(R"({"t":"create"})"));
    const std::optional<std::string> answer = client.Read();
    ASSERT_TRUE(answer);
    // A missing "t" gives an empty string and fails the comparison rather than throwing.
    EXPECT_EQ(nlohmann::json::parse(*answer).value("t", ""), "created");
    const std::optional<MetricsScrape::Answer> metrics = MetricsScrape::Get(server.MetricsPort());
    ASSERT_TRUE(metrics);
    // The client is still connected, so its room exists with a single player and is counted as
    // waiting.
    EXPECT_THAT(metrics->Body, HasSubstr("zarvek_rooms{state=\"waiting\"} 1"));
}

} // namespace
} // namespace Zarvek::Testing
