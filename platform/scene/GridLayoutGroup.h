#pragma once

#include "platform/base/Vector2.h"
#include "platform/scene/LayoutGroup.h"

namespace Zarvek::Platform {

// Cells of one size in a fixed number of columns: children fill rows left to right, the
// top row first, each sized to the cell, and the block of cells is placed in the padded
// area by the child alignment. The board's 64 cells are laid out by one.
class GridLayoutGroup : public LayoutGroup {
public:
    explicit GridLayoutGroup(Node& node) : LayoutGroup(node) {}

    Vector2 CellSize() const { return _cellSize; }
    void SetCellSize(Vector2 size);
    Vector2 Spacing() const { return _spacing; }
    void SetSpacing(Vector2 spacing);
    int ColumnCount() const { return _columns; }
    // At least 1.
    void SetColumnCount(int columns);

    void CalculateLayoutInput(LayoutAxis axis) override;
    void SetLayout(LayoutAxis axis) override;

private:
    int RowCount() const;

    Vector2 _cellSize{100.0f, 100.0f};
    Vector2 _spacing;
    int _columns = 1;
};

} // namespace Zarvek::Platform
