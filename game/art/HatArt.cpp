// The hats of the figures, a table of drawings with how much hair each leaves showing, and the
// hair itself.
#include "game/art/HatArt.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>

#include "game/art/TintedPen.h"

using namespace eng;

namespace {

using Hat = CostumeArt::Hat;
using Figure = CostumeArt::Figure;
using enum CostumeArt::Extra;

// The crown of a hat over the top of the head, outlined.
void Dome(const Pen& p, Vec2 c, float r, float outline, Color col) {
    // Both sectors have the same angles, so the ink shows only along the curve. The flat lower
    // edge gets no line and needs a brim, a cuff or the head below it.
    p.sector(c, r + outline, 0, kPi, kInk);
    p.sector(c, r, 0, kPi, col);
}

// The brim of a hat around `c`, outlined.
void Brim(const Pen& p, Vec2 c, Vec2 radii, float outline, Color col) {
    // The outline is added to both radii, so even a very flat brim gets an ink edge above and
    // below.
    p.ellipse(c, radii + Vec2{outline, outline}, 0, kInk);
    p.ellipse(c, radii, 0, col);
}

// Hats, in the order of `Hat`.
void Cap(const Figure& f, Vec2 hc, float hr, float /*t*/) {
    const Pen& p = f.pen;
    Color c = f.hatColor;
    float o = f.ow;
    // Slightly wider than the head (1.02 hr), so no rim of skin shows beside the cap.
    Dome(p, hc + Vec2{0, hr * 0.15f}, hr * 1.02f, o, c);
    // The peak reaches from 0.3 hr to 1.2 hr on the +x side, the way the face looks, and is drawn
    // over the dome.
    p.rrect(hc + Vec2{hr * 0.75f, hr * 0.18f}, {hr * 0.9f + o * 2, hr * 0.2f + o * 2}, hr * 0.1f,
            kInk);
    p.rrect(hc + Vec2{hr * 0.75f, hr * 0.18f}, {hr * 0.9f, hr * 0.2f}, hr * 0.1f, Shade(c, 0.8f));
    // The dome's top is at 0.15 + 1.02 = 1.17 hr, so the button sits right on it.
    p.circle(hc + Vec2{0, hr * 1.15f}, hr * 0.12f, Shade(c, 1.2f));
}

void Crown(const Figure& f, Vec2 hc, float hr, float /*t*/) {
    const Pen& p = f.pen;
    Color c = f.hatColor;
    float o = f.ow;
    Vec2 b = hc + Vec2{0, hr * 0.7f};
    // A zigzag from left to right: even points are the feet, odd points the tips. Neighbouring
    // spikes share a foot, so spike 1 is made of points 2, 3 and 4.
    Vec2 pts[7] = {b + Vec2{-hr * 0.7f, 0},
                   b + Vec2{-hr * 0.75f, hr * 0.7f},
                   b + Vec2{-hr * 0.35f, hr * 0.35f},
                   b + Vec2{0, hr * 0.85f},
                   b + Vec2{hr * 0.35f, hr * 0.35f},
                   b + Vec2{hr * 0.75f, hr * 0.7f},
                   b + Vec2{hr * 0.7f, 0}};
    // All ink comes before any gold, so that no outline cuts through where the band and the spikes
    // meet.
    p.rrect(b + Vec2{0, hr * 0.2f}, {hr * 1.5f + o * 2, hr * 0.45f + o * 2}, 0.01f, kInk);
    for (int i = 0; i < 3; ++i)
        p.poly({pts[i * 2], pts[i * 2 + 1], pts[i * 2 + 2]}, kInk);
    // The fill is the same triangle pulled inwards: feet in and up, tip down by the outline width.
    for (int i = 0; i < 3; ++i)
        p.poly({pts[i * 2] + Vec2{o * 0.7f, o}, pts[i * 2 + 1] + Vec2{0, -o},
                pts[i * 2 + 2] + Vec2{-o * 0.7f, o}},
               c);
    // Drawn after the spikes to hide their feet: the band's top is at 0.425 hr, above the valleys
    // at 0.35 hr.
    p.rrect(b + Vec2{0, hr * 0.2f}, {hr * 1.5f, hr * 0.45f}, 0.01f, Shade(c, 1.15f),
            Shade(c, 0.8f));
    p.circle(b + Vec2{0, hr * 0.2f}, hr * 0.12f, Rgb(0xd62828));
    p.circle(b + Vec2{-hr * 0.45f, hr * 0.2f}, hr * 0.08f, Rgb(0x2f7fe8));
    p.circle(b + Vec2{hr * 0.45f, hr * 0.2f}, hr * 0.08f, Rgb(0x27c46b));
}

void Helmet(const Figure& f, Vec2 hc, float hr, float /*t*/) {
    const Pen& p = f.pen;
    Color c = f.hatColor;
    float o = f.ow;
    // The ink runs 0.05 radians further than the fill at both ends, so the cut edges are outlined
    // too, not only the curve. The sector is wider than a half circle, which brings the helmet
    // down over the sides of the head.
    p.sector(hc + Vec2{0, -hr * 0.05f}, hr * 1.12f + o, -0.35f, kPi + 0.35f, kInk);
    p.sector(hc + Vec2{0, -hr * 0.05f}, hr * 1.12f, -0.3f, kPi + 0.3f, c);
    // The dark eye slit, from -0.2 hr to 0.9 hr, so it opens towards the face.
    p.rrect(hc + Vec2{hr * 0.35f, hr * 0.0f}, {hr * 1.1f, hr * 0.16f}, hr * 0.05f, kInk);
    p.line(hc + Vec2{-hr * 0.0f, hr * 1.05f}, hc + Vec2{-hr * 0.0f, hr * 0.2f}, hr * 0.12f,
           Shade(c, 1.3f));
    p.ellipse(hc + Vec2{-hr * 0.2f, hr * 1.25f}, {hr * 0.5f, hr * 0.18f}, 0.4f, f.accent);
}

void Wizard(const Figure& f, Vec2 hc, float hr, float /*t*/) {
    const Pen& p = f.pen;
    Color c = f.hatColor;
    float o = f.ow;
    // The middle of the brim; the cone and the stars are measured from here.
    Vec2 b = hc + Vec2{0, hr * 0.55f};
    // The tip is 0.2 hr behind the middle, so the hat leans away from the face.
    p.poly({b + Vec2{-hr * 0.85f - o, -o}, b + Vec2{-hr * 0.2f, hr * 1.7f + o * 2},
            b + Vec2{hr * 0.85f + o, -o}},
           kInk);
    p.poly({b + Vec2{-hr * 0.85f, 0}, b + Vec2{-hr * 0.2f, hr * 1.7f}, b + Vec2{hr * 0.85f, 0}}, c);
    // Drawn after the cone to cover its straight lower edge.
    Brim(p, b, {hr * 1.35f, hr * 0.22f}, o, Shade(c, 0.8f));
    CostumeArt::Star(p, b + Vec2{0, hr * 0.6f}, hr * 0.2f, f.accent);
    CostumeArt::Star(p, b + Vec2{-hr * 0.3f, hr * 1.1f}, hr * 0.12f, f.accent);
}

void Cowboy(const Figure& f, Vec2 hc, float hr, float /*t*/) {
    const Pen& p = f.pen;
    Color c = f.hatColor;
    float o = f.ow;
    Vec2 b = hc + Vec2{0, hr * 0.6f};
    // Here the brim comes first and the crown stands on it, the reverse of the wizard's hat.
    Brim(p, b, {hr * 1.6f, hr * 0.25f}, o, Shade(c, 0.85f));
    p.rrect(b + Vec2{0, hr * 0.42f}, {hr * 1.2f + o * 2, hr * 0.8f + o * 2}, hr * 0.3f, kInk);
    p.rrect(b + Vec2{0, hr * 0.42f}, {hr * 1.2f, hr * 0.8f}, hr * 0.28f, Shade(c, 1.15f),
            Shade(c, 0.9f));
    p.rrect(b + Vec2{0, hr * 0.15f}, {hr * 1.2f, hr * 0.16f}, 0.01f, f.accent);
}

void Headband(const Figure& f, Vec2 hc, float hr, float t) {
    const Pen& p = f.pen;
    Color c = f.hatColor;
    float o = f.ow;
    // Widths are full sizes: 2.0 hr spans the head from side to side.
    p.rrect(hc + Vec2{0, hr * 0.45f}, {hr * 2.0f + o * 2, hr * 0.28f + o * 2}, hr * 0.1f, kInk);
    p.rrect(hc + Vec2{0, hr * 0.45f}, {hr * 2.0f, hr * 0.28f}, hr * 0.1f, c);
    // The end at the head stays fixed and the free end flutters. The 0.05 is in local units and
    // does not grow with the head.
    p.line(hc + Vec2{-hr * 0.95f, hr * 0.45f},
           hc + Vec2{-hr * 1.5f, hr * 0.1f + 0.05f * std::sin(t * 8)}, hr * 0.16f, c);
    // The cape flag decides on the star: the super heroes get one, while the girl's armoured
    // outfit wears the same band without it.
    if (f.o.extras & kCape)
        CostumeArt::Star(p, hc + Vec2{hr * 0.5f, hr * 0.45f}, hr * 0.14f, f.accent);
}

void Bandana(const Figure& f, Vec2 hc, float hr, float /*t*/) {
    const Pen& p = f.pen;
    Color c = f.hatColor;
    float o = f.ow;
    // The ink reaches further round than the fill at both ends, which outlines the lower edge as
    // well.
    p.sector(hc + Vec2{0, hr * 0.2f}, hr * 1.03f + o, -0.1f, kPi + 0.1f, kInk);
    p.sector(hc + Vec2{0, hr * 0.2f}, hr * 1.03f, -0.05f, kPi + 0.05f, c);
    // Four dots at -0.6, -0.2, 0.2 and 0.6 hr, even about the middle.
    for (int i = 0; i < 4; ++i)
        p.circle(hc + Vec2{-hr * 0.6f + i * hr * 0.4f, hr * 0.6f}, hr * 0.07f,
                 Color{1, 1, 1, 0.8f});
    // The knot's loose end, at the back of the head.
    p.poly({hc + Vec2{-hr * 0.95f, hr * 0.25f}, hc + Vec2{-hr * 1.5f, hr * 0.0f},
            hc + Vec2{-hr * 1.35f, hr * 0.45f}},
           c);
}

void Chef(const Figure& f, Vec2 hc, float hr, float /*t*/) {
    const Pen& p = f.pen;
    float o = f.ow;
    Vec2 b = hc + Vec2{0, hr * 0.75f};
    // The hat is white whatever the outfit's hatColor says.
    p.rrect(b + Vec2{0, hr * 0.15f}, {hr * 1.5f + o * 2, hr * 0.5f + o * 2}, hr * 0.1f, kInk);
    // The ink of all three puffs comes before any fill, so they merge into one cloud without lines
    // between them.
    for (float x : {-0.5f, 0.0f, 0.5f})
        p.circle(b + Vec2{x * hr, hr * 0.75f}, hr * 0.5f + o, kInk);
    for (float x : {-0.5f, 0.0f, 0.5f})
        p.circle(b + Vec2{x * hr, hr * 0.75f}, hr * 0.5f, Rgb(0xfafafa));
    // Last, since the puffs reach down to 0.25 hr and the band's top at 0.4 hr has to cover their
    // lower ends.
    p.rrect(b + Vec2{0, hr * 0.15f}, {hr * 1.5f, hr * 0.5f}, hr * 0.1f, Rgb(0xffffff),
            Rgb(0xdadada));
}

void TopHat(const Figure& f, Vec2 hc, float hr, float /*t*/) {
    const Pen& p = f.pen;
    Color c = f.hatColor;
    float o = f.ow;
    Vec2 b = hc + Vec2{0, hr * 0.7f};
    // Brim and crown are both inked before either is filled, so the join between them stays free
    // of ink.
    p.ellipse(b, {hr * 1.25f + o, hr * 0.18f + o}, 0, kInk);
    p.rrect(b + Vec2{0, hr * 0.6f}, {hr * 1.1f + o * 2, hr * 1.2f + o * 2}, hr * 0.08f, kInk);
    p.ellipse(b, {hr * 1.25f, hr * 0.18f}, 0, c);
    p.rrect(b + Vec2{0, hr * 0.6f}, {hr * 1.1f, hr * 1.2f}, hr * 0.06f, Shade(c, 1.5f), c);
    // The ribbon has the crown's width exactly and must change along with it.
    p.rrect(b + Vec2{0, hr * 0.2f}, {hr * 1.1f, hr * 0.22f}, 0.01f, f.accent);
}

void Viking(const Figure& f, Vec2 hc, float hr, float /*t*/) {
    const Pen& p = f.pen;
    Color c = f.hatColor;
    float o = f.ow;
    // `sx` mirrors the horn: each x offset is multiplied by it, so one set of numbers serves both
    // sides.
    for (float sx : {-1.0f, 1.0f}) {
        Vec2 b = hc + Vec2{sx * hr * 0.8f, hr * 0.5f};
        p.poly({b + Vec2{-sx * hr * 0.1f, -hr * 0.15f}, b + Vec2{sx * hr * 0.6f, hr * 0.9f},
                b + Vec2{sx * hr * 0.25f, hr * 0.1f}},
               kInk);
        p.poly({b + Vec2{-sx * hr * 0.05f, -hr * 0.1f}, b + Vec2{sx * hr * 0.55f, hr * 0.8f},
                b + Vec2{sx * hr * 0.2f, hr * 0.1f}},
               Rgb(0xf4f0e0));
    }
    // After the horns, so that the dome covers their inner roots and they seem to grow from under
    // it.
    Dome(p, hc + Vec2{0, hr * 0.1f}, hr * 1.06f, o, c);
    p.rrect(hc + Vec2{0, hr * 0.15f}, {hr * 2.1f, hr * 0.22f}, hr * 0.05f, Rgb(0x8a6a3a));
}

void Beanie(const Figure& f, Vec2 hc, float hr, float /*t*/) {
    const Pen& p = f.pen;
    Color c = f.hatColor;
    float o = f.ow;
    Dome(p, hc + Vec2{0, hr * 0.2f}, hr * 1.04f, o, c);
    // The cuff overlaps the dome's flat edge, which has no outline of its own.
    p.rrect(hc + Vec2{0, hr * 0.25f}, {hr * 2.1f + o * 2, hr * 0.35f + o * 2}, hr * 0.12f, kInk);
    p.rrect(hc + Vec2{0, hr * 0.25f}, {hr * 2.1f, hr * 0.35f}, hr * 0.12f, Shade(c, 0.85f));
    // The bobble's lower edge, at 1.05 hr, dips below the dome's top at 1.24 hr, so it is inked
    // and filled after the dome.
    p.circle(hc + Vec2{0, hr * 1.3f}, hr * 0.25f + o, kInk);
    p.circle(hc + Vec2{0, hr * 1.3f}, hr * 0.25f, f.accent);
}

void Bubble(const Figure& f, Vec2 hc, float hr, float /*t*/) {
    const Pen& p = f.pen;
    float o = f.ow;
    // Mostly transparent, so that the head under it stays visible; for the same reason the edge is
    // a pale ring instead of a filled ink disc.
    p.circle(hc, hr * 1.35f, Color{0.75f, 0.9f, 1, 0.28f});
    p.ring(hc, hr * 1.35f, o * 1.5f, Color{0.85f, 0.95f, 1, 0.9f});
    p.arc(hc, hr * 1.15f, hr * 0.1f, 1.7f, 2.6f, Color{1, 1, 1, 0.8f});
    // The collar goes last, over the lower edge of the glass.
    p.rrect(hc + Vec2{0, -hr * 1.25f}, {hr * 1.6f, hr * 0.25f}, hr * 0.1f, Rgb(0xc0c8d0));
}

void Mask(const Figure& f, Vec2 hc, float hr, float t) {
    const Pen& p = f.pen;
    Color c = f.hatColor;
    float o = f.ow;
    // Ninja hood: the whole head covered but a band for the eyes.
    p.circle(hc, hr + o, kInk);
    p.circle(hc, hr, c);
    // Paints the skin back over the hood as a window for the eyes, moved towards the face.
    p.rrect(hc + Vec2{hr * 0.35f, hr * 0.02f}, {hr * 1.2f, hr * 0.42f}, hr * 0.2f, f.skin);
    p.line(hc + Vec2{-hr * 0.9f, hr * 0.45f},
           hc + Vec2{-hr * 1.5f, hr * 0.2f + 0.04f * std::sin(t * 7)}, hr * 0.14f, f.accent);
    // After the tail, so that the band covers the place where it is tied.
    p.rrect(hc + Vec2{0, hr * 0.5f}, {hr * 2.0f, hr * 0.16f}, 0.01f, f.accent);
}

void Santa(const Figure& f, Vec2 hc, float hr, float t) {
    const Pen& p = f.pen;
    Color c = f.hatColor;
    float o = f.ow;
    Vec2 b = hc + Vec2{0, hr * 0.55f};
    // Moves the tip between 1.2 and 1.4 hr behind the head. Outline, fill and bobble all use this
    // value and stay together only because of that.
    float sway = 0.1f * std::sin(t * 2);
    p.poly({b + Vec2{-hr * 0.95f - o, -o}, b + Vec2{-hr * (1.3f + sway), hr * 1.2f + o},
            b + Vec2{hr * 0.95f + o, -o}},
           kInk);
    p.poly({b + Vec2{-hr * 0.95f, 0}, b + Vec2{-hr * (1.3f + sway), hr * 1.2f},
            b + Vec2{hr * 0.95f, 0}},
           c);
    p.circle(b + Vec2{-hr * (1.3f + sway), hr * 1.2f}, hr * 0.22f, Rgb(0xffffff));
    // The fur goes over the cone's lower edge and hides where it ends.
    p.rrect(b, {hr * 2.0f + o * 2, hr * 0.4f + o * 2}, hr * 0.2f, kInk);
    p.rrect(b, {hr * 2.0f, hr * 0.4f}, hr * 0.2f, Rgb(0xffffff), Rgb(0xe0e0e0));
}

void Bow(const Figure& f, Vec2 hc, float hr, float /*t*/) {
    const Pen& p = f.pen;
    Color c = f.hatColor;
    Vec2 b = hc + Vec2{-hr * 0.3f, hr * 0.95f};
    // Two triangles meeting at the knot. The ink margin comes from the larger size, 0.55 against
    // 0.48 hr, not from the figure's outline width.
    p.poly({b, b + Vec2{-hr * 0.55f, hr * 0.35f}, b + Vec2{-hr * 0.55f, -hr * 0.3f}}, kInk);
    p.poly({b, b + Vec2{hr * 0.55f, hr * 0.35f}, b + Vec2{hr * 0.55f, -hr * 0.3f}}, kInk);
    p.poly({b, b + Vec2{-hr * 0.48f, hr * 0.28f}, b + Vec2{-hr * 0.48f, -hr * 0.23f}}, c);
    p.poly({b, b + Vec2{hr * 0.48f, hr * 0.28f}, b + Vec2{hr * 0.48f, -hr * 0.23f}}, c);
    // Covers the point where the two loops touch.
    p.circle(b, hr * 0.14f, Shade(c, 0.8f));
}

void Tiara(const Figure& f, Vec2 hc, float hr, float /*t*/) {
    const Pen& p = f.pen;
    Color c = f.hatColor;
    float o = f.ow;
    Vec2 b = hc + Vec2{0, hr * 0.85f};
    p.poly({b + Vec2{-hr * 0.6f, 0}, b + Vec2{-hr * 0.3f, hr * 0.3f}, b + Vec2{0, hr * 0.55f},
            b + Vec2{hr * 0.3f, hr * 0.3f}, b + Vec2{hr * 0.6f, 0}},
           kInk);
    // The lower edge is raised by the outline width, leaving a line of ink under the metal.
    p.poly({b + Vec2{-hr * 0.5f, o}, b + Vec2{-hr * 0.27f, hr * 0.25f}, b + Vec2{0, hr * 0.47f},
            b + Vec2{hr * 0.27f, hr * 0.25f}, b + Vec2{hr * 0.5f, o}},
           c);
    p.circle(b + Vec2{0, hr * 0.2f}, hr * 0.1f, Rgb(0xff5aa0));
    // Last, so that the shine falls over the metal and the jewel.
    p.glow(b + Vec2{0, hr * 0.3f}, hr * 0.4f, Color{1, 1, 0.8f, 0.5f});
}

void Flower(const Figure& f, Vec2 hc, float hr, float t) {
    const Pen& p = f.pen;
    Color c = f.hatColor;
    Vec2 b = hc + Vec2{-hr * 0.55f, hr * 0.8f};
    for (int i = 0; i < 5; ++i) {
        // Petals 72 degrees apart; the time term turns the whole flower slowly.
        float a = i * 2 * kPi / 5 + t * 0.3f;
        p.circle(b + Vec2{std::cos(a), std::sin(a)} * hr * 0.22f, hr * 0.18f, c);
    }
    // Fills the middle, over the inner parts of the petals.
    p.circle(b, hr * 0.14f, f.accent);
}

// Stands in the table as hair, not as a hat, so it is drawn with the front hair and takes no time.
void MohawkSpikes(const Figure& f, Vec2 hc, float hr) {
    const Pen& p = f.pen;
    for (int i = 0; i < 5; ++i) {
        // From 153 degrees at the back to about 31 degrees at the front, in equal steps of 30.6.
        float a = kPi * (0.85f - i * 0.17f);
        // The foot is inside the head's edge at 0.85 hr, so no gap opens between spike and head.
        Vec2 b = hc + Vec2{std::cos(a), std::sin(a)} * hr * 0.85f;
        Vec2 t = hc + Vec2{std::cos(a), std::sin(a)} * hr * 1.55f;
        // At right angles to the spike, so each one keeps its width whichever way it points.
        Vec2 side = Vec2{-std::sin(a), std::cos(a)} * hr * 0.16f;
        // Ink and fill share the tip, so the outline shows along the sides and thins out towards
        // the point.
        p.poly({b - side * 1.4f, t, b + side * 1.4f}, kInk);
        p.poly({b - side, t, b + side}, f.hatColor);
    }
}

// How much of the hair a hat leaves showing.
enum class HairUnder { shows, hidden, allHidden };  // allHidden: the long hair behind too

// One hat's row. DrawHat uses `draw`, while the hair functions use `hair` and `ownHair`, so a hat
// can change the hair without drawing anything itself, as the mohawk does.
struct HatLook {
    Hat hat;
    HairUnder hair;
    void (*draw)(const Figure& f, Vec2 hc, float hr, float t);      // nullptr: nothing to draw
    void (*ownHair)(const Figure& f, Vec2 hc, float hr) = nullptr;  // in place of the hair
};

// Looked up by position, so a new hat needs its row at the same place as its name in the enum.
constexpr HatLook kHats[] = {
    {Hat::none, HairUnder::shows, nullptr},
    {Hat::cap, HairUnder::shows, Cap},
    {Hat::crown, HairUnder::shows, Crown},
    {Hat::helmet, HairUnder::hidden, Helmet},
    {Hat::wizard, HairUnder::hidden, Wizard},
    {Hat::cowboy, HairUnder::hidden, Cowboy},
    {Hat::headband, HairUnder::shows, Headband},
    {Hat::bandana, HairUnder::shows, Bandana},
    {Hat::chef, HairUnder::hidden, Chef},
    {Hat::topHat, HairUnder::hidden, TopHat},
    {Hat::viking, HairUnder::hidden, Viking},
    {Hat::beanie, HairUnder::hidden, Beanie},
    {Hat::bubble, HairUnder::allHidden, Bubble},
    {Hat::mask, HairUnder::hidden, Mask},
    {Hat::santa, HairUnder::hidden, Santa},
    {Hat::mohawk, HairUnder::shows, nullptr, MohawkSpikes},
    {Hat::bow, HairUnder::shows, Bow},
    {Hat::tiara, HairUnder::shows, Tiara},
    {Hat::flower, HairUnder::shows, Flower},
};

// Compares each row's hat with its index. Being constexpr, it runs while compiling, so a misplaced
// row stops the build instead of putting the wrong hat on a figure.
constexpr bool InHatOrder() {
    for (size_t i = 0; i < std::size(kHats); ++i)
        if (kHats[i].hat != static_cast<Hat>(i)) return false;
    return true;
}
static_assert(InHatOrder(), "kHats lists every hat in the order of CostumeArt::Hat");

// A value beyond the table gets the last row instead of reading past the end; a negative one turns
// into a huge unsigned number and ends up there too.
const HatLook& HatRow(Hat hat) {
    return kHats[std::min(static_cast<size_t>(hat), std::size(kHats) - 1)];
}

}  // namespace

