/*
 * Reports an access outside the grid, apart from the inline index check.
 */
#include "core/Board.h"

#include <stdexcept>

namespace Zarvek::Core {

void Board::ThrowOffBoard(std::int32_t r, std::int32_t c) {
    throw std::out_of_range("Board cell " + Pos(r, c).ToString() + " is outside the 8 x 8 grid.");
}

} // namespace Zarvek::Core
