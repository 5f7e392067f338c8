/*
 * Lays children out in equal cells, one axis at a time: CalculateLayoutInput reports the space the
 * grid wants, and SetLayout gives each child its offset and cell size. The setters mark the layout
 * dirty only when a value really changes.
 */
#include "platform/scene/GridLayoutGroup.h"

#include <algorithm>

namespace Zarvek::Platform {

void GridLayoutGroup::SetCellSize(Vector2 size) {
    if (_cellSize != size) {
        _cellSize = size;
        MarkLayoutDirty();
    }
}

void GridLayoutGroup::SetSpacing(Vector2 spacing) {
    if (_spacing != spacing) {
        _spacing = spacing;
        MarkLayoutDirty();
    }
}

void GridLayoutGroup::SetColumnCount(int columns) {
    // Zero columns would make RowCount and SetLayout divide by zero.
    columns = std::max(columns, 1);
    if (_columns != columns) {
        _columns = columns;
        MarkLayoutDirty();
    }
}

int GridLayoutGroup::RowCount() const {
    const int count = static_cast<int>(LayoutChildren().size());
    // Rounds up: 7 children in 3 columns give (7 + 2) / 3 = 3 rows, and no children give 0.
    return (count + _columns - 1) / _columns;
}

void GridLayoutGroup::CalculateLayoutInput(LayoutAxis axis) {
    LayoutGroup::CalculateLayoutInput(axis);
    // The grid always offers its full column count across, and as many rows as it needs.
    float size = PaddingOn(axis);
    if (axis == LayoutAxis::Horizontal) {
        size += _cellSize.x * static_cast<float>(_columns) + _spacing.x * static_cast<float>(_columns - 1);
    } else {
        const int rows = RowCount();
        // With no rows, the gap term would be negative and eat into the padding.
        if (rows > 0) {
            size += _cellSize.y * static_cast<float>(rows) + _spacing.y * static_cast<float>(rows - 1);
        }
    }
    SetLayoutInputForAxis(size, size, -1.0f, axis);
}

void GridLayoutGroup::SetLayout(LayoutAxis axis) {
    const auto& children = LayoutChildren();
    const int count = static_cast<int>(children.size());
    if (count == 0) {
        return;
    }
    const bool horizontal = axis == LayoutAxis::Horizontal;
    // The block is as wide as the columns actually used and as tall as its rows.
    const int cells = horizontal ? std::min(_columns, count) : RowCount();
    const float cell = horizontal ? _cellSize.x : _cellSize.y;
    const float gap = horizontal ? _spacing.x : _spacing.y;
    // Gaps lie only between cells: 3 cells of 100 with a gap of 10 need 320.
    const float required = cell * static_cast<float>(cells) + gap * static_cast<float>(cells - 1);
    const float start = StartOffset(axis, required);
    for (int i = 0; i < count; ++i) {
        // With 3 columns, child 7 (counted from 0) goes to column 7 % 3 = 1 of row 7 / 3 = 2.
        const int index = horizontal ? i % _columns : i / _columns;
        SetChildAlongAxis(*children[static_cast<std::size_t>(i)], axis,
                          start + (cell + gap) * static_cast<float>(index), cell);
    }
}

} // namespace Zarvek::Platform