// Hair behind the head (girls' long hair) is drawn before the head; the rest after.
void HatArt::DrawHairBack(const Figure& f, Vec2 hc, float hr) {
    // Only allHidden stops the long hair. Under a helmet, which is merely hidden, a girl's hair
    // still falls behind the head.
    if (!f.girl || HatRow(f.o.hat).hair == HairUnder::allHidden) return;
    const Pen& p = f.pen;
    // Reaches from -1.1 to 0.6 hr across and down to -1.25 hr, so it shows behind the neck once
    // the head covers its middle.
    p.rrect(hc + Vec2{-hr * 0.25f, -hr * 0.45f}, {hr * 1.7f + f.ow * 2, hr * 1.6f + f.ow * 2},
            hr * 0.6f, kInk);
    p.rrect(hc + Vec2{-hr * 0.25f, -hr * 0.45f}, {hr * 1.7f, hr * 1.6f}, hr * 0.55f,
            Shade(f.hair, 1.1f), Shade(f.hair, 0.8f));
}

void HatArt::DrawHairFront(const Figure& f, Vec2 hc, float hr) {
    const Pen& p = f.pen;
    const HatLook& row = HatRow(f.o.hat);
    // Turns away both hidden and allHidden; it must come before ownHair, which therefore works
    // only in rows that show hair.
    if (row.hair != HairUnder::shows) return;
    if (row.ownHair) {
        row.ownHair(f, hc, hr);
        return;
    }
    // Hair over the top of the head down to the brow, and over the back of the head down to
    // the nape: two convex pieces that leave the face (towards +x) clear.
    constexpr int n = 14;
    // Outlines one piece and keeps its inner points for the fill drawn over both outlines.
    auto piece = [&](float a0, float a1, Vec2* pts) {
        // Pushed out along the same direction by the outline width, so the ink is equally thick
        // all round the curve.
        Vec2 outer[n];
        for (int i = 0; i < n; ++i) {
            // Dividing by n - 1 puts the last of the 14 points exactly on a1; dividing by n would
            // stop one step short.
            float a = a0 + (a1 - a0) * i / (n - 1);
            Vec2 d{std::cos(a), std::sin(a)};
            // A little outside the head's radius, so no skin shows past the hair.
            pts[i] = hc + d * hr * 1.04f;
            outer[i] = hc + d * (hr * 1.04f + f.ow);
        }
        p.poly(outer, n, kInk);
    };
    Vec2 top[n], back[n];
    // The top piece ends at about 169 degrees and the back one starts at about 146, so they
    // overlap and leave no gap between them.
    piece(0.45f, kPi - 0.2f, top);
    piece(kPi - 0.6f, kPi + 1.0f, back);
    // Filling only after both pieces are inked keeps the outline of the back piece from crossing
    // the top one.
    p.poly(top, n, f.hair);
    p.poly(back, n, f.hair);
    // A tilted lock over the brow on the face's side, without ink so that it blends into the hair
    // above.
    p.ellipse(hc + Vec2{hr * 0.45f, hr * 0.55f}, {hr * 0.38f, hr * 0.16f}, -0.5f, f.hair);
    p.arc(hc, hr * 0.82f, hr * 0.08f, 1.3f, 2.2f, Color{1, 1, 1, 0.25f});
}

void HatArt::DrawHat(const Figure& f, Vec2 hc, float hr, float t) {
    // Bareheaded figures and the mohawk have no drawing here; the mohawk's spikes come from
    // DrawHairFront.
    if (auto draw = HatRow(f.o.hat).draw) draw(f, hc, hr, t);
}
