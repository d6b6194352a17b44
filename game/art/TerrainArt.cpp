// The ground of a level: brick bases, walls, rock and loose stones.
#include "game/art/TerrainArt.h"

#include <algorithm>
#include <cmath>

#include "game/art/TintedPen.h"

using namespace eng;

namespace {

// An irregular outline around the origin, stable for the seed.
void Lumpy(Vec2* out, uint32_t seed, Vec2 radii, int points, float rough) {
    // Points sit at equal angles and only their distance from the centre varies, so the outline
    // goes round once without crossing itself. Mixing the index into the seed gives each point its
    // own hash, and the same seed repeats the same shape on every draw.
    for (int i = 0; i < points; ++i) {
        float t = 2 * kPi * static_cast<float>(i) / points;
        // The factor is centred on 1: with rough 0.12, a hash of 0 gives 0.88, 0.5 gives 1 and 1
        // gives 1.12.
        float k = 1 - rough + rough * 2 * Hash01(seed * 31u + static_cast<uint32_t>(i));
        out[i] = {std::cos(t) * radii.x * k, std::sin(t) * radii.y * k};
    }
}

}  // namespace

void TerrainArt::DrawBase(const TintedPen& pen, const LookInstance& l) {
    Vec2 s = l.size;
    Color stone = Own(l, Rgb(0x8a6a52));
    pen.block(l, s, std::min(s.y * 0.3f, 0.14f), stone);
    // Bricks: seams every ~0.7 units, two courses when thick enough.
    float ow = pen.outline();
    // A base 0.6 high gets two courses of 0.3; one 0.5 high keeps a single course.
    int courses = s.y > 0.55f ? 2 : 1;
    float ch = s.y / courses;
    Color seam = Shade(stone, 0.5f).withAlpha(0.8f);
    for (int c = 0; c < courses; ++c) {
        float y0 = -s.y / 2 + c * ch;
        if (c > 0) pen.line({-s.x / 2 + ow, y0}, {s.x / 2 - ow, y0}, ow * 0.9f, seam);
        float brick = 0.75f;
        // The second course shifts by half a brick, 0.375, so that its joints fall between those
        // below.
        float offset = (c % 2) * brick / 2;
        // For a base 3 wide the lower joints fall at -0.75, 0 and 0.75, the upper ones at -1.125,
        // -0.375, 0.375 and 1.125. Stopping 0.1 short keeps a joint off the right edge.
        for (float x = -s.x / 2 + brick - offset; x < s.x / 2 - 0.1f; x += brick)
            pen.line({x, y0 + ow}, {x, y0 + ch - ow}, ow * 0.9f, seam);
    }
    // Moss and a lit top edge.
    pen.rrect({0, s.y / 2 - s.y * 0.12f}, {s.x - ow * 2, s.y * 0.16f}, s.y * 0.08f,
              Own2(l, Rgb(0x9bc46a)).withAlpha(0.9f), Own2(l, Rgb(0x5d8a3a)).withAlpha(0.9f));
    // Grit scales with width, three specks per unit, and the upper limit bounds the work for a
    // very wide base.
    for (int i = 0; i < eng::ClampToInt(s.x * 3, 0, 3000); ++i) {
        float x = -s.x / 2 + 0.15f + Hash01(l.seed + i * 7u) * (s.x - 0.3f);
        float y = -s.y / 2 + 0.08f + Hash01(l.seed + i * 13u) * (s.y - 0.25f);
        pen.circle({x, y}, 0.025f + 0.02f * Hash01(l.seed + i), Shade(stone, 0.6f).withAlpha(0.7f));
    }
}

void TerrainArt::DrawWall(const TintedPen& pen, const LookInstance& l) {
    Vec2 s = l.size;
    Color brick = Own(l, Rgb(0x7a4a36));
    // The darkened block is the mortar: it stays visible wherever the bricks drawn over it leave a
    // gap.
    pen.block(l, s, 0.06f, Shade(brick, 0.6f));
    float ow = pen.outline();
    float bh = 0.42f, bw = 0.85f;
    int row = 0;
    for (float y = -s.y / 2 + ow; y < s.y / 2 - ow - 0.05f; y += bh, ++row) {
        float off = (row % 2) * bw / 2;
        // Odd rows start half a brick outside the left edge; the clipping below cuts that brick
        // down to the wall.
        for (float x = -s.x / 2 + ow - off; x < s.x / 2 - ow; x += bw) {
            float x0 = std::max(x, -s.x / 2 + ow), x1 = std::min(x + bw, s.x / 2 - ow);
            float y1 = std::min(y + bh, s.y / 2 - ow);
            // Slivers left by the clipping are dropped, since the insets below need some width and
            // height to work on.
            if (x1 - x0 < 0.05f || y1 - y < 0.05f) continue;
            float k =
                0.85f + 0.3f * Hash01(l.seed + static_cast<uint32_t>(row * 97 + x * 31 + 500));
            Vec2 c{(x0 + x1) / 2, (y + y1) / 2};
            // Each brick gives up 0.7 of an outline width per side, which leaves 1.4 between
            // neighbours.
            Vec2 sz{x1 - x0 - ow * 1.4f, y1 - y - ow * 1.4f};
            pen.rrect(c, sz, 0.05f, Shade(brick, 1.15f * k), Shade(brick, 0.8f * k));
            pen.line({c.x - sz.x / 2 + 0.05f, c.y + sz.y / 2 - 0.03f},
                     {c.x + sz.x / 2 - 0.05f, c.y + sz.y / 2 - 0.03f}, ow * 0.8f,
                     Color{1, 0.9f, 0.75f, 0.18f});
        }
    }
}

