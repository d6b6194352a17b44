/*
 * Colours are multiplied by the tint on their way to the pen, and shapes that need a changed copy
 * of their points or colours build it in a fixed array on the stack. Blocks are layered from back
 * to front: shadow, ink, then the shaded face.
 */
#include "game/art/TintedPen.h"

#include <algorithm>

using namespace eng;

namespace {
constexpr int kMaxPoints = 64;  // the largest polygon a drawing shades or shadows
}

Color TintedPen::c(Color col) const {
    if (tint.r == 1 && tint.g == 1 && tint.b == 1 && tint.a == 1) return col;
    return {col.r * tint.r, col.g * tint.g, col.b * tint.b, col.a * tint.a};
}

float TintedPen::outline() const {
    // At 50 pixels per unit this gives 0.044. The floor avoids a division by zero.
    return 2.2f / std::max(pen.unit, 1e-3f);
}

void TintedPen::polyGradient(const Vec2* pts, const Color* cols, int n) const {
    Color tinted[kMaxPoints];
    // Points past kMaxPoints are dropped, which keeps the copy inside the array.
    int count = std::min(n, kMaxPoints);
    for (int i = 0; i < count; ++i)
        tinted[i] = c(cols[i]);
    pen.polyGradient(pts, tinted, count);
}

void TintedPen::dropShadow(const Vec2* pts, int n, Vec2 offset, float alpha) const {
    Vec2 moved[kMaxPoints];
    int count = std::min(n, kMaxPoints);
    for (int i = 0; i < count; ++i)
        moved[i] = pts[i] + offset;
    poly(moved, count, Color{0, 0, 0, alpha});
}

void TintedPen::block(const LookInstance& l, Vec2 size, float radius, Color base) const {
    float ow = outline();
    if (l.shadow) rrect({0.06f, -0.08f}, size + Vec2{ow, ow}, radius, Color{0, 0, 0, 0.35f});
    if (l.outline) rrect({0, 0}, size + Vec2{ow * 2, ow * 2}, radius + ow, kInk);
    rrect({0, 0}, size, radius, Shade(base, 1.12f), Shade(base, 0.72f));
}
