#pragma once

#include <stdexcept>
#include <string>

namespace Zarvek::Platform {

// Thrown by the test driver when a test asks for something that cannot happen on screen:
// a node that is missing, inactive, covered by another or not visible. The message names
// the node and the reason, so the failing test says what went wrong.
class TestDriverError : public std::runtime_error {
public:
    explicit TestDriverError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace Zarvek::Platform
