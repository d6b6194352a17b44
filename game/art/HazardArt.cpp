// What hurts: bombs, their explosions, and laser emitters.
#include "game/art/HazardArt.h"

#include <algorithm>
#include <cmath>

#include "game/art/TintedPen.h"

using namespace eng;

namespace {

// Shared by DrawLaser and DrawBeamHead: beam changes only the colours handed to Own and Own2, so a
// change of shape here alters both. The device faces +x with its nozzle centred on the right edge,
// so it reaches 0.11 of the width beyond l.size.
void DrawLaserDevice(const TintedPen& pen, const LookInstance& l, bool beam) {
    Vec2 s = l.size;
    Color body = Own(l, beam ? Rgb(0x3c4a63) : Rgb(0x4a3f44));
    Color lens = Own2(l, beam ? Rgb(0x52e6ff) : Rgb(0xff3030));
    float ow = pen.outline();
    pen.block(l, s, s.y * 0.2f, body);
    pen.rrect({-s.x * 0.1f, 0}, {s.x * 0.5f, s.y * 0.35f}, s.y * 0.1f, Shade(body, 1.4f),
              Shade(body, 0.9f));
    // Emitter nozzle on the right with the lens.
    pen.rrect({s.x / 2, 0}, {s.x * 0.22f + ow * 2, s.y * 0.62f + ow * 2}, s.y * 0.1f, kInk);
    pen.rrect({s.x / 2, 0}, {s.x * 0.22f, s.y * 0.62f}, s.y * 0.1f, Rgb(0xa8b0bc), Rgb(0x5c6470));
    // Swings between 0.5 and 1, so the lens glow shrinks to half while the small lamp, at 0.6 +
    // 0.4 * pulse, only dips to 0.8 alpha.
    float pulse = 0.75f + 0.25f * std::sin(l.time * 8);
    pen.glow({s.x / 2 + s.x * 0.1f, 0}, s.y * 0.9f * pulse, lens.withAlpha(0.7f));
    pen.circle({s.x / 2 + s.x * 0.08f, 0}, s.y * 0.2f, lens);
    pen.circle({s.x / 2 + s.x * 0.06f, s.y * 0.06f}, s.y * 0.07f, Color{1, 1, 1, 0.8f});
    pen.circle({-s.x * 0.35f, -s.y * 0.25f}, s.y * 0.06f, lens.withAlpha(0.6f + 0.4f * pulse));
}

}  // namespace

// Only the width sets the radius; l.size.y is not read. The fuse tip lies at (r, 1.33r) from the
// centre, so fuse and sparks reach outside the circle of radius r.
void HazardArt::DrawBomb(const TintedPen& pen, const LookInstance& l) {
    float r = l.size.x / 2;
    Color body = Own(l, Rgb(0x2b2d3a));
    float ow = pen.outline();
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
    // The seed's remainder shifts the phase by 0 to 6 radians, so bombs with different remainders
    // don't flicker in step. flick runs from 0.2 to 1, taking the outer glow from 0.14r to 0.7r.
    float flick = 0.6f + 0.4f * std::sin(l.time * 37 + static_cast<float>(l.seed % 7));
    pen.glow(f2, r * 0.7f * flick, Color{1, 0.6f, 0.15f, 0.9f});
    pen.glow(f2, r * 0.3f, Color{1, 1, 0.7f, 1});
    for (int i = 0; i < 4; ++i) {
        float a = l.time * 9 + i * 1.7f;
        Vec2 d{std::cos(a), std::sin(a)};
        pen.line(f2 + d * r * 0.1f, f2 + d * r * (0.3f + 0.15f * flick), ow * 0.6f,
                 Color{1, 0.9f, 0.4f, 0.9f});
    }
}

// Keeps no state between frames: positions come from the seed through Hash01 and from the elapsed
// time, so each puff or spark follows one steady path. Fresh random numbers would make them jump.
void HazardArt::DrawExplosion(const TintedPen& pen, const LookInstance& l) {
    float dur = l.param > 0 ? l.param : 0.8f;
    // variant 1 repeats (with a short pause), for showing it off.
    float at = l.variant == 1 ? std::fmod(l.activeTime, dur * 1.4f) : l.activeTime;
    // The clamp makes the pause: with dur 0.8 a repeat takes 1.12 seconds, and for the last 0.32 t
    // stays at 1, where fade is 0 and nothing shows.
    float t = Clamp01(at / dur);
    float r = l.size.x / 2;
    // Fast start, slow end: at t = 0.5 the blast has already grown to 0.875.
    float grow = 1 - (1 - t) * (1 - t) * (1 - t);
    float fade = 1 - t;
    // Smoke lingers; fireball and flash fade first.
    for (int i = 0; i < 9; ++i) {
        float a = 2 * kPi * i / 9 + Hash01(l.seed + i) * 0.6f;
        Vec2 d{std::cos(a), std::sin(a)};
        float dist = r * (0.3f + 0.6f * grow) * (0.7f + 0.5f * Hash01(l.seed + 40 + i));
        // Smoke holds its full strength until fade falls under 0.625, at t = 0.375. Blend::Alpha
        // lets the dark colour cover; added light could only brighten.
        pen.glow(d * dist + Vec2{0, r * 0.3f * t}, r * (0.35f + 0.4f * grow),
                 Color{0.25f, 0.2f, 0.18f, 0.55f * Clamp01(fade * 1.6f)}, Blend::Alpha);
    }
    pen.glow({0, 0}, r * (0.6f + 1.2f * grow), Color{1, 0.45f, 0.1f, 0.9f * fade});
    pen.glow({0, 0}, r * (0.4f + 0.7f * grow), Color{1, 0.85f, 0.35f, fade});
    pen.glow({0, 0}, r * 0.5f * (1 - t), Color{1, 1, 0.9f, 1});
    pen.ring({0, 0}, r * (0.3f + 1.1f * grow), r * 0.12f * fade, Color{1, 0.9f, 0.6f, 0.7f * fade});
    for (int i = 0; i < 12; ++i) {
        float a = 2 * kPi * Hash01(l.seed + 100 + i);
        Vec2 d{std::cos(a), std::sin(a)};
        float dist = r * (0.2f + 1.4f * grow) * (0.6f + 0.6f * Hash01(l.seed + 200 + i));
        pen.line(d * dist * 0.8f, d * dist, r * 0.06f, Color{1, 0.8f, 0.3f, fade});
    }
}

void HazardArt::DrawLaser(const TintedPen& pen, const LookInstance& l) {
    DrawLaserDevice(pen, l, false);
}

void HazardArt::DrawBeamHead(const TintedPen& pen, const LookInstance& l) {
    DrawLaserDevice(pen, l, true);
}