void TerrainArt::DrawRock(const TintedPen& pen, const LookInstance& l) {
    Vec2 s = l.size;
    Color rock = Own(l, Rgb(0x5a4436));
    constexpr int n = 14;
    Vec2 pts[n], big[n];
    Color cols[n];
    Lumpy(pts, l.seed + 3, s / 2, n, 0.12f);
    float ow = pen.outline();
    for (int i = 0; i < n; ++i)
        big[i] = pts[i] * (1 + ow * 2 / std::max(s.x, 0.01f));
    // The enlarged ink shape must go down before the fill, which then leaves only a rim of it
    // showing. At half the width the rim is one outline wide: s.x / 2 times ow * 2 / s.x is ow.
    pen.poly(big, n, kInk);
    // Brightness follows height, from 0.75 at the bottom to 1.25 at the top; the clamp holds
    // points that the roughness pushes past the nominal size.
    for (int i = 0; i < n; ++i)
        cols[i] = Shade(rock, 0.75f + 0.5f * Clamp01(pts[i].y / s.y + 0.5f));
    pen.polyGradient(pts, cols, n);
    // Strata and specks.
    for (int i = 1; i < 4; ++i) {
        float y = -s.y / 2 + s.y * i / 4.0f + (Hash01(l.seed + i) - 0.5f) * 0.1f;
        // This is the half-width of an ellipse at height y, cut to 0.8 to draw the ends in from
        // the uneven edge. The max keeps the square root from a negative number when the jitter
        // moves y beyond a thin rock.
        float half = s.x / 2 * std::sqrt(std::max(0.0f, 1 - 4 * y * y / (s.y * s.y))) * 0.8f;
        pen.line({-half, y}, {half, y + 0.05f}, ow, Shade(rock, 0.55f).withAlpha(0.6f));
    }
    for (int i = 0; i < 10; ++i) {
        Vec2 q{(Hash01(l.seed + i * 5u) - 0.5f) * s.x * 0.7f,
               (Hash01(l.seed + i * 9u) - 0.5f) * s.y * 0.7f};
        pen.circle(q, 0.03f, Shade(rock, 1.4f).withAlpha(0.5f));
    }
}

void TerrainArt::DrawStone(const TintedPen& pen, const LookInstance& l) {
    // Only the width sets the size of a stone; size.y is not read.
    float r = l.size.x / 2;
    Color grey = Own(l, Rgb(0x8e8a86));
    constexpr int n = 9;
    Vec2 pts[n], moved[n];
    Lumpy(pts, l.seed + 11, {r, r * 0.92f}, n, 0.1f);
    float ow = pen.outline();
    if (l.shadow) pen.dropShadow(pts, n, {0.05f, -0.07f}, 0.35f);
    for (int i = 0; i < n; ++i)
        moved[i] = pts[i] * (1 + ow / std::max(r, 0.01f));
    pen.poly(moved, n, kInk);
    // Facets: a fan of triangles shaded by their direction to the light (top left).
    Vec2 c{-r * 0.15f, r * 0.15f};
    for (int i = 0; i < n; ++i) {
        Vec2 a = pts[i], b = pts[(i + 1) % n];
        Vec2 mid = (a + b) / 2;
        // The light vector has length 1, so the dot product runs from -1 to 1, light from 0.1 to
        // 1, and the facet's shade from 0.71 to 1.25.
        float light = Clamp01(0.55f + 0.45f * (mid.normalized().dot(Vec2{-0.6f, 0.8f})));
        pen.poly({c, a, b}, Shade(grey, 0.65f + 0.6f * light));
    }
    pen.circle(c + Vec2{-r * 0.2f, r * 0.2f}, r * 0.12f, Color{1, 1, 1, 0.25f});
    pen.line({r * 0.1f, -r * 0.1f}, {r * 0.45f, -r * 0.35f}, ow * 0.8f, Shade(grey, 0.45f));
}
