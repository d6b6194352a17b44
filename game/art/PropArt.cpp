// The props of a level: platforms, pins, lifts, gems, bombs, stones, chests, coins, keys, walls,
// rock, magic holes, emoji reactions and labels.
#include "game/art/PropArt.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/render/LookDraw.h"

namespace {

using namespace eng;

// The order of these values carries no meaning, because names are matched through the table in
// EmojiNamed. A new face needs a value here, a row in that table and a case in the switch of
// DrawEmoji; without the row its name silently gives the happy face.
enum class Emoji { happy, sad, angry, love, surprise, skull, laugh, cry, cool, sleepy };

// The emoji a look's `picture` names; a happy face for no name or an unknown one.
Emoji EmojiNamed(std::string_view name) {
    // Matching is exact and case-sensitive, so "Sad" finds no row and ends up as the happy face.
    static const std::pair<std::string_view, Emoji> kEmoji[] = {
        {"happy", Emoji::happy},  {"sad", Emoji::sad},           {"angry", Emoji::angry},
        {"love", Emoji::love},    {"surprise", Emoji::surprise}, {"skull", Emoji::skull},
        {"laugh", Emoji::laugh},  {"cry", Emoji::cry},           {"cool", Emoji::cool},
        {"sleepy", Emoji::sleepy}};
    for (const auto& [n, e] : kEmoji)
        if (n == name) return e;
    return Emoji::happy;
}

// Shapes get their outline by being drawn twice: first a slightly larger one in this colour, then
// the fill on top, so that only the rim stays visible. The ink must therefore come before the
// fill.
const Color kInk = Rgb(0x1a0f0a);  // outline colour: a warm near-black

// An alpha of 0 means "no colour set" and picks the prop's default. A look therefore can't ask for
// a fully transparent colour; the smallest alpha above 0 is kept as given.
Color Own(const LookInstance& l, Color fallback) {
    return l.color.a > 0 ? l.color : fallback;
}
// The same rule for the second colour, which the props use for accents such as moss, chest bands
// or a lens.
Color Own2(const LookInstance& l, Color fallback) {
    return l.color2.a > 0 ? l.color2 : fallback;
}
// Outline width in the pen's local units: the larger pen.unit is, the smaller the result, for
// example 0.02 at a unit of 110. The floor of 1e-3 keeps a pen scaled down to nothing from
// dividing by zero. Take it from the pen that does the drawing, since a sub-pen may have another
// scale.
float Outline(const Pen& pen) {
    return 2.2f / std::max(pen.unit, 1e-3f);
}

// A rounded block with outline, drop shadow, top light and bottom shade.
void Block(const Pen& pen, const LookInstance& l, Vec2 size, float radius, Color base) {
    // The order is shadow, ink, fill, each covering the one before. A size counts both sides, so a
    // rim of `ow` adds twice `ow` to it, while the corner radius grows by `ow` once to keep the
    // rim even round the corners. Shadow and ink obey the look's own switches.
    float ow = Outline(pen);
    if (l.shadow) pen.rrect({0.06f, -0.08f}, size + Vec2{ow, ow}, radius, Color{0, 0, 0, 0.35f});
    if (l.outline) pen.rrect({0, 0}, size + Vec2{ow * 2, ow * 2}, radius + ow, kInk);
    pen.rrect({0, 0}, size, radius, Shade(base, 1.12f), Shade(base, 0.72f));
}

void DrawBase(const Pen& pen, const LookInstance& l) {
    Vec2 s = l.size;
    Color stone = Own(l, Rgb(0x8a6a52));
    // The corner radius follows the thickness up to a cap: a platform 0.3 thick gets 0.09, and one
    // 0.6 thick gets 0.14 instead of 0.18.
    Block(pen, l, s, std::min(s.y * 0.3f, 0.14f), stone);
    // Bricks: seams every ~0.7 units, two courses when thick enough.
    float ow = Outline(pen);
    // Above a thickness of 0.55 the platform is split into two equal courses, so 0.6 gives two of
    // 0.3; anything thinner is one course of the full height.
    int courses = s.y > 0.55f ? 2 : 1;
    float ch = s.y / courses;
    Color seam = Shade(stone, 0.5f).withAlpha(0.8f);
    for (int c = 0; c < courses; ++c) {
        float y0 = -s.y / 2 + c * ch;
        if (c > 0) pen.line({-s.x / 2 + ow, y0}, {s.x / 2 - ow, y0}, ow * 0.9f, seam);
        float brick = 0.75f;
        // The upper course is shifted by half a brick, 0.375, so that its upright seams don't line
        // up with those below.
        float offset = (c % 2) * brick / 2;
        // The first seam stands one brick in from the left end, and the margin of 0.1 stops one
        // from falling on the right end. A platform 3 wide has seams at -0.75, 0 and 0.75 in the
        // lower course, and at -1.125, -0.375, 0.375 and 1.125 in the upper.
        for (float x = -s.x / 2 + brick - offset; x < s.x / 2 - 0.1f; x += brick)
            pen.line({x, y0 + ow}, {x, y0 + ch - ow}, ow * 0.9f, seam);
    }
    // Moss and a lit top edge.
    pen.rrect({0, s.y / 2 - s.y * 0.12f}, {s.x - ow * 2, s.y * 0.16f}, s.y * 0.08f,
              Own2(l, Rgb(0x9bc46a)).withAlpha(0.9f), Own2(l, Rgb(0x5d8a3a)).withAlpha(0.9f));
    // Three specks per unit of width, so 12 on a platform 4 wide, with a ceiling of 3000 that
    // bounds the work for a huge one. Their places come from the seed and not from a running
    // random source, so they stay still from frame to frame.
    for (int i = 0; i < eng::ClampToInt(s.x * 3, 0, 3000); ++i) {
        float x = -s.x / 2 + 0.15f + Hash01(l.seed + i * 7u) * (s.x - 0.3f);
        float y = -s.y / 2 + 0.08f + Hash01(l.seed + i * 13u) * (s.y - 0.25f);
        pen.circle({x, y}, 0.025f + 0.02f * Hash01(l.seed + i), Shade(stone, 0.6f).withAlpha(0.7f));
    }
}

void DrawWall(const Pen& pen, const LookInstance& l) {
    Vec2 s = l.size;
    Color brick = Own(l, Rgb(0x7a4a36));
    // This darkened block is the mortar: the bricks drawn over it are a little smaller than their
    // cells, and it shows through the gaps.
    Block(pen, l, s, 0.06f, Shade(brick, 0.6f));
    float ow = Outline(pen);
    float bh = 0.42f, bw = 0.85f;
    int row = 0;
    // Rows are laid from the bottom up, inside the outline. The top row is cut to whatever height
    // is left.
    for (float y = -s.y / 2 + ow; y < s.y / 2 - ow - 0.05f; y += bh, ++row) {
        // Odd rows start half a brick (0.425) further left, outside the wall. The clamping below
        // then cuts their first brick, which gives the staggered bond with flush ends.
        float off = (row % 2) * bw / 2;
        for (float x = -s.x / 2 + ow - off; x < s.x / 2 - ow; x += bw) {
            float x0 = std::max(x, -s.x / 2 + ow), x1 = std::min(x + bw, s.x / 2 - ow);
            float y1 = std::min(y + bh, s.y / 2 - ow);
            // A brick that clamping has cut to a sliver thinner than 0.05 is left out, and the
            // mortar shows there instead.
            if (x1 - x0 < 0.05f || y1 - y < 0.05f) continue;
            // A tone factor from 0.85 to 1.15, used for both ends of the brick's gradient. It
            // depends only on the seed and the brick's place, so the pattern doesn't flicker.
            float k =
                0.85f + 0.3f * Hash01(l.seed + static_cast<uint32_t>(row * 97 + x * 31 + 500));
            Vec2 c{(x0 + x1) / 2, (y + y1) / 2};
            Vec2 sz{x1 - x0 - ow * 1.4f, y1 - y - ow * 1.4f};
            pen.rrect(c, sz, 0.05f, Shade(brick, 1.15f * k), Shade(brick, 0.8f * k));
            pen.line({c.x - sz.x / 2 + 0.05f, c.y + sz.y / 2 - 0.03f},
                     {c.x + sz.x / 2 - 0.05f, c.y + sz.y / 2 - 0.03f}, ow * 0.8f,
                     Color{1, 0.9f, 0.75f, 0.18f});
        }
    }
}

// An irregular outline around the origin, stable for the seed.
void Lumpy(Vec2* out, uint32_t seed, Vec2 radii, int points, float rough) {
    // The points go round once at equal angles starting from +x, and only their distance varies,
    // so the outline can't cross itself. With `rough` at 0.12 the distance is 0.88 to 1.12 times
    // the radius, which means a point can lie outside the nominal size. `out` must have room for
    // `points` entries.
    for (int i = 0; i < points; ++i) {
        float t = 2 * kPi * static_cast<float>(i) / points;
        float k = 1 - rough + rough * 2 * Hash01(seed * 31u + static_cast<uint32_t>(i));
        out[i] = {std::cos(t) * radii.x * k, std::sin(t) * radii.y * k};
    }
}

// A lumpy ellipse of 14 corners. The `shadow` and `outline` switches aren't read here: a rock has
// no drop shadow, and its ink rim is drawn regardless.
void DrawRock(const Pen& pen, const LookInstance& l) {
    Vec2 s = l.size;
    Color rock = Own(l, Rgb(0x5a4436));
    constexpr int n = 14;
    Vec2 pts[n], big[n];
    Color cols[n];
    Lumpy(pts, l.seed + 3, s / 2, n, 0.12f);
    float ow = Outline(pen);
    for (int i = 0; i < n; ++i)
        big[i] = pts[i] * (1 + ow * 2 / std::max(s.x, 0.01f));
    pen.poly(big, n, kInk);
    // The shade of each corner follows its height, from 0.75 at the bottom to 1.25 at the top. The
    // clamp is needed because the roughness can push a corner above or below half the size.
    for (int i = 0; i < n; ++i)
        cols[i] = Shade(rock, 0.75f + 0.5f * Clamp01(pts[i].y / s.y + 0.5f));
    pen.polyGradient(pts, cols, n);
    // Strata and specks.
    for (int i = 1; i < 4; ++i) {
        // The three lines lie near a quarter, a half and three quarters of the height, each moved
        // by up to 0.05 either way.
        float y = -s.y / 2 + s.y * i / 4.0f + (Hash01(l.seed + i) - 0.5f) * 0.1f;
        // Half the width of the ellipse at this height, less a fifth so that the line stays clear
        // of the uneven rim. At a quarter of the height the root is 0.87, so the line reaches 0.35
        // of the full width to each side. The max keeps the root's argument from going negative
        // when the shift carries `y` past the ellipse.
        float half = s.x / 2 * std::sqrt(std::max(0.0f, 1 - 4 * y * y / (s.y * s.y))) * 0.8f;
        pen.line({-half, y}, {half, y + 0.05f}, ow, Shade(rock, 0.55f).withAlpha(0.6f));
    }
    for (int i = 0; i < 10; ++i) {
        Vec2 q{(Hash01(l.seed + i * 5u) - 0.5f) * s.x * 0.7f,
               (Hash01(l.seed + i * 9u) - 0.5f) * s.y * 0.7f};
        pen.circle(q, 0.03f, Shade(rock, 1.4f).withAlpha(0.5f));
    }
}

// Only `size.x` counts: it is the diameter, and the height is 0.92 of it whatever `size.y` says.
void DrawStone(const Pen& pen, const LookInstance& l) {
    float r = l.size.x / 2;
    Color grey = Own(l, Rgb(0x8e8a86));
    constexpr int n = 9;
    Vec2 pts[n], moved[n];
    Lumpy(pts, l.seed + 11, {r, r * 0.92f}, n, 0.1f);
    float ow = Outline(pen);
    if (l.shadow) {
        for (int i = 0; i < n; ++i)
            moved[i] = pts[i] + Vec2{0.05f, -0.07f};
        pen.poly(moved, n, Color{0, 0, 0, 0.35f});
    }
    // `moved` is reused: the shadow polygon has already been drawn from it, so it can now hold the
    // enlarged corners of the ink rim.
    for (int i = 0; i < n; ++i)
        moved[i] = pts[i] * (1 + ow / std::max(r, 0.01f));
    pen.poly(moved, n, kInk);
    // Facets: a fan of triangles shaded by their direction to the light (top left).
    Vec2 c{-r * 0.15f, r * 0.15f};
    // Each triangle joins the off-centre point `c` to one side of the outline, and the modulo
    // closes the fan from the last corner to the first. The light direction has length 1, so the
    // dot product runs from -1 to 1, `light` from 0.1 to 1 and the shade from 0.71 to 1.25.
    for (int i = 0; i < n; ++i) {
        Vec2 a = pts[i], b = pts[(i + 1) % n];
        Vec2 mid = (a + b) / 2;
        float light = Clamp01(0.55f + 0.45f * (mid.normalized().dot(Vec2{-0.6f, 0.8f})));
        pen.poly({c, a, b}, Shade(grey, 0.65f + 0.6f * light));
    }
    pen.circle(c + Vec2{-r * 0.2f, r * 0.2f}, r * 0.12f, Color{1, 1, 1, 0.25f});
    pen.line({r * 0.1f, -r * 0.1f}, {r * 0.45f, -r * 0.35f}, ow * 0.8f, Shade(grey, 0.45f));
}

// The longer side of `size` is the length and the shorter one the thickness, whichever axis they
// were given on. `direction` alone decides how the pin lies: a size of 0.2 by 3 with direction
// right is still drawn flat.
void DrawPin(const Pen& base, const LookInstance& l) {
    // Local frame: the rod lies along +x with the handle at +x (the pulled end).
    float len = std::max(l.size.x, l.size.y), th = std::min(l.size.x, l.size.y);
    float rad = 0;
    switch (l.direction) {
        case LookDirection::right:
            rad = 0;
            break;
        case LookDirection::left:
            rad = kPi;
            break;
        case LookDirection::up:
            rad = kPi / 2;
            break;
        case LookDirection::down:
            rad = -kPi / 2;
            break;
    }
    // Everything below is drawn in this turned frame, so the code handles only a pin pulled to the
    // right.
    Pen pen = base.sub({0, 0}, rad);
    Color gold = Own(l, Rgb(0xe9b949));
    float ow = Outline(pen);
    float hr = th * 1.25f;  // handle radius
    // The rod stops short of the end to leave room for the ring, yet runs into it. With length 3
    // and thickness 0.2 the handle radius is 0.25, the ring's centre lies at 1.25 and the rod ends
    // at 1.1.
    float rodEnd = len / 2 - hr * 1.6f;
    Vec2 hc{len / 2 - hr, 0};
    if (l.shadow) {
        pen.capsule({-len / 2 + 0.08f, -0.07f}, {rodEnd + 0.05f, -0.07f}, th, Color{0, 0, 0, 0.3f});
        pen.ring(hc + Vec2{0.05f, -0.07f}, hr * 0.78f, hr * 0.5f, Color{0, 0, 0, 0.3f});
    }
    // Rod: outline, body, centre shine.
    pen.capsule({-len / 2 + th / 2, 0}, {rodEnd, 0}, th + ow * 2, kInk);
    // The ink of both the rod and the ring goes down before any gold, so neither outline cuts
    // across the other's fill where they join.
    pen.ring(hc, hr * 0.78f, hr * 0.5f + ow * 2, kInk);
    Vec2 rod[4] = {{-len / 2 + th / 2, -th / 2},
                   {rodEnd, -th / 2},
                   {rodEnd, th / 2},
                   {-len / 2 + th / 2, th / 2}};
    // One colour per corner, in the order of `rod`: the two lower corners are dark and the two
    // upper ones light. Reordering one array without the other would turn the shading.
    Color rc[4] = {Shade(gold, 0.6f), Shade(gold, 0.6f), Shade(gold, 1.25f), Shade(gold, 1.25f)};
    pen.polyGradient(rod, rc, 4);
    // The rod's rectangle starts half a thickness in from the far end, and this circle rounds that
    // end off.
    pen.circle({-len / 2 + th / 2, 0}, th / 2, Shade(gold, 0.85f));
    pen.line({-len / 2 + th / 2, th * 0.18f}, {rodEnd, th * 0.18f}, th * 0.22f,
             Color{1, 1, 0.85f, 0.55f});
    // Neck and handle ring.
    pen.rrect({rodEnd + hr * 0.1f, 0}, {hr * 0.5f, th * 1.3f}, th * 0.2f, Shade(gold, 1.1f),
              Shade(gold, 0.7f));
    pen.ring(hc, hr * 0.78f, hr * 0.5f, gold);
    pen.arc(hc, hr * 0.88f, hr * 0.16f, 0.6f, 2.4f, Color{1, 1, 0.9f, 0.6f});
    pen.arc(hc, hr * 0.62f, hr * 0.1f, 3.6f, 5.4f, Shade(gold, 0.6f));
}

void DrawLift(const Pen& pen, const LookInstance& l) {
    Vec2 s = l.size;
    Color steel = Own(l, Rgb(0x7f8c99));
    Block(pen, l, s, std::min(0.1f, s.y * 0.3f), steel);
    float ow = Outline(pen);
    // Hazard stripes along the top.
    float sh = s.y * 0.38f;
    float y0 = s.y / 2 - sh - ow;
    pen.p.flush();
    // Each pass lays a yellow and a dark band, 0.18 wide each, hence the step of 0.36. Their upper
    // edge is shifted 0.12 to the right, which makes the slant. The right-hand corners are cut at
    // the inner edge of the outline.
    for (float x = -s.x / 2 + ow; x < s.x / 2 - ow - 0.05f; x += 0.36f) {
        float x1 = std::min(x + 0.18f, s.x / 2 - ow);
        float x0b = x + 0.12f, x1b = std::min(x1 + 0.12f, s.x / 2 - ow);
        pen.poly({{x, y0}, {x1, y0}, {x1b, y0 + sh}, {x0b, y0 + sh}}, Rgb(0xf2c230));
        float xb = std::min(x1 + 0.18f, s.x / 2 - ow);
        pen.poly(
            {{x1, y0}, {xb, y0}, {std::min(xb + 0.12f, s.x / 2 - ow), y0 + sh}, {x1b, y0 + sh}},
            Rgb(0x222222));
    }
    // Bolts.
    for (float x : {-s.x / 2 + 0.18f, s.x / 2 - 0.18f}) {
        pen.circle({x, -s.y * 0.15f}, 0.06f, kInk);
        pen.circle({x, -s.y * 0.15f}, 0.045f, Shade(steel, 1.3f));
    }
}

// The arrow is built pointing along +x and then turned. A direction other than up, down or left
// leaves it pointing right.
void DrawLiftArrow(const Pen& base, const LookInstance& l) {
    float rad = l.direction == LookDirection::up     ? kPi / 2
                : l.direction == LookDirection::down ? -kPi / 2
                : l.direction == LookDirection::left ? kPi
                                                     : 0;
    Pen pen = base.sub({0, 0}, rad);
    float s = std::max(l.size.x, l.size.y);
    // Swings between 0 and 1 about every 1.26 seconds, and drives both the glow and the brightness
    // of the head.
    float pulse = 0.5f + 0.5f * std::sin(l.time * 5);
    Color c = Own(l, Rgb(0x6cf07a));
    pen.glow({s * 0.05f, 0}, s * 0.9f, c.withAlpha(0.25f + 0.2f * pulse));
    float ow = Outline(pen);
    Vec2 head[3] = {{s / 2, 0}, {0, s * 0.42f}, {0, -s * 0.42f}};
    // The head's rim is written out corner by corner, because the triangle isn't centred on the
    // origin and scaling it from there would leave its back edge without ink.
    Vec2 headO[3] = {
        {s / 2 + ow * 1.8f, 0}, {-ow, s * 0.42f + ow * 1.8f}, {-ow, -s * 0.42f - ow * 1.8f}};
    pen.poly(headO, 3, kInk);
    pen.rrect({-s * 0.2f, 0}, {s * 0.6f + ow * 2, s * 0.3f + ow * 2}, s * 0.05f, kInk);
    pen.rrect({-s * 0.2f, 0}, {s * 0.6f, s * 0.3f}, s * 0.04f, Shade(c, 1.1f), Shade(c, 0.7f));
    // The head comes last because the shaft reaches 0.1 of the size into it; the head's fill hides
    // that overlap and the shaft's ink.
    pen.poly(head, 3, Shade(c, 1.0f + 0.15f * pulse));
}

void DrawGem(const Pen& pen, const LookInstance& l) {
    static const int kCuts[] = {0xe0245e, 0x2f7fe8, 0x27c46b, 0xf4c430, 0x9b4de0, 0xdff6ff};
    // A colour set on the look wins over the variant. Variants outside the table are clamped, so
    // -1 gives the first cut and 9 the last.
    Color base = Own(l, Rgb(kCuts[std::clamp(l.variant, 0, 5)]));
    float r = l.size.x / 2;
    float ow = Outline(pen);
    // Perceived brightness, with weights that add up to 1. A grey of 0.1 in every channel gives
    // 0.1, which is below the limit: such a gem keeps its facets but loses its glow and its
    // twinkle.
    float lum = base.r * 0.3f + base.g * 0.59f + base.b * 0.11f;
    bool dark = lum < 0.18f;  // burnt: no sparkle
    if (!dark) pen.glow({0, 0}, r * 2.0f, base.withAlpha(0.28f));
    // A brilliant seen from the side: a flat table, a crown band, a pointed pavilion.
    Vec2 girdleL{-r, r * 0.15f}, girdleR{r, r * 0.15f};
    Vec2 tableL{-r * 0.5f, r * 0.62f}, tableR{r * 0.5f, r * 0.62f};
    Vec2 tip{0, -r * 0.95f};
    Vec2 outline[5] = {girdleL, tableL, tableR, girdleR, tip};
    Vec2 big[5];
    // The rim is the outline scaled from the origin and then lifted slightly. All five corners are
    // listed in order round the shape, and the shadow uses the same list.
    for (int i = 0; i < 5; ++i)
        big[i] = outline[i] * (1 + ow * 1.6f / std::max(r, 0.01f)) + Vec2{0, ow * 0.3f};
    if (l.shadow) {
        Vec2 sh[5];
        for (int i = 0; i < 5; ++i)
            sh[i] = outline[i] + Vec2{0.04f, -0.06f};
        pen.poly(sh, 5, Color{0, 0, 0, 0.3f});
    }
    pen.poly(big, 5, kInk);
    // Crown facets.
    pen.poly({girdleL, tableL, {-r * 0.2f, r * 0.15f}}, Shade(base, 1.15f));
    // The crown and the pavilion are both split at 0.2 of the radius left and right of the middle,
    // so their facets meet along the girdle. The shade factors make the table brightest and each
    // right-hand facet darker than its left-hand partner, as if lit from the left.
    pen.poly({tableL, tableR, {r * 0.2f, r * 0.15f}, {-r * 0.2f, r * 0.15f}}, Shade(base, 1.45f));
    pen.poly({tableR, girdleR, {r * 0.2f, r * 0.15f}}, Shade(base, 0.95f));
    // Pavilion facets.
    pen.poly({girdleL, {-r * 0.2f, r * 0.15f}, tip}, Shade(base, 0.8f));
    pen.poly({{-r * 0.2f, r * 0.15f}, {r * 0.2f, r * 0.15f}, tip}, Shade(base, 1.05f));
    pen.poly({{r * 0.2f, r * 0.15f}, girdleR, tip}, Shade(base, 0.6f));
    pen.line(girdleL, girdleR, ow * 0.6f, Shade(base, 1.6f).withAlpha(0.7f));
    if (!dark) {
        // Runs from 0 to 1 in a cycle of about two seconds. The seed shifts the phase so that gems
        // lying side by side don't all flash together. At 0 the arms of the star have no length
        // and only a small glow is left.
        float tw = 0.5f + 0.5f * std::sin(l.time * 3.1f + static_cast<float>(l.seed % 17));
        Vec2 sp{-r * 0.25f, r * 0.45f};
        pen.glow(sp, r * (0.35f + 0.25f * tw), Color{1, 1, 1, 0.8f});
        pen.line(sp + Vec2{-r * 0.28f * tw, 0}, sp + Vec2{r * 0.28f * tw, 0}, ow * 0.7f,
                 Color{1, 1, 1, 0.9f});
        pen.line(sp + Vec2{0, -r * 0.28f * tw}, sp + Vec2{0, r * 0.28f * tw}, ow * 0.7f,
                 Color{1, 1, 1, 0.9f});
    }
}

void DrawBomb(const Pen& pen, const LookInstance& l) {
    float r = l.size.x / 2;
    Color body = Own(l, Rgb(0x2b2d3a));
    float ow = Outline(pen);
    if (l.shadow) pen.circle({0.05f, -0.07f}, r, Color{0, 0, 0, 0.35f});
    pen.circle({0, 0}, r + ow, kInk);
    pen.circleGradient({-r * 0.1f, r * 0.1f}, r, Shade(body, 1.8f), body);
    pen.circle({-r * 0.38f, r * 0.38f}, r * 0.22f, Color{1, 1, 1, 0.35f});
    pen.circle({-r * 0.45f, r * 0.45f}, r * 0.08f, Color{1, 1, 1, 0.7f});
    // Cap and fuse.
    Vec2 cap{r * 0.45f, r * 0.78f};
    pen.rrect(cap, {r * 0.45f + ow * 2, r * 0.3f + ow * 2}, r * 0.05f, kInk);
    pen.rrect(cap, {r * 0.45f, r * 0.3f}, r * 0.04f, Rgb(0x9aa0a8), Rgb(0x5d6168));
    Vec2 f0 = cap + Vec2{0, r * 0.15f}, f1 = cap + Vec2{r * 0.25f, r * 0.5f},
         f2 = cap + Vec2{r * 0.55f, r * 0.55f};
    pen.line(f0, f1, r * 0.1f, Rgb(0xc8a878));
    pen.line(f1, f2, r * 0.1f, Rgb(0xc8a878));
    // Flickers between 0.2 and 1, with a phase taken from the seed so that bombs don't flicker in
    // step.
    float flick = 0.6f + 0.4f * std::sin(l.time * 37 + static_cast<float>(l.seed % 7));
    pen.glow(f2, r * 0.7f * flick, Color{1, 0.6f, 0.15f, 0.9f});
    pen.glow(f2, r * 0.3f, Color{1, 1, 0.7f, 1});
    // Four sparks circle the burning end. They are 1.7 radians apart, a little more than a quarter
    // turn, which leaves the cross slightly uneven. Their length follows the flicker.
    for (int i = 0; i < 4; ++i) {
        float a = l.time * 9 + i * 1.7f;
        Vec2 d{std::cos(a), std::sin(a)};
        pen.line(f2 + d * r * 0.1f, f2 + d * r * (0.3f + 0.15f * flick), ow * 0.6f,
                 Color{1, 0.9f, 0.4f, 0.9f});
    }
}

void DrawExplosion(const Pen& pen, const LookInstance& l) {
    // A `param` of zero or less means the default length, which also keeps the division by `dur`
    // below valid.
    float dur = l.param > 0 ? l.param : 0.8f;
    // variant 1 repeats (with a short pause), for showing it off.
    float at = l.variant == 1 ? std::fmod(l.activeTime, dur * 1.4f) : l.activeTime;
    // Once the time is up, `t` stays at 1, where every part has either no opacity or no size, so a
    // finished blast shows nothing. A repeating one starts again after 1.4 times its length: at
    // 0.8 seconds that is every 1.12, with a rest of 0.32.
    float t = Clamp01(at / dur);
    float r = l.size.x / 2;
    // A quick start that slows down: halfway through the time the blast has already grown by 0.875
    // of its full spread.
    float grow = 1 - (1 - t) * (1 - t) * (1 - t);
    float fade = 1 - t;
    // Smoke lingers; fireball and flash fade first.
    for (int i = 0; i < 9; ++i) {
        // Nine puffs at equal angles, each turned by up to 0.6 radians. The offsets added to the
        // seed here and below (40, 100, 200) give angles, distances and sparks separate random
        // values.
        float a = 2 * kPi * i / 9 + Hash01(l.seed + i) * 0.6f;
        Vec2 d{std::cos(a), std::sin(a)};
        float dist = r * (0.3f + 0.6f * grow) * (0.7f + 0.5f * Hash01(l.seed + 40 + i));
        // The smoke is dark, so it is drawn with Blend::Alpha to cover what lies behind it. Its
        // opacity holds until `fade` drops below 0.625, a little over a third of the way through,
        // and only then goes down.
        pen.glow(d * dist + Vec2{0, r * 0.3f * t}, r * (0.35f + 0.4f * grow),
                 Color{0.25f, 0.2f, 0.18f, 0.55f * Clamp01(fade * 1.6f)}, Blend::Alpha);
    }
    pen.glow({0, 0}, r * (0.6f + 1.2f * grow), Color{1, 0.45f, 0.1f, 0.9f * fade});
    pen.glow({0, 0}, r * (0.4f + 0.7f * grow), Color{1, 0.85f, 0.35f, fade});
    // The white flash keeps its opacity and vanishes by shrinking to a radius of 0.
    pen.glow({0, 0}, r * 0.5f * (1 - t), Color{1, 1, 0.9f, 1});
    pen.ring({0, 0}, r * (0.3f + 1.1f * grow), r * 0.12f * fade, Color{1, 0.9f, 0.6f, 0.7f * fade});
    for (int i = 0; i < 12; ++i) {
        float a = 2 * kPi * Hash01(l.seed + 100 + i);
        Vec2 d{std::cos(a), std::sin(a)};
        float dist = r * (0.2f + 1.4f * grow) * (0.6f + 0.6f * Hash01(l.seed + 200 + i));
        pen.line(d * dist * 0.8f, d * dist, r * 0.06f, Color{1, 0.8f, 0.3f, fade});
    }
}

// The origin is the top of the rope, not its middle: it runs from 0 down to minus `size.y`.
// RopeCaptionDrop relies on this. The width is never less than 0.04, which also keeps the step of
// the strand loop above zero.
void DrawRope(const Pen& pen, const LookInstance& l) {
    float len = l.size.y, w = std::max(0.04f, l.size.x);
    Color rope = Own(l, Rgb(0xb08850));
    float ow = Outline(pen);
    pen.line({0, 0}, {0, -len}, w + ow * 2, kInk);
    pen.line({0, 0}, {0, -len}, w, rope);
    for (float y = 0; y > -len + w * 0.5f; y -= w * 1.2f)
        pen.line({-w / 2, y}, {w / 2, y - w * 0.9f}, ow * 0.8f, Shade(rope, 0.6f));
    // The fixing at the top is drawn last to hide the blunt end of the rope.
    pen.circle({0, 0}, w * 0.9f + ow, kInk);
    pen.circle({0, 0}, w * 0.9f, Rgb(0x8a8f96));
}

void DrawWeight(const Pen& pen, const LookInstance& l) {
    Vec2 s = l.size;
    Color iron = Own(l, Rgb(0x474b55));
    float ow = Outline(pen);
    // The ring goes down first, so that the body drawn later covers its lower part and it looks
    // fixed into the iron.
    pen.ring({0, s.y * 0.42f}, s.x * 0.16f, s.x * 0.07f + ow * 2, kInk);
    pen.ring({0, s.y * 0.42f}, s.x * 0.16f, s.x * 0.07f, Shade(iron, 1.4f));
    Vec2 body[4] = {{-s.x * 0.34f, s.y * 0.3f},
                    {s.x * 0.34f, s.y * 0.3f},
                    {s.x / 2, -s.y / 2},
                    {-s.x / 2, -s.y / 2}};
    Vec2 bodyO[4];
    // Scaling from the centre by 2.5 outlines over the width moves the sides at the base out by
    // 1.25 outlines.
    for (int i = 0; i < 4; ++i)
        bodyO[i] = body[i] * (1 + ow * 2.5f / std::max(s.x, 0.01f));
    if (l.shadow) {
        Vec2 sh[4];
        for (int i = 0; i < 4; ++i)
            sh[i] = body[i] + Vec2{0.05f, -0.07f};
        pen.poly(sh, 4, Color{0, 0, 0, 0.35f});
    }
    pen.poly(bodyO, 4, kInk);
    Color cols[4] = {Shade(iron, 1.3f), Shade(iron, 1.1f), Shade(iron, 0.7f), Shade(iron, 0.8f)};
    pen.polyGradient(body, cols, 4);
    pen.line({-s.x * 0.25f, s.y * 0.18f}, {s.x * 0.2f, s.y * 0.18f}, ow, Color{1, 1, 1, 0.25f});
    // Text is drawn by the painter in screen pixels, so the place and the height are converted
    // first, and the letters stay level even if the weight is turned. The shift of 0.17, just over
    // half the letter height of 0.3, centres them on the chosen point.
    if (pen.p.hasFont()) {
        Vec2 c = pen.at({0, -s.y * 0.1f});
        pen.p.text("KG", {c.x, c.y - pen.px(s.y * 0.17f)}, pen.px(s.y * 0.3f), Shade(iron, 1.9f),
                   TextAlign::Center);
    }
}

void DrawChest(const Pen& pen, const LookInstance& l) {
    Vec2 s = l.size;
    Color wood = Own(l, Rgb(0x9a5a2c));
    Color band = Own2(l, Rgb(0xe2b24a));
    bool open = l.variant == 1;
    float ow = Outline(pen);
    // The body fills the lower 0.6 of the height. For a chest 1 high it spans -0.5 to 0.1, and the
    // closed lid goes on from 0.09 to 0.47, overlapping it slightly so that no gap shows.
    float bodyH = s.y * 0.6f;
    Vec2 bc{0, -s.y / 2 + bodyH / 2};
    if (l.shadow) pen.rrect(bc + Vec2{0.06f, -0.08f}, {s.x, bodyH}, 0.05f, Color{0, 0, 0, 0.35f});
    // An open chest draws its lid, glow and coins before the body, whose front then hides their
    // lower parts. A closed lid has to come after the body instead, to cover its top edge.
    if (open) {
        // Lid tipped back and the glow of the treasure.
        pen.glow({0, bc.y + bodyH / 2}, s.x * 0.7f, Color{1, 0.8f, 0.3f, 0.7f});
        pen.rrect({0, bc.y + bodyH / 2 + s.y * 0.3f}, {s.x * 0.96f + ow * 2, s.y * 0.34f + ow * 2},
                  0.08f, kInk);
        pen.rrect({0, bc.y + bodyH / 2 + s.y * 0.3f}, {s.x * 0.96f, s.y * 0.34f}, 0.07f,
                  Shade(wood, 0.8f), Shade(wood, 0.55f));
        // Seven coins spread over 0.72 of the width. Odd ones sit 0.02 higher and every third is
        // paler, which breaks up the row.
        for (int i = 0; i < 7; ++i) {
            float x = -s.x * 0.36f + s.x * 0.72f * i / 6.0f;
            pen.circle({x, bc.y + bodyH / 2 + 0.02f * (i % 2)}, s.x * 0.08f,
                       Rgb(i % 3 ? 0xf6c945 : 0xffe37a));
        }
    }
    pen.rrect(bc, {s.x + ow * 2, bodyH + ow * 2}, 0.06f, kInk);
    pen.rrect(bc, {s.x, bodyH}, 0.05f, Shade(wood, 1.15f), Shade(wood, 0.7f));
    for (int i = 1; i < 4; ++i)
        pen.line({-s.x / 2 + ow, bc.y - bodyH / 2 + bodyH * i / 4},
                 {s.x / 2 - ow, bc.y - bodyH / 2 + bodyH * i / 4}, ow * 0.7f, Shade(wood, 0.5f));
    if (!open) {
        Vec2 lc{0, bc.y + bodyH / 2 + s.y * 0.18f};
        pen.rrect(lc, {s.x + ow * 2, s.y * 0.38f + ow * 2}, s.y * 0.16f, kInk);
        pen.rrect(lc, {s.x, s.y * 0.38f}, s.y * 0.15f, Shade(wood, 1.3f), Shade(wood, 0.9f));
        pen.rrect(lc, {s.x * 0.12f, s.y * 0.38f}, 0.02f, Shade(band, 1.1f), Shade(band, 0.8f));
    }
    for (float x : {-s.x * 0.32f, s.x * 0.32f})
        pen.rrect({x, bc.y}, {s.x * 0.1f, bodyH}, 0.02f, Shade(band, 1.1f), Shade(band, 0.75f));
    // The lock is drawn last, over the boards, just below the lower edge of the closed lid.
    Vec2 lock{0, bc.y + bodyH * 0.3f};
    pen.rrect(lock, {s.x * 0.18f + ow * 2, s.y * 0.2f + ow * 2}, 0.03f, kInk);
    pen.rrect(lock, {s.x * 0.18f, s.y * 0.2f}, 0.03f, Shade(band, 1.2f), Shade(band, 0.8f));
    pen.circle(lock + Vec2{0, s.y * 0.02f}, s.x * 0.025f, kInk);
}

void DrawCoin(const Pen& pen, const LookInstance& l) {
    float r = l.size.x / 2;
    float ow = Outline(pen);
    Color gold = Own(l, Rgb(0xf4c137));
    // A slow spin: the coin narrows and widens.
    float spin =
        0.35f + 0.65f * std::fabs(std::cos(l.time * 2.2f + static_cast<float>(l.seed % 11)));
    // A copy of the pen with only its x axis shortened, so that everything drawn with it narrows
    // together. `spin` never falls below 0.35, which keeps the division by it valid; that division
    // widens the rim in x to make up for the squeeze, so at a spin of 0.5 it is twice as wide
    // before and right after.
    Pen p2 = pen.sub({0, 0}, 0);
    p2.ax = p2.ax * spin;
    p2.ellipse({0, 0}, {r + ow / spin, r + ow}, 0, kInk);
    p2.ellipse({0, 0}, {r, r}, 0, Shade(gold, 0.75f));
    p2.ellipse({0, r * 0.05f}, {r * 0.8f, r * 0.8f}, 0, gold);
    // Star stamp.
    Vec2 star[10];
    // Ten corners, 36 degrees apart from the top: even ones are tips at half the radius, odd ones
    // the notches at 0.22.
    for (int i = 0; i < 10; ++i) {
        float a = kPi / 2 + i * kPi / 5;
        float rr = (i % 2 ? 0.22f : 0.5f) * r;
        star[i] = {std::cos(a) * rr, std::sin(a) * rr + r * 0.05f};
    }
    // A star isn't convex, so it is drawn as five convex kites: centre, notch, tip, notch. Adding
    // 9 modulo 10 steps back one corner without going negative; the first kite uses corners 9, 0
    // and 1.
    for (int i = 0; i < 10; i += 2)
        p2.poly({{0, r * 0.05f}, star[(i + 9) % 10], star[i], star[(i + 1) % 10]},
                Shade(gold, 1.3f));
    p2.arc({0, 0}, r * 0.9f, r * 0.08f, 1.9f, 2.9f, Color{1, 1, 0.9f, 0.8f});
}

// The key lies along x with its ring on the left, whichever side of `size` is longer. `direction`
// isn't read.
void DrawKey(const Pen& pen, const LookInstance& l) {
    float s = std::max(l.size.x, l.size.y);
    Color gold = Own(l, Rgb(0xf2c341));
    float ow = Outline(pen);
    Vec2 bow{-s * 0.3f, 0};
    float br = s * 0.18f;
    pen.glow({0, 0}, s * 0.7f, gold.withAlpha(0.2f));
    // All ink goes down before any gold, so the ring, shaft and teeth merge into one outline. The
    // shaft starts at -0.12, which is the ring's centre at -0.3 plus its radius of 0.18.
    pen.ring(bow, br, s * 0.1f + ow * 2, kInk);
    pen.line({-s * 0.12f, 0}, {s * 0.45f, 0}, s * 0.09f + ow * 2, kInk);
    pen.rrect({s * 0.33f, -s * 0.09f}, {s * 0.07f + ow * 2, s * 0.16f + ow * 2}, 0.01f, kInk);
    pen.rrect({s * 0.2f, -s * 0.07f}, {s * 0.06f + ow * 2, s * 0.12f + ow * 2}, 0.01f, kInk);
    pen.ring(bow, br, s * 0.1f, gold);
    pen.line({-s * 0.12f, 0}, {s * 0.45f, 0}, s * 0.09f, gold);
    pen.rrect({s * 0.33f, -s * 0.09f}, {s * 0.07f, s * 0.16f}, 0.01f, Shade(gold, 0.85f));
    pen.rrect({s * 0.2f, -s * 0.07f}, {s * 0.06f, s * 0.12f}, 0.01f, Shade(gold, 0.85f));
    pen.line({-s * 0.1f, s * 0.02f}, {s * 0.42f, s * 0.02f}, s * 0.025f, Color{1, 1, 0.9f, 0.6f});
    pen.arc(bow, br, s * 0.03f, 1.8f, 3.2f, Color{1, 1, 0.9f, 0.7f});
}

// Two circles and a triangle that overlap. With an opaque colour the joins can't be seen; a
// translucent one would show darker patches.
void Heart(const Pen& pen, Vec2 c, float s, Color col) {
    pen.circle(c + Vec2{-s * 0.25f, s * 0.1f}, s * 0.28f, col);
    pen.circle(c + Vec2{s * 0.25f, s * 0.1f}, s * 0.28f, col);
    pen.poly(
        {c + Vec2{-s * 0.52f, s * 0.02f}, c + Vec2{s * 0.52f, s * 0.02f}, c + Vec2{0, -s * 0.5f}},
        col);
}

void DrawEmoji(const Pen& base, const LookInstance& l) {
    const Emoji emoji = EmojiNamed(l.picture);
    // Pops in with a little overshoot when it appears.
    float t = Clamp01(l.activeTime / 0.35f);
    // The scale starts at 0.1, passes 1 halfway, peaks at about 1.12 some 70 percent of the way
    // through and settles at exactly 1 after 0.35 seconds.
    float pop = t >= 1 ? 1 : 1 + 0.25f * std::sin(t * kPi) - (1 - t) * (1 - t) * 0.9f;
    float bob = 0.04f * std::sin(l.time * 4);
    Pen pen = base.sub({0, bob}, 0, std::max(0.05f, pop));
    float r = l.size.x / 2;
    float ow = Outline(pen);
    const Color ink = Rgb(0x4a2a12);
    // The skull has a shape of its own and returns before the round face is drawn. Its case in the
    // switch below does nothing and only completes the list.
    if (emoji == Emoji::skull) {
        pen.circle({0, r * 0.1f}, r * 0.9f + ow, kInk);
        pen.rrect({0, -r * 0.55f}, {r * 1.0f + ow * 2, r * 0.6f + ow * 2}, r * 0.15f, kInk);
        pen.circle({0, r * 0.1f}, r * 0.9f, Rgb(0xf1ece0));
        pen.rrect({0, -r * 0.55f}, {r * 1.0f, r * 0.6f}, r * 0.14f, Rgb(0xe6dfcf), Rgb(0xcfc6b2));
        pen.ellipse({-r * 0.36f, r * 0.05f}, {r * 0.25f, r * 0.3f}, 0, Rgb(0x2a2030));
        pen.ellipse({r * 0.36f, r * 0.05f}, {r * 0.25f, r * 0.3f}, 0, Rgb(0x2a2030));
        pen.poly({{0, -r * 0.2f}, {-r * 0.1f, -r * 0.38f}, {r * 0.1f, -r * 0.38f}}, Rgb(0x2a2030));
        for (int i = -2; i <= 2; ++i)
            pen.line({i * r * 0.17f, -r * 0.45f}, {i * r * 0.17f, -r * 0.8f}, ow, Rgb(0x8a8070));
        return;
    }
    Color face = emoji == Emoji::angry ? Rgb(0xf0643c) : Rgb(0xffcc33);
    Color faceLow = emoji == Emoji::angry ? Rgb(0xc8302a) : Rgb(0xf59b1e);
    pen.glow({0, 0}, r * 1.5f, face.withAlpha(0.3f));
    pen.circle({0, 0}, r + ow, kInk);
    pen.circleGradient({-r * 0.2f, r * 0.25f}, r, Shade(face, 1.15f), faceLow);
    pen.ellipse({-r * 0.35f, r * 0.55f}, {r * 0.22f, r * 0.12f}, 0.5f, Color{1, 1, 1, 0.45f});
    // Draws both eyes at height `y` with radius `rr`. The glints are shifted the same way in each
    // eye, so that both seem to catch one light.
    auto eyes = [&](float y, float rr) {
        pen.ellipse({-r * 0.32f, y}, {rr * 0.8f, rr}, 0, ink);
        pen.ellipse({r * 0.32f, y}, {rr * 0.8f, rr}, 0, ink);
        pen.circle({-r * 0.29f, y + rr * 0.4f}, rr * 0.3f, Color{1, 1, 1, 0.9f});
        pen.circle({r * 0.35f, y + rr * 0.4f}, rr * 0.3f, Color{1, 1, 1, 0.9f});
    };
    switch (emoji) {
        case Emoji::happy:
            eyes(r * 0.2f, r * 0.14f);
            // Arc angles below zero cover the lower half of the circle and make a smile; the sad
            // and angry mouths use angles between 0 and pi, the upper half, for a frown.
            pen.arc({0, -r * 0.05f}, r * 0.5f, r * 0.11f, -2.6f, -0.55f, ink);
            pen.circle({-r * 0.6f, -r * 0.2f}, r * 0.14f, Color{1, 0.4f, 0.4f, 0.35f});
            pen.circle({r * 0.6f, -r * 0.2f}, r * 0.14f, Color{1, 0.4f, 0.4f, 0.35f});
            break;
        case Emoji::laugh:
            pen.arc({-r * 0.32f, r * 0.15f}, r * 0.16f, r * 0.08f, 0.3f, 2.8f, ink);
            pen.arc({r * 0.32f, r * 0.15f}, r * 0.16f, r * 0.08f, 0.3f, 2.8f, ink);
            {
                // The open mouth uses the painter directly, which works on the screen, so the
                // centre, radius and start angle are all converted from the pen's frame. The mouth
                // is the lower half of a disc, and the tongue is the upper half of a smaller one
                // set inside it.
                Vec2 m = pen.at({0, -r * 0.1f});
                float a0 = pen.screenAngle(0);
                pen.p.sector(m, pen.px(r * 0.55f), a0, a0 + kPi, Rgb(0x6a1f1a));
                pen.p.sector(pen.at({0, -r * 0.42f}), pen.px(r * 0.25f), a0 + kPi, a0 + 2 * kPi,
                             Rgb(0xe8605a));
            }
            break;
        case Emoji::sad:
        case Emoji::cry:
            eyes(r * 0.15f, r * 0.13f);
            pen.line({-r * 0.5f, r * 0.45f}, {-r * 0.18f, r * 0.38f}, r * 0.07f, ink);
            pen.line({r * 0.5f, r * 0.45f}, {r * 0.18f, r * 0.38f}, r * 0.07f, ink);
            pen.arc({0, -r * 0.62f}, r * 0.35f, r * 0.1f, 0.5f, 2.64f, ink);
            // Sad and crying share the eyes, brows and mouth and differ only in the tears. When
            // crying, a drop slides from 0.1 to 0.7 radii below the centre every 1.25 seconds and
            // then starts again at the top.
            if (emoji == Emoji::cry) {
                float drip = std::fmod(l.time * 0.8f, 1.0f);
                for (float x : {-r * 0.32f, r * 0.32f}) {
                    pen.capsule({x, r * 0.0f}, {x, -r * 0.45f}, r * 0.14f,
                                Color{0.45f, 0.75f, 1, 0.9f});
                    pen.circle({x, -r * 0.1f - drip * r * 0.6f}, r * 0.1f,
                               Color{0.7f, 0.9f, 1, 0.9f});
                }
            } else {
                pen.circle({r * 0.45f, -r * 0.05f - 0.1f * std::fmod(l.time, 1.0f)}, r * 0.09f,
                           Color{0.5f, 0.8f, 1, 0.95f});
            }
            break;
        case Emoji::angry:
            eyes(r * 0.1f, r * 0.12f);
            pen.line({-r * 0.6f, r * 0.45f}, {-r * 0.15f, r * 0.25f}, r * 0.12f, ink);
            pen.line({r * 0.6f, r * 0.45f}, {r * 0.15f, r * 0.25f}, r * 0.12f, ink);
            pen.arc({0, -r * 0.65f}, r * 0.32f, r * 0.1f, 0.6f, 2.54f, ink);
            // The mark of anger at the upper right: three short strokes, 2.1 radians or about a
            // third of a turn apart.
            for (int i = 0; i < 3; ++i) {
                Vec2 c{r * 0.75f, r * 0.75f};
                float a = i * 2.1f;
                pen.line(c + Vec2{std::cos(a), std::sin(a)} * r * 0.05f,
                         c + Vec2{std::cos(a), std::sin(a)} * r * 0.22f, r * 0.08f, Rgb(0xb0101a));
            }
            break;
        case Emoji::love:
            Heart(pen, {-r * 0.33f, r * 0.15f}, r * 0.42f, Rgb(0xe8203a));
            Heart(pen, {r * 0.33f, r * 0.15f}, r * 0.42f, Rgb(0xe8203a));
            pen.arc({0, -r * 0.15f}, r * 0.42f, r * 0.1f, -2.5f, -0.64f, ink);
            break;
        case Emoji::surprise:
            pen.circle({-r * 0.32f, r * 0.22f}, r * 0.2f, Color::White());
            pen.circle({r * 0.32f, r * 0.22f}, r * 0.2f, Color::White());
            pen.circle({-r * 0.32f, r * 0.22f}, r * 0.1f, ink);
            pen.circle({r * 0.32f, r * 0.22f}, r * 0.1f, ink);
            pen.ellipse({0, -r * 0.42f}, {r * 0.2f, r * 0.26f}, 0, ink);
            pen.ellipse({0, -r * 0.46f}, {r * 0.1f, r * 0.12f}, 0, Rgb(0x8a2a20));
            break;
        case Emoji::cool:
            pen.rrect({-r * 0.34f, r * 0.18f}, {r * 0.55f, r * 0.34f}, r * 0.12f, Rgb(0x15151c));
            pen.rrect({r * 0.34f, r * 0.18f}, {r * 0.55f, r * 0.34f}, r * 0.12f, Rgb(0x15151c));
            pen.line({-r * 0.9f, r * 0.3f}, {r * 0.9f, r * 0.3f}, r * 0.07f, Rgb(0x15151c));
            pen.line({-r * 0.5f, r * 0.28f}, {-r * 0.3f, r * 0.2f}, r * 0.05f,
                     Color{1, 1, 1, 0.6f});
            pen.arc({r * 0.08f, -r * 0.1f}, r * 0.45f, r * 0.1f, -2.2f, -0.7f, ink);
            break;
        case Emoji::sleepy:
            pen.arc({-r * 0.32f, r * 0.28f}, r * 0.15f, r * 0.07f, 3.5f, 5.9f, ink);
            pen.arc({r * 0.32f, r * 0.28f}, r * 0.15f, r * 0.07f, 3.5f, 5.9f, ink);
            pen.ellipse({0, -r * 0.45f}, {r * 0.12f, r * 0.08f}, 0, ink);
            // The letter needs a font; without one the face is drawn just the same but without it.
            if (pen.p.hasFont()) {
                Vec2 z = pen.at({r * 0.7f, r * 1.0f});
                pen.p.text("z", z, pen.px(r * 0.45f), Color{1, 1, 1, 0.9f});
            }
            break;
        case Emoji::skull:
            break;
    }
}

// The entry and the exit share this drawing. `entry` only chooses the default colours and the
// sense of the spin, so the two turn opposite ways.
void DrawMagicHole(const Pen& pen, const LookInstance& l, bool entry) {
    float r = l.size.x / 2;
    Color a = Own(l, entry ? Rgb(0x8a4dff) : Rgb(0xffa23a));
    Color b = Own2(l, entry ? Rgb(0x3ad0ff) : Rgb(0xfff06a));
    float spin = (entry ? 1.0f : -1.0f) * l.time * 2.4f;
    pen.glow({0, 0}, r * 1.9f, a.withAlpha(0.45f));
    pen.ellipse({0, 0}, {r * 1.02f, r * 1.02f}, 0, kInk);
    pen.circleGradient({0, 0}, r, Rgb(0x0b0618), a);
    // Three rings at 0.9, 0.65 and 0.4 of the radius, each with three arms a third of a turn
    // apart. The inner rings turn faster, at 1.5 and 2 times the speed of the outer one, and their
    // colour moves from `b` towards `a`.
    for (int k = 0; k < 3; ++k) {
        float rr = r * (0.9f - k * 0.25f);
        for (int arm = 0; arm < 3; ++arm) {
            float from = spin * (1 + k * 0.5f) + arm * 2 * kPi / 3;
            pen.arc({0, 0}, rr, r * 0.09f, from, from + 1.3f, Mix(b, a, k / 3.0f).withAlpha(0.85f));
        }
    }
    pen.glow({0, 0}, r * 0.45f, b.withAlpha(0.9f));
    for (int i = 0; i < 8; ++i) {
        // Eight sparks an eighth of a turn apart, drifting between 0.95 and 1.25 radii from the
        // centre, so they cross the rim and reach outside `size`.
        float ang = spin * 0.7f + i * 0.785f;
        float d = r * (1.1f + 0.15f * std::sin(l.time * 3 + i));
        pen.glow({std::cos(ang) * d, std::sin(ang) * d}, r * 0.12f, b.withAlpha(0.8f));
    }
}

void DrawPathSwitch(const Pen& pen, const LookInstance& l) {
    // Nothing is drawn unless the look has helpers switched on.
    if (!l.helpers) return;
    float r = std::max(l.size.x, l.size.y) / 2;
    Color c = Own(l, Color{0.6f, 0.9f, 1, 0.35f});
    // Twelve dashes of 0.3 radians at a spacing of about 0.52 make a broken circle round the
    // arrow, which points along the local +x.
    for (int i = 0; i < 12; ++i) {
        float a0 = i * 2 * kPi / 12;
        pen.arc({0, 0}, r, r * 0.06f, a0, a0 + 0.3f, c);
    }
    pen.line({-r * 0.5f, 0}, {r * 0.4f, 0}, r * 0.08f, c);
    pen.poly({{r * 0.55f, 0}, {r * 0.25f, r * 0.2f}, {r * 0.25f, -r * 0.2f}}, c);
}

// The same housing serves both devices; `beam` only picks the default colours. The nozzle is
// centred on the right edge, so it sticks out of `size` by 0.11 of the width, and the device fires
// along its local +x.
void DrawLaserDevice(const Pen& pen, const LookInstance& l, bool beam) {
    Vec2 s = l.size;
    Color body = Own(l, beam ? Rgb(0x3c4a63) : Rgb(0x4a3f44));
    Color lens = Own2(l, beam ? Rgb(0x52e6ff) : Rgb(0xff3030));
    float ow = Outline(pen);
    Block(pen, l, s, s.y * 0.2f, body);
    pen.rrect({-s.x * 0.1f, 0}, {s.x * 0.5f, s.y * 0.35f}, s.y * 0.1f, Shade(body, 1.4f),
              Shade(body, 0.9f));
    // Emitter nozzle on the right with the lens.
    pen.rrect({s.x / 2, 0}, {s.x * 0.22f + ow * 2, s.y * 0.62f + ow * 2}, s.y * 0.1f, kInk);
    pen.rrect({s.x / 2, 0}, {s.x * 0.22f, s.y * 0.62f}, s.y * 0.1f, Rgb(0xa8b0bc), Rgb(0x5c6470));
    float pulse = 0.75f + 0.25f * std::sin(l.time * 8);
    pen.glow({s.x / 2 + s.x * 0.1f, 0}, s.y * 0.9f * pulse, lens.withAlpha(0.7f));
    pen.circle({s.x / 2 + s.x * 0.08f, 0}, s.y * 0.2f, lens);
    pen.circle({s.x / 2 + s.x * 0.06f, s.y * 0.06f}, s.y * 0.07f, Color{1, 1, 1, 0.8f});
    pen.circle({-s.x * 0.35f, -s.y * 0.25f}, s.y * 0.06f, lens.withAlpha(0.6f + 0.4f * pulse));
}

// A label takes the painter itself and not a pen: it uses only the position and the vertical
// scale, so rotating the object doesn't tilt the text. A missing text or font means nothing is
// drawn.
void DrawLabel(Painter& p, const LookInstance& l) {
    if (!l.text || !p.hasFont()) return;
    Vec2 at = p.toScreen(l.position);
    float px = p.toPixels(l.size.y * std::fabs(l.scale.y));
    Color c = Own(l, Color{1, 0.93f, 0.8f, 1});
    Vec2 m = p.measureText(*l.text, px);
    // The shadow copy is shifted by a fixed 1.5 pixels, whatever the text size. Half the measured
    // height is subtracted to centre the text on its position.
    p.text(*l.text, {at.x + 1.5f, at.y - m.y / 2 + 1.5f}, px, Color{0, 0, 0, 0.6f},
           TextAlign::Center);
    p.text(*l.text, {at.x, at.y - m.y / 2}, px, c, TextAlign::Center);
}

// An upright pin gives its whole length, a lying one 2.5 times its thickness, which is the width
// of the handle at the radius of 1.25 used in DrawPin. A pin of 3 by 0.2 gives 3 or 0.5. The
// absolute value allows for a mirrored scale.
float PinCaptionDrop(const LookInstance& l) {
    bool upright = l.direction == LookDirection::up || l.direction == LookDirection::down;
    return upright ? std::fabs(std::max(l.size.x, l.size.y) * l.scale.y)
                   : std::fabs(std::min(l.size.x, l.size.y) * l.scale.y) * 2.5f;
}

// Twice the length, because a rope hangs wholly below its origin, while a pin reaches only half
// its length to each side.
float RopeCaptionDrop(const LookInstance& l) {
    return 2 * std::fabs(l.size.y * l.scale.y);
}

// This and the next three functions fix the bool argument, so that the shared drawing fits the
// signature WithPen expects.
void DrawMagicHoleEntry(const Pen& pen, const LookInstance& l) {
    DrawMagicHole(pen, l, true);
}
void DrawMagicHoleExit(const Pen& pen, const LookInstance& l) {
    DrawMagicHole(pen, l, false);
}
void DrawLaser(const Pen& pen, const LookInstance& l) {
    DrawLaserDevice(pen, l, false);
}
void DrawBeamHead(const Pen& pen, const LookInstance& l) {
    DrawLaserDevice(pen, l, true);
}

// Turns a function that draws with a pen into one that takes a painter, the form the table in
// Register stores. The function is a template argument, so each use yields a plain function
// pointer with nothing captured.
template <void (*Draw)(const Pen&, const LookInstance&)>
void WithPen(Painter& p, const LookInstance& l) {
    Pen pen(p, l);
    Draw(pen, l);
}

}  // namespace

