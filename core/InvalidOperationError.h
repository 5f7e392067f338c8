#pragma once

#include <stdexcept>

namespace Zarvek::Core {

// Raised by the core when a caller asks for something the current state forbids (a move on an
// occupied cell, a move after the end). Callers check first, so it marks a programming fault;
// what() carries the English message meant for developers.
class InvalidOperationError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

} // namespace Zarvek::Core
