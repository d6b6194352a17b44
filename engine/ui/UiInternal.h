#pragma once
// Engine-internal helpers shared by the interface toolkit's sources.
#include "engine/core/Math.h"

namespace eng {

// Whether `p` lies in the convex quad `q` (either winding); false for a quad of no area.
bool PointInQuad(const Vec2 q[4], Vec2 p);

// Channel by channel: a tint applied to a colour.
inline Color Mul(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace eng