void PropArt::Register() {
    struct Prop {
        const char* name;
        int layer;
        void (*draw)(Painter&, const LookInstance&);
    };
    // Layers order props at one depth: scenery at the back, pickups over platforms.
    static const Prop kProps[] = {
        {"rock", 0, WithPen<DrawRock>},
        {"wall", 1, WithPen<DrawWall>},
        {"magicHoleEntry", 2, WithPen<DrawMagicHoleEntry>},
        {"magicHoleExit", 2, WithPen<DrawMagicHoleExit>},
        {"pathSwitch", 3, WithPen<DrawPathSwitch>},  // invisible in play; faint with helpers
        {"base", 4, WithPen<DrawBase>},
        {"lift", 5, WithPen<DrawLift>},
        {"liftArrow", 6, WithPen<DrawLiftArrow>},  // points in `direction`
        {"rope", 7, WithPen<DrawRope>},            // hangs down `size.y` from the object
        {"weight", 8, WithPen<DrawWeight>},
        // Above the liquids (17, 18) and loose particles (19, the same layer: ties keep order),
        // so that a pool resting on a pin never hides its handle; below the characters (20+).
        {"pin", kParticleLayer, WithPen<DrawPin>},  // pulled end by `direction`
        {"chest", 10, WithPen<DrawChest>},  // `variant` 1: open
        {"stone", 11, WithPen<DrawStone>},
        {"gem", 12, WithPen<DrawGem>},  // `variant`: 0 ruby, 1 sapphire, 2 emerald, 3 topaz,
                                        // 4 amethyst, 5 diamond
        {"coin", 13, WithPen<DrawCoin>},
        {"key", 14, WithPen<DrawKey>},
        {"bomb", 15, WithPen<DrawBomb>},
        {"laser", 16, WithPen<DrawLaser>},  // a fixed emitter; its beam is a LineRenderer
        {"beam", 16, WithPen<DrawBeamHead>},
        {"explosion", 24, WithPen<DrawExplosion>},  // plays out over `param` s (default 0.8)
        {"emoji", 25, WithPen<DrawEmoji>},          // `picture` names the face
        {"label", 26, DrawLabel},                   // `text` in `color`, `size.y` high
    };
    // Each row becomes one registered kind. To add a prop, write its drawing function and give it
    // a row; only kinds with special captions need a line in this loop.
    for (const Prop& prop : kProps) {
        LookKindInfo k{prop.name, prop.layer, prop.draw};
        // A label is already text, so it gets no caption of its own. It is recognised by its
        // drawing function, which is why that one is stored without WithPen.
        if (prop.draw == DrawLabel) k.caption = false;
        // The name is wrapped in a string_view to compare characters; comparing the raw pointers
        // with == wouldn't.
        if (std::string_view(prop.name) == "pin") k.captionDrop = PinCaptionDrop;
        if (std::string_view(prop.name) == "rope") k.captionDrop = RopeCaptionDrop;
        LookKinds::Register(k);
    }
}
