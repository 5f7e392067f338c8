#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/platform/net/support/RawWsClient.h"
#include "tests/platform/net/support/TestCertificates.h"

namespace Zarvek::Testing {

// Base of the suites that run the real server over TLS: one throwaway CA and server
// certificate per suite, since making them is the slow part of a case, and the arguments that
// hand them to the server.
class TlsServerTest : public ::testing::Test {
public:
    static void SetUpTestSuite() { Certificates = new TestCertificates(); }
    static void TearDownTestSuite() {
        delete Certificates;
        Certificates = nullptr;
    }

protected:
    static inline TestCertificates* Certificates = nullptr;

    static std::vector<std::string> TlsArguments(std::vector<std::string> extra = {}) {
        std::vector<std::string> all = {"--cert", Certificates->ServerCertFile(), "--key",
                                        Certificates->ServerKeyFile()};
        all.insert(all.end(), extra.begin(), extra.end());
        return all;
    }
};

// The next message a raw client reads, which must be of the given type; a missing one is a
// failure of the case and reads as an empty object, so the case goes on to report the rest.
inline nlohmann::json Next(RawWsClient& client, const std::string& type) {
    const std::optional<std::string> text = client.Read();
    if (!text) {
        ADD_FAILURE() << "no \"" << type << "\" arrived: " << client.LastError();
        return nlohmann::json::object();
    }
    nlohmann::json message = nlohmann::json::parse(*text);
    EXPECT_EQ(message.value("t", ""), type) << *text;
    return message;
}

} // namespace Zarvek::Testing
