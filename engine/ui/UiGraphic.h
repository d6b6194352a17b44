#pragma once
// A picture of its own on the interface: a component that draws itself inside its element's
// rectangle after the element's image and before its text (character previews, sparks).
#include "engine/core/Object.h"
#include "engine/render/Painter.h"

namespace eng {

class UiGraphic : public Component {
public:
    // `corners`: the rectangle in window pixels, counter-clockwise from the lower left;
    // `tint`: the fades and button tints of the element and its parents; `pixelsPerUnit`: window
    // pixels per canvas unit.
    virtual void DrawOnCanvas(Painter& painter, const Vec2 corners[4], Color tint,
                              float pixelsPerUnit) const = 0;
};

}  // namespace eng
