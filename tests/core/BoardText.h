#pragma once

#include <string>
#include <string_view>

#include "core/Board.h"

namespace Zarvek::Core::Testing {

// Boards drawn as text for test fixtures: eight rows of eight cells, top row first, one
// character per cell: '.' empty, 'X' and 'O' active pieces, 'x' and 'o' struck ones. Rows are
// separated by line breaks or blanks, so a fixture can be an indented raw string or one line.
// Parsing throws std::invalid_argument naming the problem when the drawing is malformed.
Board ParseBoard(std::string_view text);

// The same drawing back, eight lines without blanks, so a failed comparison shows the board.
std::string DrawBoard(const Board& board);

} // namespace Zarvek::Core::Testing
