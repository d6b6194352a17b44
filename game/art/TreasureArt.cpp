// What the player collects: gems, coins, keys and chests, drawn the same in the level and on the
// interface.
#include "game/art/TreasureArt.h"

#include <algorithm>
#include <cmath>

#include "game/art/TintedPen.h"

using namespace eng;

void TreasureArt::DrawGem(const TintedPen& pen, const LookInstance& l) {
    static const int kCuts[] = {0xe0245e, 0x2f7fe8, 0x27c46b, 0xf4c430, 0x9b4de0, 0xdff6ff};
    // The look's own colour wins over the palette. The clamp keeps the index inside the table, so
    // a variant of 9 draws as 5 and -1 as 0.
    Color base = Own(l, Rgb(kCuts[std::clamp(l.variant, 0, 5)]));
    float r = l.size.x / 2;
    float ow = pen.outline();
    float lum = base.r * 0.3f + base.g * 0.59f + base.b * 0.11f;
    // The weights add up to 1, so a plain grey of 0.1 has a brightness of 0.1 and counts as dark.
    // Such a gem loses both its halo and its twinkle.
    bool dark = lum < 0.18f;  // burnt: no sparkle
    if (!dark) pen.glow({0, 0}, r * 2.0f, base.withAlpha(0.28f));
    // A brilliant seen from the side: a flat table, a crown band, a pointed pavilion.
    Vec2 girdleL{-r, r * 0.15f}, girdleR{r, r * 0.15f};
    Vec2 tableL{-r * 0.5f, r * 0.62f}, tableR{r * 0.5f, r * 0.62f};
    Vec2 tip{0, -r * 0.95f};
    Vec2 outline[5] = {girdleL, tableL, tableR, girdleR, tip};
    Vec2 big[5];
    // Scaling alone would leave the rim uneven, about 0.99 outline widths above the table but 1.52
    // below the tip. The small upward shift brings these to about 1.29 and 1.22.
    for (int i = 0; i < 5; ++i)
        big[i] = outline[i] * (1 + ow * 1.6f / std::max(r, 0.01f)) + Vec2{0, ow * 0.3f};
    if (l.shadow) pen.dropShadow(outline, 5, {0.04f, -0.06f}, 0.3f);
    pen.poly(big, 5, kInk);
    // Crown facets.
    pen.poly({girdleL, tableL, {-r * 0.2f, r * 0.15f}}, Shade(base, 1.15f));
    // The crown and pavilion facets share the points at 0.2 r on either side of the girdle, so
    // they meet without gaps. The table is the brightest facet.
    pen.poly({tableL, tableR, {r * 0.2f, r * 0.15f}, {-r * 0.2f, r * 0.15f}}, Shade(base, 1.45f));
    pen.poly({tableR, girdleR, {r * 0.2f, r * 0.15f}}, Shade(base, 0.95f));
    // Pavilion facets.
    pen.poly({girdleL, {-r * 0.2f, r * 0.15f}, tip}, Shade(base, 0.8f));
    pen.poly({{-r * 0.2f, r * 0.15f}, {r * 0.2f, r * 0.15f}, tip}, Shade(base, 1.05f));
    pen.poly({{r * 0.2f, r * 0.15f}, girdleR, tip}, Shade(base, 0.6f));
    pen.line(girdleL, girdleR, ow * 0.6f, Shade(base, 1.6f).withAlpha(0.7f));
    if (!dark) {
        // The twinkle swings between 0 and 1 about every two seconds. The seed shifts its phase,
        // so gems with different seeds need not flash together.
        float tw = 0.5f + 0.5f * std::sin(l.time * 3.1f + static_cast<float>(l.seed % 17));
        Vec2 sp{-r * 0.25f, r * 0.45f};
        pen.glow(sp, r * (0.35f + 0.25f * tw), Color{1, 1, 1, 0.8f});
        pen.line(sp + Vec2{-r * 0.28f * tw, 0}, sp + Vec2{r * 0.28f * tw, 0}, ow * 0.7f,
                 Color{1, 1, 1, 0.9f});
        pen.line(sp + Vec2{0, -r * 0.28f * tw}, sp + Vec2{0, r * 0.28f * tw}, ow * 0.7f,
                 Color{1, 1, 1, 0.9f});
    }
}

