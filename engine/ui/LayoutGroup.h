#pragma once
// Lines up the active children of an element in sibling order: a column from the top, a row
// from the left, or a grid filled row by row from the top left (entries made from a template at
// run time, shop cards). Children are placed every frame, so entries added or hidden are laid
// out at once; a child's own position is overridden (sizes too, in a grid with a cell size).
#include "engine/core/Enum.h"
#include "engine/core/Object.h"

namespace eng {

ENG_ENUM_CLASS(LayoutAxis, Vertical, Horizontal, Grid)

class LayoutGroup : public Component {
public:
    // ---- data fields ----
    LayoutAxis axis = LayoutAxis::Vertical;  // "axis": "Vertical", "Horizontal" or "Grid"
    float spacing = 20;                      // "spacing", canvas units between children
    Vec2 padding{0, 0};                      // "padding": space before the first child (x, y)
    Vec2 cellSize{0, 0};                     // "cellSize": grid cells; 0 keeps each child's size
    int columns = 3;                         // "columns" of a grid
    bool centered = true;                    // "centered": the block centred across its axis

    static void Reflect(TypeBuilder<LayoutGroup>& t);

    // Places the children now.
    void Arrange();
    void OnEnable() override { Arrange(); }
    void LateUpdate() override { Arrange(); }
};

}  // namespace eng
