#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "core/Pos.h"

namespace Zarvek::Core {

// The 8 x 8 grid of a match, row-major, one int per cell: 0 empty, 1 or 2 an active piece of
// X or O, -1 or -2 a struck piece of X or O (struck pieces stay on the board for good). Owned
// by a GameState, read by the rules, the bot and the views. It is a plain value: copying it
// (or Clone) copies the grid. Every cell access checks both indices and throws
// std::out_of_range for a cell off the board, because callers only ever pass board cells.
class Board {
public:
    static constexpr std::int32_t Size = 8;
    static constexpr std::int32_t CellCount = Size * Size;

    // The empty cells in row-major order, read from the live grid while walked: a board
    // changed during the walk shows its new cells to the rest of the walk.
    class EmptyCellRange {
    public:
        class Iterator {
        public:
            using value_type = Pos;
            using difference_type = std::ptrdiff_t;

            Iterator() = default;
            Pos operator*() const { return {_index / Size, _index % Size}; }
            Iterator& operator++() {
                _index = _board->NextEmpty(_index + 1);
                return *this;
            }
            Iterator operator++(int) {
                Iterator before = *this;
                ++*this;
                return before;
            }
            bool operator==(const Iterator& o) const { return _index == o._index; }

        private:
            friend class EmptyCellRange;
            Iterator(const Board* board, std::int32_t index) : _board(board), _index(index) {}
            const Board* _board = nullptr;
            std::int32_t _index = CellCount;
        };

        Iterator begin() const { return {_board, _board->NextEmpty(0)}; }
        Iterator end() const { return {_board, CellCount}; }

    private:
        friend class Board;
        explicit EmptyCellRange(const Board* board) : _board(board) {}
        const Board* _board;
    };

    Board() = default;

    // The cell value at row r, column c.
    std::int32_t operator()(std::int32_t r, std::int32_t c) const { return _c[Index(r, c)]; }
    std::int32_t operator[](Pos p) const { return _c[Index(p.R, p.C)]; }

    static constexpr bool InBounds(std::int32_t r, std::int32_t c) {
        return r >= 0 && r < Size && c >= 0 && c < Size;
    }
    static constexpr bool InBounds(Pos p) { return InBounds(p.R, p.C); }

    bool IsEmpty(std::int32_t r, std::int32_t c) const { return (*this)(r, c) == 0; }
    bool IsEmpty(Pos p) const { return (*this)[p] == 0; }
    bool IsActive(std::int32_t r, std::int32_t c) const { return (*this)(r, c) > 0; }

    // Writes v as given; the cell encoding is the caller's business.
    void Set(std::int32_t r, std::int32_t c, std::int32_t v) { _c[Index(r, c)] = v; }
    void Set(Pos p, std::int32_t v) { _c[Index(p.R, p.C)] = v; }

    // True when any cell is empty; stops at the first empty cell.
    bool HasEmpty() const { return NextEmpty(0) < CellCount; }
    EmptyCellRange EmptyCells() const { return EmptyCellRange(this); }

    Board Clone() const { return *this; }

    bool operator==(const Board&) const = default;

private:
    static std::size_t Index(std::int32_t r, std::int32_t c) {
        if (!InBounds(r, c)) {
            ThrowOffBoard(r, c);
        }
        return static_cast<std::size_t>(r * Size + c);
    }
    [[noreturn]] static void ThrowOffBoard(std::int32_t r, std::int32_t c);
    // The first empty cell index at or after from, or CellCount.
    std::int32_t NextEmpty(std::int32_t from) const {
        while (from < CellCount && _c[static_cast<std::size_t>(from)] != 0) {
            ++from;
        }
        return from;
    }

    std::array<std::int32_t, CellCount> _c{};
};

static_assert(std::forward_iterator<Board::EmptyCellRange::Iterator>);

} // namespace Zarvek::Core