void TreasureArt::DrawCoin(const TintedPen& pen, const LookInstance& l) {
    float r = l.size.x / 2;
    float ow = pen.outline();
    Color gold = Own(l, Rgb(0xf4c137));
    // A slow spin: the coin narrows and widens.
    float spin =
        0.35f + 0.65f * std::fabs(std::cos(l.time * 2.2f + static_cast<float>(l.seed % 11)));
    // The narrowing is applied to a separate pen, which leaves the caller's pen as it was.
    TintedPen p2 = pen.sub({0, 0}, 0);
    p2.pen.ax = p2.pen.ax * spin;
    // Dividing by spin cancels the narrowing for the rim: at 0.5 it asks for twice the outline
    // width, which is then halved again.
    p2.ellipse({0, 0}, {r + ow / spin, r + ow}, 0, kInk);
    p2.ellipse({0, 0}, {r, r}, 0, Shade(gold, 0.75f));
    p2.ellipse({0, r * 0.05f}, {r * 0.8f, r * 0.8f}, 0, gold);
    // Star stamp.
    Vec2 star[10];
    // Ten points 36 degrees apart, starting at the top: even ones are tips at 0.5 r, odd ones are
    // notches at 0.22 r.
    for (int i = 0; i < 10; ++i) {
        float a = kPi / 2 + i * kPi / 5;
        float rr = (i % 2 ? 0.22f : 0.5f) * r;
        star[i] = {std::cos(a) * rr, std::sin(a) * rr + r * 0.05f};
    }
    // The star is concave, so it is drawn as five four-sided arms, each from the centre through a
    // notch, the tip and the next notch. Adding 9 steps back one point without going negative: for
    // tip 0 it gives 9.
    for (int i = 0; i < 10; i += 2)
        p2.poly({{0, r * 0.05f}, star[(i + 9) % 10], star[i], star[(i + 1) % 10]},
                Shade(gold, 1.3f));
    p2.arc({0, 0}, r * 0.9f, r * 0.08f, 1.9f, 2.9f, Color{1, 1, 0.9f, 0.8f});
}

void TreasureArt::DrawKey(const TintedPen& pen, const LookInstance& l) {
    // The longer side sets the whole scale, and the key lies along x whatever the proportions of
    // its size.
    float s = std::max(l.size.x, l.size.y);
    Color gold = Own(l, Rgb(0xf2c341));
    float ow = pen.outline();
    Vec2 bow{-s * 0.3f, 0};
    float br = s * 0.18f;
    pen.glow({0, 0}, s * 0.7f, gold.withAlpha(0.2f));
    // The ink of all four parts comes before any gold; otherwise the outline of one part would cut
    // across the gold of another where they join.
    pen.ring(bow, br, s * 0.1f + ow * 2, kInk);
    // The shaft starts where the ring's radius ends, at -0.3 s + 0.18 s = -0.12 s.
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

void TreasureArt::DrawChest(const TintedPen& pen, const LookInstance& l) {
    Vec2 s = l.size;
    Color wood = Own(l, Rgb(0x9a5a2c));
    Color band = Own2(l, Rgb(0xe2b24a));
    // Any variant other than 1 draws the closed chest.
    bool open = l.variant == 1;
    float ow = pen.outline();
    float bodyH = s.y * 0.6f;
    // The body rests on the bottom of the size: with a height of 1 it spans -0.5 to 0.1 and is
    // centred at -0.2.
    Vec2 bc{0, -s.y / 2 + bodyH / 2};
    if (l.shadow) pen.rrect(bc + Vec2{0.06f, -0.08f}, {s.x, bodyH}, 0.05f, Color{0, 0, 0, 0.35f});
    if (open) {
        // Lid tipped back and the glow of the treasure.
        pen.glow({0, bc.y + bodyH / 2}, s.x * 0.7f, Color{1, 0.8f, 0.3f, 0.7f});
        pen.rrect({0, bc.y + bodyH / 2 + s.y * 0.3f}, {s.x * 0.96f + ow * 2, s.y * 0.34f + ow * 2},
                  0.08f, kInk);
        pen.rrect({0, bc.y + bodyH / 2 + s.y * 0.3f}, {s.x * 0.96f, s.y * 0.34f}, 0.07f,
                  Shade(wood, 0.8f), Shade(wood, 0.55f));
        // Seven coins spread from -0.36 to 0.36 of the width along the body's top edge. They are
        // drawn before the body, which hides their lower part so that they seem to lie inside.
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
        // With a height of 1 the closed lid spans 0.09 to 0.47, so it overlaps the body's top at
        // 0.1 slightly and no gap shows.
        Vec2 lc{0, bc.y + bodyH / 2 + s.y * 0.18f};
        pen.rrect(lc, {s.x + ow * 2, s.y * 0.38f + ow * 2}, s.y * 0.16f, kInk);
        pen.rrect(lc, {s.x, s.y * 0.38f}, s.y * 0.15f, Shade(wood, 1.3f), Shade(wood, 0.9f));
        pen.rrect(lc, {s.x * 0.12f, s.y * 0.38f}, 0.02f, Shade(band, 1.1f), Shade(band, 0.8f));
    }
    for (float x : {-s.x * 0.32f, s.x * 0.32f})
        pen.rrect({x, bc.y}, {s.x * 0.1f, bodyH}, 0.02f, Shade(band, 1.1f), Shade(band, 0.75f));
    // The lock comes last so that it lies over the planks; with a height of 1 its plate spans
    // -0.12 to 0.08, just under the body's top.
    Vec2 lock{0, bc.y + bodyH * 0.3f};
    pen.rrect(lock, {s.x * 0.18f + ow * 2, s.y * 0.2f + ow * 2}, 0.03f, kInk);
    pen.rrect(lock, {s.x * 0.18f, s.y * 0.2f}, 0.03f, Shade(band, 1.2f), Shade(band, 0.8f));
    pen.circle(lock + Vec2{0, s.y * 0.02f}, s.x * 0.025f, kInk);
}
