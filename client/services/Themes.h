#pragma once

#include <array>
#include <cstddef>

#include "client/services/Theme.h"

namespace Zarvek::Client::Services {

// The five built-in palettes. The position in the table is what the preference store keeps,
// so the order never changes; the table is built on first use and is immutable afterwards.
class Themes {
public:
    static constexpr std::size_t Count = 5;

    static const std::array<Theme, Count>& All();

private:
    // Opaque colour from 8-bit components, as the table is written.
    static constexpr Platform::Color H(int r, int g, int b) { return Platform::Color::FromBytes(r, g, b); }

    static std::array<Theme, Count> Build();
};

} // namespace Zarvek::Client::Services
