#pragma once
// Engine-internal helpers shared by the interface toolkit's sources.
#include "engine/core/Math.h"

namespace eng {

// Whether `p` lies in the convex quad `q` (either winding); false for a quad of no area.
bool PointInQuad(const Vec2 q[4], Vec2 p);

// Equal within 1e-4 canvas units on both axes: layout leaves alone what is already in place.
inline bool NearlySame(Vec2 a, Vec2 b) {
    return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f;
}

// Channel by channel: a tint applied to a colour.
inline Color Mul(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace eng
