// The reaction faces, drawn the same over a level and on the interface.
#include "game/art/EmojiArt.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "game/art/TintedPen.h"

using namespace eng;

namespace {

// Paints a reaction face from simple pen shapes, chosen by the name in the look's `picture`.
// DrawEmoji turns the name into one of these values and makes a child pen that carries the pop-in
// and the bobbing, so the features are placed around the origin in fractions of the radius. The
// skull has a head of its own and returns early; the others share a glowing round face, and a
// switch adds eyes, mouth and extras. Motion comes only from the look's times, so nothing is
// remembered between calls.
enum class Emoji { happy, sad, angry, love, surprise, skull, laugh, cry, cool, sleepy };

// The emoji a look's `picture` names; a happy face for no name or an unknown one.
Emoji EmojiNamed(std::string_view name) {
    // Built once and kept; the names view string literals, so they never dangle.
    static const std::pair<std::string_view, Emoji> kEmoji[] = {
        {"happy", Emoji::happy},  {"sad", Emoji::sad},           {"angry", Emoji::angry},
        {"love", Emoji::love},    {"surprise", Emoji::surprise}, {"skull", Emoji::skull},
        {"laugh", Emoji::laugh},  {"cry", Emoji::cry},           {"cool", Emoji::cool},
        {"sleepy", Emoji::sleepy}};
    // The match is exact and case-sensitive: "Happy" finds no row and only gets the happy face
    // through the fallback.
    for (const auto& [n, e] : kEmoji)
        if (n == name) return e;
    return Emoji::happy;
}

// Two circles for the lobes over a triangle for the point. `s` is roughly the full width: each
// lobe reaches 0.25 + 0.28 = 0.53 s from the middle, and the tip is 0.5 s below it.
void Heart(const TintedPen& pen, Vec2 c, float s, Color col) {
    pen.circle(c + Vec2{-s * 0.25f, s * 0.1f}, s * 0.28f, col);
    pen.circle(c + Vec2{s * 0.25f, s * 0.1f}, s * 0.28f, col);
    pen.poly(
        {c + Vec2{-s * 0.52f, s * 0.02f}, c + Vec2{s * 0.52f, s * 0.02f}, c + Vec2{0, -s * 0.5f}},
        col);
}

}  // namespace

