#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace Zarvek::Core {

// The end of a struck triple from which an extended strike runs on: Neg steps against the
// axis direction from the first core cell, Pos along it from the last. Held by
// CaptureResolution; absent for a bare strike.
enum class Side : std::int32_t { Neg = 0, Pos = 1 };

// "Neg" or "Pos"; any other stored value prints as its number.
std::string ToString(Side side);
std::ostream& operator<<(std::ostream& out, Side side);

} // namespace Zarvek::Core
