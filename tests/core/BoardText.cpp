/*
 * Converts between boards and their text drawings for the core tests. Parsing runs once over the
 * characters, writing cells as they come and closing a row at each blank; drawing walks the grid
 * and maps each value back. The two character tables must stay inverses of each other, or the
 * round trip fails.
 */
#include "tests/core/BoardText.h"

#include <stdexcept>

namespace Zarvek::Core::Testing {

namespace {

// The sign carries the state: a struck piece has the negative value of the active one, so 'X' is 1
// and 'x' is -1.
int CellValue(char ch) {
    switch (ch) {
    case '.':
        return 0;
    case 'X':
        return 1;
    case 'O':
        return 2;
    case 'x':
        return -1;
    case 'o':
        return -2;
    default:
        throw std::invalid_argument(std::string("Unknown board character '") + ch + "'.");
    }
}

char CellChar(int value) {
    switch (value) {
    case 0:
        return '.';
    case 1:
        return 'X';
    case 2:
        return 'O';
    case -1:
        return 'x';
    case -2:
        return 'o';
    default:
        // A board can hold any number, so an unknown value is drawn as '?' instead of throwing
        // while a failure is being reported.
        return '?';
    }
}

} // namespace

Board ParseBoard(std::string_view text) {
    Board board;
    int row = 0;
    int col = 0;
    // With no cells since the last blank this does nothing, so a line break followed by
    // indentation ends a row just once.
    const auto endRow = [&] {
        if (col == 0) {
            return;
        }
        if (col != Board::Size) {
            throw std::invalid_argument("Board row " + std::to_string(row) + " has " + std::to_string(col) +
                                        " cells.");
        }
        ++row;
        col = 0;
    };
    for (char ch : text) {
        if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n') {
            endRow();
            continue;
        }
        // Both limits are checked before the write, so a drawing that is too large gets a message
        // about its shape and not Set's out_of_range error.
        if (row >= Board::Size) {
            throw std::invalid_argument("Board drawing has more than 8 rows.");
        }
        if (col >= Board::Size) {
            throw std::invalid_argument("Board row " + std::to_string(row) + " has more than 8 cells.");
        }
        board.Set(row, col, CellValue(ch));
        ++col;
    }
    // Closes the last row when the text ends without a blank; after a trailing line break it has
    // no effect.
    endRow();
    if (row != Board::Size) {
        throw std::invalid_argument("Board drawing has " + std::to_string(row) + " rows.");
    }
    return board;
}

std::string DrawBoard(const Board& board) {
    std::string text;
    for (int r = 0; r < Board::Size; ++r) {
        for (int c = 0; c < Board::Size; ++c) {
            text += CellChar(board(r, c));
        }
        text += '\n';
    }
    return text;
}

} // namespace Zarvek::Core::Testing