// Later shapes cover earlier ones, so the order of the calls is the layering: glow, ink, face,
// then features.
void EmojiArt::DrawEmoji(const TintedPen& base, const LookInstance& l) {
    const Emoji emoji = EmojiNamed(l.picture);
    // Pops in with a little overshoot when it appears.
    float t = Clamp01(l.activeTime / 0.35f);
    // Starts at 1 - 0.9 = 0.1, passes 1.025 halfway, reaches about 1.12 at t = 0.7 and settles at
    // exactly 1. The sine makes the overshoot, the squared term the small start.
    float pop = t >= 1 ? 1 : 1 + 0.25f * std::sin(t * kPi) - (1 - t) * (1 - t) * 0.9f;
    float bob = 0.04f * std::sin(l.time * 4);
    // Scaling the pen lets the code below ignore the animation. The floor keeps the scale above
    // zero should the curve ever be changed to dip lower.
    TintedPen pen = base.sub({0, bob}, 0, std::max(0.05f, pop));
    // Only the look's width counts; its height is not read.
    float r = l.size.x / 2;
    float ow = pen.outline();
    const Color ink = Rgb(0x4a2a12);
    if (emoji == Emoji::skull) {
        // Both ink shapes come before both fills, so no ink line is left where skull and jaw
        // overlap.
        pen.circle({0, r * 0.1f}, r * 0.9f + ow, kInk);
        pen.rrect({0, -r * 0.55f}, {r * 1.0f + ow * 2, r * 0.6f + ow * 2}, r * 0.15f, kInk);
        pen.circle({0, r * 0.1f}, r * 0.9f, Rgb(0xf1ece0));
        pen.rrect({0, -r * 0.55f}, {r * 1.0f, r * 0.6f}, r * 0.14f, Rgb(0xe6dfcf), Rgb(0xcfc6b2));
        pen.ellipse({-r * 0.36f, r * 0.05f}, {r * 0.25f, r * 0.3f}, 0, Rgb(0x2a2030));
        pen.ellipse({r * 0.36f, r * 0.05f}, {r * 0.25f, r * 0.3f}, 0, Rgb(0x2a2030));
        pen.poly({{0, -r * 0.2f}, {-r * 0.1f, -r * 0.38f}, {r * 0.1f, -r * 0.38f}}, Rgb(0x2a2030));
        // Five lines from -0.34 r to 0.34 r, 0.17 r apart, kept within the jaw, which spans -0.25
        // r to -0.85 r.
        for (int i = -2; i <= 2; ++i)
            pen.line({i * r * 0.17f, -r * 0.45f}, {i * r * 0.17f, -r * 0.8f}, ow, Rgb(0x8a8070));
        return;
    }
    Color face = emoji == Emoji::angry ? Rgb(0xf0643c) : Rgb(0xffcc33);
    Color faceLow = emoji == Emoji::angry ? Rgb(0xc8302a) : Rgb(0xf59b1e);
    pen.glow({0, 0}, r * 1.5f, face.withAlpha(0.3f));
    pen.circle({0, 0}, r + ow, kInk);
    // A solid face under the shaded one, its seam turned away from the shading's, so that no
    // crack between the first and last slice of the shading shows the outline through.
    pen.ellipse({0, 0}, {r, r}, kPi / 2, Mix(Shade(face, 1.15f), faceLow, 0.75f));
    pen.circleGradient({0, 0}, r, Shade(face, 1.15f), faceLow);
    pen.ellipse({-r * 0.35f, r * 0.55f}, {r * 0.22f, r * 0.12f}, 0.5f, Color{1, 1, 1, 0.45f});
    // `y` is the height of the eyes and `rr` their vertical radius. Both glints are moved the same
    // way, up and towards +x, as if lit from one side; mirroring them would look wrong.
    auto eyes = [&](float y, float rr) {
        pen.ellipse({-r * 0.32f, y}, {rr * 0.8f, rr}, 0, ink);
        pen.ellipse({r * 0.32f, y}, {rr * 0.8f, rr}, 0, ink);
        pen.circle({-r * 0.29f, y + rr * 0.4f}, rr * 0.3f, Color{1, 1, 1, 0.9f});
        pen.circle({r * 0.35f, y + rr * 0.4f}, rr * 0.3f, Color{1, 1, 1, 0.9f});
    };
    switch (emoji) {
        case Emoji::happy:
            eyes(r * 0.2f, r * 0.14f);
            // The angles cover the bottom of the circle, about -149 to -32 degrees, which makes a
            // smile. Angles on the upper half, as in the sad mouth, turn it down.
            pen.arc({0, -r * 0.05f}, r * 0.5f, r * 0.11f, -2.6f, -0.55f, ink);
            pen.circle({-r * 0.6f, -r * 0.2f}, r * 0.14f, Color{1, 0.4f, 0.4f, 0.35f});
            pen.circle({r * 0.6f, -r * 0.2f}, r * 0.14f, Color{1, 0.4f, 0.4f, 0.35f});
            break;
        case Emoji::laugh:
            // Arches over the upper half of a small circle: eyes squeezed shut, used instead of
            // `eyes`.
            pen.arc({-r * 0.32f, r * 0.15f}, r * 0.16f, r * 0.08f, 0.3f, 2.8f, ink);
            pen.arc({r * 0.32f, r * 0.15f}, r * 0.16f, r * 0.08f, 0.3f, 2.8f, ink);
            {
                // These sectors are drawn in screen space, so centre, radius and angle must each
                // be converted by the pen. Starting from the pen's own angle keeps the mouth
                // turning with the face.
                Vec2 m = pen.at({0, -r * 0.1f});
                float a0 = pen.screenAngle(0);
                pen.screenSector(m, pen.px(r * 0.55f), a0, a0 + kPi, Rgb(0x6a1f1a));
                // The smaller half disc takes the opposite half turn and lies over the dark mouth.
                pen.screenSector(pen.at({0, -r * 0.42f}), pen.px(r * 0.25f), a0 + kPi, a0 + 2 * kPi,
                                 Rgb(0xe8605a));
            }
            break;
        // Both share eyes, brows and mouth; only the tears differ.
        case Emoji::sad:
        case Emoji::cry:
            eyes(r * 0.15f, r * 0.13f);
            pen.line({-r * 0.5f, r * 0.45f}, {-r * 0.18f, r * 0.38f}, r * 0.07f, ink);
            pen.line({r * 0.5f, r * 0.45f}, {r * 0.18f, r * 0.38f}, r * 0.07f, ink);
            pen.arc({0, -r * 0.62f}, r * 0.35f, r * 0.1f, 0.5f, 2.64f, ink);
            if (emoji == Emoji::cry) {
                // Runs from 0 to 1 every 1.25 units of time. The drops slide from -0.1 r to -0.7 r
                // and jump back, while the streams behind them stand still.
                float drip = std::fmod(l.time * 0.8f, 1.0f);
                for (float x : {-r * 0.32f, r * 0.32f}) {
                    pen.capsule({x, r * 0.0f}, {x, -r * 0.45f}, r * 0.14f,
                                Color{0.45f, 0.75f, 1, 0.9f});
                    pen.circle({x, -r * 0.1f - drip * r * 0.6f}, r * 0.1f,
                               Color{0.7f, 0.9f, 1, 0.9f});
                }
            } else {
                // A single drop on one cheek that slides 0.1 local units and starts again; the
                // distance does not grow with the face.
                pen.circle({r * 0.45f, -r * 0.05f - 0.1f * std::fmod(l.time, 1.0f)}, r * 0.09f,
                           Color{0.5f, 0.8f, 1, 0.95f});
            }
            break;
        case Emoji::angry:
            eyes(r * 0.1f, r * 0.12f);
            // The inner ends are 0.2 r lower than the outer ones, which gives the frown.
            pen.line({-r * 0.6f, r * 0.45f}, {-r * 0.15f, r * 0.25f}, r * 0.12f, ink);
            pen.line({r * 0.6f, r * 0.45f}, {r * 0.15f, r * 0.25f}, r * 0.12f, ink);
            pen.arc({0, -r * 0.65f}, r * 0.32f, r * 0.1f, 0.6f, 2.54f, ink);
            // Three short strokes about 120 degrees apart (2.1 radians), each starting 0.05 r from
            // the centre so that a small gap stays in the middle.
            for (int i = 0; i < 3; ++i) {
                Vec2 c{r * 0.75f, r * 0.75f};
                float a = i * 2.1f;
                pen.line(c + Vec2{std::cos(a), std::sin(a)} * r * 0.05f,
                         c + Vec2{std::cos(a), std::sin(a)} * r * 0.22f, r * 0.08f, Rgb(0xb0101a));
            }
            break;
        case Emoji::love:
            // The hearts take the place of the eyes.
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
            // The bar crosses the upper part of both lenses and joins them; at 0.9 r it still ends
            // inside the face.
            pen.line({-r * 0.9f, r * 0.3f}, {r * 0.9f, r * 0.3f}, r * 0.07f, Rgb(0x15151c));
            pen.line({-r * 0.5f, r * 0.28f}, {-r * 0.3f, r * 0.2f}, r * 0.05f,
                     Color{1, 1, 1, 0.6f});
            // Moved towards +x and cut unevenly, so the smile is lopsided.
            pen.arc({r * 0.08f, -r * 0.1f}, r * 0.45f, r * 0.1f, -2.2f, -0.7f, ink);
            break;
        case Emoji::sleepy:
            pen.arc({-r * 0.32f, r * 0.28f}, r * 0.15f, r * 0.07f, 3.5f, 5.9f, ink);
            pen.arc({r * 0.32f, r * 0.28f}, r * 0.15f, r * 0.07f, 3.5f, 5.9f, ink);
            pen.ellipse({0, -r * 0.45f}, {r * 0.12f, r * 0.08f}, 0, ink);
            // The letter needs a font; without one the face is drawn without it.
            if (pen.hasFont()) {
                // Text is placed in screen space, so position and size are converted first.
                Vec2 z = pen.at({r * 0.7f, r * 1.0f});
                pen.text("z", z, pen.px(r * 0.45f), Color{1, 1, 1, 0.9f});
            }
            break;
        // Drawn and returned above; listed so that the switch names every emoji.
        case Emoji::skull:
            break;
    }
}
