/*
 * Lays out the active children of an element as a column, a row or a grid. Arrange gathers the
 * children that have a rectangle, then one branch per axis computes positions and passes them to
 * Place, which writes only real changes. Since it runs on enabling and on every LateUpdate,
 * positions set elsewhere on those children do not last.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ui/RectTransform.h"
#include "engine/ui/UiInternal.h"

namespace eng {

ENG_ENUM(LayoutAxis)

void LayoutGroup::Reflect(TypeBuilder<LayoutGroup>& t) {
    t.field("axis", &LayoutGroup::axis)
        .field("spacing", &LayoutGroup::spacing)
        .field("padding", &LayoutGroup::padding)
        .field("cellSize", &LayoutGroup::cellSize, Between(0, 1e5))
        .field("columns", &LayoutGroup::columns, Between(0, 1000))
        .field("centered", &LayoutGroup::centered)
        .method("Arrange", &LayoutGroup::Arrange);
}
ENG_COMPONENT(LayoutGroup)

namespace {
// Sets only what differs, so that a settled layout costs no relayout.
void Place(RectTransform& rt, Vec2 anchor, Vec2 pivot, Vec2 pos, const Vec2* size) {
    if (!NearlySame(rt.anchorMin(), anchor) || !NearlySame(rt.anchorMax(), anchor))
        rt.setAnchors(anchor, anchor);
    if (!NearlySame(rt.pivot(), pivot)) rt.setPivot(pivot);
    if (size && !NearlySame(rt.sizeDelta(), *size)) rt.setSizeDelta(*size);
    if (!NearlySame(rt.anchoredPosition(), pos)) rt.setAnchoredPosition(pos);
}
}  // namespace

void LayoutGroup::Arrange() {
    std::vector<RectTransform*> items;
    // Inactive children are left out entirely, so they leave no gap.
    for (Transform* ch : transform().children())
        if (ch->object().activeSelf())
            if (auto* rt = ch->object().GetComponent<RectTransform>()) items.push_back(rt);
    if (items.empty()) return;
    auto* own = GetComponent<RectTransform>();
    Vec2 area = own ? own->size() : Vec2{0, 0};

    if (axis == LayoutAxis::Vertical) {
        // The children hang from the top edge with y pointing up, so the column runs into negative
        // values: padding 10, heights of 100 and spacing 20 put the tops at -10 and -130.
        float y = -padding.y;
        for (auto* rt : items) {
            Place(*rt, {0.5f, 1}, {0.5f, 1}, {padding.x, y}, nullptr);
            y -= rt->size().y + spacing;
        }
        return;
    }
    if (axis == LayoutAxis::Horizontal) {
        // Starting at minus one spacing cancels the one added after the last child: two widths of
        // 100 with spacing 20 give 220.
        float total = -spacing;
        for (auto* rt : items)
            total += rt->size().x + spacing;
        // An area of 500 and a total of 220 start the row at 140. A row too wide for the area
        // starts at the padding instead of at a negative offset.
        float x = centered ? std::max(padding.x, (area.x - total) / 2) : padding.x;
        for (auto* rt : items) {
            Place(*rt, {0, 0.5f}, {0, 0.5f}, {x, -padding.y}, nullptr);
            x += rt->size().x + spacing;
        }
        return;
    }
    int cols = std::max(1, columns);
    Vec2 cell = cellSize;
    // If either side of the cell is unset, both grow to fit the largest child; a side that was
    // given acts as a minimum.
    if (cell.x <= 0 || cell.y <= 0) {
        for (auto* rt : items) {
            cell.x = std::max(cell.x, rt->size().x);
            cell.y = std::max(cell.y, rt->size().y);
        }
    }
    // A single short row is centred by what it holds: 2 items in 3 columns count as 2 wide. A
    // short last row under full ones keeps their left edge.
    int used = std::min(cols, static_cast<int>(items.size()));
    float rowWidth = used * cell.x + (used - 1) * spacing;
    float x0 = centered ? std::max(padding.x, (area.x - rowWidth) / 2) : padding.x;
    const bool sized = cellSize.x > 0 && cellSize.y > 0;
    for (size_t i = 0; i < items.size(); ++i) {
        // With 3 columns, index 4 falls in column 1 of row 1. For cells of 100 x 80, spacing 20
        // and no offsets, its centre is at (170, -140).
        int c = static_cast<int>(i) % cols, r = static_cast<int>(i) / cols;
        Vec2 pos{x0 + c * (cell.x + spacing) + cell.x / 2,
                 -padding.y - r * (cell.y + spacing) - cell.y / 2};
        // The pivot is the child's centre, hence the half cells above, and a child smaller than
        // its cell sits in the middle of it. Sizes are imposed only when both sides of cellSize
        // are set.
        Place(*items[i], {0, 1}, {0.5f, 0.5f}, pos, sized ? &cellSize : nullptr);
    }
}

}  // namespace eng
