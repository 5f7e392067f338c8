/*
 * Creates a throwaway CA and two server certificates signed by it, using the openssl command line
 * in a random temporary folder that lives as long as the object. The CA has to exist first,
 * because both server certificates are signed with its key.
 */
#include "tests/platform/net/support/TestCertificates.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

namespace Zarvek::Testing {

namespace fs = std::filesystem;

TestCertificates::TestCertificates() {
    std::random_device device;
    _folder =
        fs::temp_directory_path() / ("zarvek-certs-" + std::to_string(device()) + std::to_string(device()));
    fs::create_directories(_folder);
    Run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=Zarvek-Test-CA"
        " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign"
        " -keyout ca.key -out ca.pem");
    MakeServerCert("server", "DNS:localhost,IP:127.0.0.1");
    // Signed by the same CA but valid for another name, so a client connecting to localhost can
    // reject it only by checking the host name.
    MakeServerCert("wrong", "DNS:wrong.invalid");
}

TestCertificates::~TestCertificates() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(_folder, ignored);
}

void TestCertificates::MakeServerCert(const std::string& name, const std::string& altNames) const {
    {
        // The inner scope closes the stream, so the extensions are on disk before openssl reads
        // them.
        std::ofstream extensions(_folder / (name + ".ext"));
        extensions << "subjectAltName=" << altNames << "\n"
                   << "basicConstraints=CA:FALSE\n"
                   << "keyUsage=digitalSignature,keyEncipherment\n"
                   << "extendedKeyUsage=serverAuth\n";
    }
    Run("openssl req -newkey rsa:2048 -nodes -subj /CN=" + name + " -keyout " + name + ".key -out " + name +
        ".csr");
    Run("openssl x509 -req -in " + name + ".csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile " +
        name + ".ext -out " + name + ".pem");
}

void TestCertificates::Run(const std::string& command) const {
    // The cd lets the commands use bare file names.
    const std::string full = "cd '" + _folder.string() + "' && " + command + " >/dev/null 2>&1";
    if (std::system(full.c_str()) != 0) {
        throw std::runtime_error("openssl failed: " + command);
    }
}

} // namespace Zarvek::Testing
