#pragma once

#include <filesystem>
#include <string>

namespace Zarvek::Testing {

// A throwaway certificate authority and server certificates signed by it, made with the
// openssl tool in a fresh temporary folder that is removed again on destruction. The server
// certificate names "localhost" and 127.0.0.1; a second one names only "wrong.invalid", for
// checking that clients verify host names. Tests give clients CaFile as their extra trust.
class TestCertificates {
public:
    // Throws std::runtime_error when openssl fails.
    TestCertificates();
    ~TestCertificates();
    TestCertificates(const TestCertificates&) = delete;
    TestCertificates& operator=(const TestCertificates&) = delete;

    const std::filesystem::path& Folder() const { return _folder; }
    std::string CaFile() const { return (_folder / "ca.pem").string(); }
    std::string ServerCertFile() const { return (_folder / "server.pem").string(); }
    std::string ServerKeyFile() const { return (_folder / "server.key").string(); }
    std::string WrongNameCertFile() const { return (_folder / "wrong.pem").string(); }
    std::string WrongNameKeyFile() const { return (_folder / "wrong.key").string(); }

private:
    void Run(const std::string& command) const;
    void MakeServerCert(const std::string& name, const std::string& altNames) const;

    std::filesystem::path _folder;
};

} // namespace Zarvek::Testing
