// The moving parts of a level: pins, lifts and their arrows, ropes, weights, magic holes and path
// switches.
#include "game/art/MechanismArt.h"

#include <algorithm>
#include <cmath>

#include "game/art/TintedPen.h"

using namespace eng;

namespace {

// Draws both ends of the magic hole; entry picks the colours handed to Own and Own2 and the sign
// of the spin, so the two ends turn opposite ways.
void DrawMagicHole(const TintedPen& pen, const LookInstance& l, bool entry) {
    float r = l.size.x / 2;
    Color a = Own(l, entry ? Rgb(0x8a4dff) : Rgb(0xffa23a));
    Color b = Own2(l, entry ? Rgb(0x3ad0ff) : Rgb(0xfff06a));
    float spin = (entry ? 1.0f : -1.0f) * l.time * 2.4f;
    pen.glow({0, 0}, r * 1.9f, a.withAlpha(0.45f));
    pen.ellipse({0, 0}, {r * 1.02f, r * 1.02f}, 0, kInk);
    pen.circleGradient({0, 0}, r, Rgb(0x0b0618), a);
    for (int k = 0; k < 3; ++k) {
        // The rings sit at 0.9r, 0.65r and 0.4r, and the inner ones turn faster, at 1, 1.5 and 2
        // times spin. Three arms start 120 degrees (2.09 radians) apart and cover 1.3 radians
        // each, which leaves gaps that make the turning visible.
        float rr = r * (0.9f - k * 0.25f);
        for (int arm = 0; arm < 3; ++arm) {
            float from = spin * (1 + k * 0.5f) + arm * 2 * kPi / 3;
            pen.arc({0, 0}, rr, r * 0.09f, from, from + 1.3f, Mix(b, a, k / 3.0f).withAlpha(0.85f));
        }
    }
    pen.glow({0, 0}, r * 0.45f, b.withAlpha(0.9f));
    for (int i = 0; i < 8; ++i) {
        // 0.785 is about kPi / 4, so the eight sparks are spread evenly round the circle; each
        // bobs between 0.95r and 1.25r out of step with the next.
        float ang = spin * 0.7f + i * 0.785f;
        float d = r * (1.1f + 0.15f * std::sin(l.time * 3 + i));
        pen.glow({std::cos(ang) * d, std::sin(ang) * d}, r * 0.12f, b.withAlpha(0.8f));
    }
}

}  // namespace

// The longer side of l.size is taken as the length and the shorter as the thickness, so the size
// may be given for a lying or a standing pin; l.direction alone decides which way the handle
// points.
void MechanismArt::DrawPin(const TintedPen& base, const LookInstance& l) {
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
    // From here on everything goes through the turned pen, not base, so the coordinates below hold
    // for all four directions. For up, the quarter turn brings the +x handle to the top.
    TintedPen pen = base.sub({0, 0}, rad);
    Color gold = Own(l, Rgb(0xe9b949));
    float ow = pen.outline();
    float hr = th * 1.25f;  // handle radius
    // With len 3 and th 0.2, hr is 0.25, the rod stops at 1.1 and the handle's centre is at 1.25.
    // The 0.6 * hr between them puts the rod's end within the band of the ring, which is painted
    // later and covers the join.
    float rodEnd = len / 2 - hr * 1.6f;
    Vec2 hc{len / 2 - hr, 0};
    if (l.shadow) {
        pen.capsule({-len / 2 + 0.08f, -0.07f}, {rodEnd + 0.05f, -0.07f}, th, Color{0, 0, 0, 0.3f});
        pen.ring(hc + Vec2{0.05f, -0.07f}, hr * 0.78f, hr * 0.5f, Color{0, 0, 0, 0.3f});
    }
    // Rod: outline, body, centre shine.
    pen.capsule({-len / 2 + th / 2, 0}, {rodEnd, 0}, th + ow * 2, kInk);
    // All the ink goes down before any gold, so rod and handle share one outline with no dark line
    // where they meet. The extra ow * 2 of width shows as ow on each side.
    pen.ring(hc, hr * 0.78f, hr * 0.5f + ow * 2, kInk);
    Vec2 rod[4] = {{-len / 2 + th / 2, -th / 2},
                   {rodEnd, -th / 2},
                   {rodEnd, th / 2},
                   {-len / 2 + th / 2, th / 2}};
    // Matches rod corner by corner: the first two are the lower edge, the last two the upper one.
    // Reordering one array without the other would twist the shading.
    Color rc[4] = {Shade(gold, 0.6f), Shade(gold, 0.6f), Shade(gold, 1.25f), Shade(gold, 1.25f)};
    pen.polyGradient(rod, rc, 4);
    // Rounds the far tip: the rod's quad starts th / 2 short of the end, and this circle fills the
    // rest to exactly -len / 2.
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

void MechanismArt::DrawLift(const TintedPen& pen, const LookInstance& l) {
    Vec2 s = l.size;
    Color steel = Own(l, Rgb(0x7f8c99));
    pen.block(l, s, std::min(0.1f, s.y * 0.3f), steel);
    float ow = pen.outline();
    // Hazard stripes along the top.
    float sh = s.y * 0.38f;
    float y0 = s.y / 2 - sh - ow;
    pen.pen.p.flush();
    // Each step of 0.36 lays a yellow and a dark stripe of 0.18, their tops shifted 0.12 to the
    // right for the slant. The right-hand corners are held at the inner edge by std::min, and the
    // loop stops 0.05 early so that no sliver is left there.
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

void MechanismArt::DrawLiftArrow(const TintedPen& base, const LookInstance& l) {
    float rad = l.direction == LookDirection::up     ? kPi / 2
                : l.direction == LookDirection::down ? -kPi / 2
                : l.direction == LookDirection::left ? kPi
                                                     : 0;
    TintedPen pen = base.sub({0, 0}, rad);
    float s = std::max(l.size.x, l.size.y);
    // Runs from 0 to 1, which moves the glow's alpha between 0.25 and 0.45 and the head's
    // brightness between 1 and 1.15.
    float pulse = 0.5f + 0.5f * std::sin(l.time * 5);
    Color c = Own(l, Rgb(0x6cf07a));
    pen.glow({s * 0.05f, 0}, s * 0.9f, c.withAlpha(0.25f + 0.2f * pulse));
    float ow = pen.outline();
    Vec2 head[3] = {{s / 2, 0}, {0, s * 0.42f}, {0, -s * 0.42f}};
    Vec2 headO[3] = {
        {s / 2 + ow * 1.8f, 0}, {-ow, s * 0.42f + ow * 1.8f}, {-ow, -s * 0.42f - ow * 1.8f}};
    // Both ink shapes come before both coloured ones, so no outline cuts between head and shaft.
    // The shaft runs from -0.5s to 0.1s and the head starts at 0, so the head, drawn last, hides
    // the shaft's end.
    pen.poly(headO, 3, kInk);
    pen.rrect({-s * 0.2f, 0}, {s * 0.6f + ow * 2, s * 0.3f + ow * 2}, s * 0.05f, kInk);
    pen.rrect({-s * 0.2f, 0}, {s * 0.6f, s * 0.3f}, s * 0.04f, Shade(c, 1.1f), Shade(c, 0.7f));
    pen.poly(head, 3, Shade(c, 1.0f + 0.15f * pulse));
}

// The origin is the point the rope hangs from, not its middle: the rope runs down from there to
// -len.
void MechanismArt::DrawRope(const TintedPen& pen, const LookInstance& l) {
    // The minimum width also keeps the strand loop below moving: its step is w * 1.2, and a width
    // of zero would never end it.
    float len = l.size.y, w = std::max(0.04f, l.size.x);
    Color rope = Own(l, Rgb(0xb08850));
    float ow = pen.outline();
    pen.line({0, 0}, {0, -len}, w + ow * 2, kInk);
    pen.line({0, 0}, {0, -len}, w, rope);
    // With len 1 and w 0.1 the marks start every 0.12 from 0 to -0.84, eight in all; the next, at
    // -0.96, is past the limit of -0.95.
    for (float y = 0; y > -len + w * 0.5f; y -= w * 1.2f)
        pen.line({-w / 2, y}, {w / 2, y - w * 0.9f}, ow * 0.8f, Shade(rope, 0.6f));
    pen.circle({0, 0}, w * 0.9f + ow, kInk);
    pen.circle({0, 0}, w * 0.9f, Rgb(0x8a8f96));
}

void MechanismArt::DrawWeight(const TintedPen& pen, const LookInstance& l) {
    Vec2 s = l.size;
    Color iron = Own(l, Rgb(0x474b55));
    float ow = pen.outline();
    // The ring goes first so that the body covers its lower part and it looks fixed into the iron.
    pen.ring({0, s.y * 0.42f}, s.x * 0.16f, s.x * 0.07f + ow * 2, kInk);
    pen.ring({0, s.y * 0.42f}, s.x * 0.16f, s.x * 0.07f, Shade(iron, 1.4f));
    Vec2 body[4] = {{-s.x * 0.34f, s.y * 0.3f},
                    {s.x * 0.34f, s.y * 0.3f},
                    {s.x / 2, -s.y / 2},
                    {-s.x / 2, -s.y / 2}};
    // The outline is the body scaled up about the origin: with ow 0.02 and a width of 1 the factor
    // is 1.05, taking a bottom corner from 0.5 to 0.525. The floor of 0.01 avoids dividing by a
    // zero width.
    Vec2 bodyO[4];
    for (int i = 0; i < 4; ++i)
        bodyO[i] = body[i] * (1 + ow * 2.5f / std::max(s.x, 0.01f));
    if (l.shadow) pen.dropShadow(body, 4, {0.05f, -0.07f}, 0.35f);
    pen.poly(bodyO, 4, kInk);
    Color cols[4] = {Shade(iron, 1.3f), Shade(iron, 1.1f), Shade(iron, 0.7f), Shade(iron, 0.8f)};
    pen.polyGradient(body, cols, 4);
    pen.line({-s.x * 0.25f, s.y * 0.18f}, {s.x * 0.2f, s.y * 0.18f}, ow, Color{1, 1, 1, 0.25f});
    // Without a font the weight just has no label. Text is placed in screen pixels, hence at() and
    // px(); y grows downwards there, so subtracting raises the label.
    if (pen.hasFont()) {
        Vec2 c = pen.at({0, -s.y * 0.1f});
        pen.text("KG", {c.x, c.y - pen.px(s.y * 0.17f)}, pen.px(s.y * 0.3f), Shade(iron, 1.9f),
                 TextAlign::Center);
    }
}

void MechanismArt::DrawMagicHoleEntry(const TintedPen& pen, const LookInstance& l) {
    DrawMagicHole(pen, l, true);
}

void MechanismArt::DrawMagicHoleExit(const TintedPen& pen, const LookInstance& l) {
    DrawMagicHole(pen, l, false);
}

// A guide mark that draws nothing unless l.helpers is set. The arrow points along the pen's +x, as
// l.direction is not read here.
void MechanismArt::DrawPathSwitch(const TintedPen& pen, const LookInstance& l) {
    if (!l.helpers) return;
    float r = std::max(l.size.x, l.size.y) / 2;
    Color c = Own(l, Color{0.6f, 0.9f, 1, 0.35f});
    for (int i = 0; i < 12; ++i) {
        // Dashes start every 30 degrees (0.52 radians) and cover 0.3, leaving gaps of about 0.22.
        float a0 = i * 2 * kPi / 12;
        pen.arc({0, 0}, r, r * 0.06f, a0, a0 + 0.3f, c);
    }
    pen.line({-r * 0.5f, 0}, {r * 0.4f, 0}, r * 0.08f, c);
    pen.poly({{r * 0.55f, 0}, {r * 0.25f, r * 0.2f}, {r * 0.25f, -r * 0.2f}}, c);
}
