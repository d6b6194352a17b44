// What the figures wear: every costume's outfit as a table row and the marks it adds (cape, belt,
// beard...) as a table of drawings; the hats and hair are HatArt's.
#include "game/art/CostumeArt.h"

#include <algorithm>
#include <cmath>

#include "game/art/TintedPen.h"

using namespace eng;

namespace {

using Hat = CostumeArt::Hat;
using Outfit = CostumeArt::Outfit;
using Figure = CostumeArt::Figure;
using enum CostumeArt::Extra;

// Hero outfits 1..15.
const Outfit kHero[15] = {
    {0x3b7dd8, 0x6b4a2b, 0x3a2414, Hat::cap, 0xd63a3a, 0xffffff, 0x5a3418, kBelt},  // adventurer
    {0x7b3fb0, 0x3a2a55, 0x2a1a10, Hat::crown, 0xf4c430, 0xd62828, 0x7a4a20, kCape | kTrim,
     0xd62828},                                                                          // king
    {0xa9b3bd, 0x555c66, 0x3c4048, Hat::helmet, 0x9aa4ae, 0xd62828, 0x3a2a1a, kArmour},  // knight
    {0x2c3a8c, 0x2c3a8c, 0x2a1a10, Hat::wizard, 0x2c3a8c, 0xf4d03f, 0xdddddd,
     kRobe | kStars | kBeard},
    {0xc0592b, 0x3b5b8c, 0x5a3418, Hat::cowboy, 0x8a5a2b, 0xd62828, 0x6a3a18, kScarf | kBelt},
    {0x2a2a30, 0x2a2a30, 0x1a1a1e, Hat::mask, 0x2a2a30, 0xd62828, 0x1a1a1a, kBelt},  // ninja
    {0xf2f2f2, 0x26262c, 0x3a2414, Hat::bandana, 0xd62828, 0xd62828, 0x2a1a10,
     kStripes | kEyePatch},
    {0xf4f4f4, 0x4a4a52, 0x2a2a2a, Hat::chef, 0xffffff, 0xd62828, 0x8a5a30, kScarf},  // chef
    {0x2d2d3a, 0x2d2d3a, 0x141414, Hat::topHat, 0x1c1c24, 0xd62828, 0x4a3020, kTie},  // gentleman
    {0x8a5a2b, 0x5a4030, 0x3a2414, Hat::viking, 0xb0b8c0, 0xf4f0e0, 0xe07a2a, kBeard | kBelt},
    {0x4caf50, 0x3b5b8c, 0xf2f2f2, Hat::beanie, 0xf08a24, 0xffffff, 0x6a4020, kNone},  // skater
    {0xe8ecf0, 0xe8ecf0, 0x9aa4ae, Hat::bubble, 0xbfe6ff, 0xf08a24, 0x6a4020, kBelt},  // astronaut
    {0xd62828, 0x2845d6, 0xd62828, Hat::headband, 0x2845d6, 0xf4c430, 0x1a1a1a,
     kCape},  // super hero
    {0xd62828, 0xd62828, 0x1a1a1a, Hat::santa, 0xd62828, 0xffffff, 0xffffff,
     kTrim | kBeard | kBelt},
    {0x222228, 0x3b3b55, 0x1a1a1a, Hat::mohawk, 0xff3fa4, 0xb0b8c0, 0xff3fa4, kStripes, 0,
     0x555566},  // punk
};

// Girl outfits 1..15, matching the hero's.
const Outfit kGirl[15] = {
    {0x3b7dd8, 0x3b7dd8, 0x6a3a18, Hat::bow, 0xd63a3a, 0xffffff, 0x8a4a1a, kNone},
    {0xc77dff, 0x7b3fb0, 0xf4c430, Hat::tiara, 0xf4c430, 0xffd6f0, 0xf2c14a, kTrim},
    {0xa9b3bd, 0x6a8ab0, 0x555c66, Hat::headband, 0xc0c8d0, 0xd62828, 0x7a3a18, kArmour},
    {0x5a3aa8, 0x2c3a8c, 0x2a1a10, Hat::wizard, 0x5a3aa8, 0xf4d03f, 0x2a1a40, kStars},
    {0xe07a4a, 0x3b5b8c, 0x8a5a2b, Hat::cowboy, 0xc08a4a, 0xd62828, 0xe0a040, kScarf},
    {0x3a3a44, 0xd62828, 0x1a1a1e, Hat::mask, 0x3a3a44, 0xd62828, 0x1a1a1a, kBelt},
    {0xf2f2f2, 0xd62828, 0x3a2414, Hat::bandana, 0xd62828, 0xd62828, 0x3a2010, kStripes},
    {0xffffff, 0xf08aa8, 0xd0d0d0, Hat::chef, 0xffffff, 0xd62828, 0xc06a30, kNone},
    {0xd62850, 0x2d2d3a, 0x141414, Hat::flower, 0xffffff, 0xf4c430, 0x2a1a10, kTie},
    {0x8a5a2b, 0x3a6a40, 0x3a2414, Hat::viking, 0xb0b8c0, 0xf4f0e0, 0xf0c040, kBelt},
    {0x8ad0ff, 0x4caf50, 0xf2f2f2, Hat::beanie, 0xf08a24, 0xffffff, 0x3a2010, kNone},
    {0xe8ecf0, 0xa0c8f0, 0x9aa4ae, Hat::bubble, 0xbfe6ff, 0xf08a24, 0x9a5020, kBelt},
    {0xd62828, 0x2845d6, 0xd62828, Hat::headband, 0xf4c430, 0xf4c430, 0x1a1a1a, kCape},
    {0xd62828, 0xd62828, 0x1a1a1a, Hat::santa, 0xd62828, 0xffffff, 0xa05a20, kTrim},
    {0x222228, 0xff3fa4, 0x1a1a1a, Hat::mohawk, 0x7af0c0, 0xb0b8c0, 0x7af0c0, kStripes, 0,
     0x555566},
};

// Enemy outfits 1..4.
const Outfit kEnemy[4] = {
    {0x3a3a44, 0x26262c, 0x1a1a1a, Hat::bandana, 0xb01a1a, 0xd62828, 0x1a1a1a, kBelt},  // bandit
    {0x6a4a2a, 0x4a3a2a, 0x2a1a10, Hat::none, 0x000000, 0xc0c0a0, 0x1a1a1a, kTusks | kBelt},  // orc
    {0x3a3f4a, 0x2a2e36, 0x1a1a1a, Hat::helmet, 0x4a505c, 0xb01a1a, 0x1a1a1a,
     kArmour},  // dark knight
    {0xf2f2f2, 0x26262c, 0x1a1a1a, Hat::beanie, 0x26262c, 0x26262c, 0x1a1a1a, kStripes},  // robber
};

// Marks, in the order the figure draws them.
void Cape(const Figure& f, const CostumeArt::Body& b) {
    float H = f.H, ow = f.ow;
    Vec2 neck = b.neck;
    // 0 means no colour of its own, so the cape falls back to f.pants. The outfit's cape value is
    // raw hex and gets the tint here, while f.pants already carries it. The king's row gives
    // 0xd62828; the super hero's leaves 0 and gets the trousers' 0x2845d6.
    Color cape = f.o.cape ? CostumeArt::Tinted(f.o.cape, b.tint) : f.pants;
    // Swings the hem sideways by at most 0.06 of the height. Outline and fill must use the same
    // wave, or the ink edge would slide off the cloth.
    float wave = 0.06f * std::sin(b.time * 4) * H;
    // Only the top corners hang from the neck. The hem is placed in the figure's own units, so it
    // keeps its height when the neck moves.
    f.pen.poly({neck + Vec2{-0.14f * H - ow, ow}, neck + Vec2{0.08f * H + ow, ow},
                Vec2{-0.18f * H + wave, -0.4f * H - ow}, Vec2{-0.38f * H + wave, -0.35f * H - ow}},
               kInk);
    f.pen.poly({neck + Vec2{-0.14f * H, 0}, neck + Vec2{0.08f * H, 0},
                Vec2{-0.18f * H + wave, -0.4f * H}, Vec2{-0.38f * H + wave, -0.35f * H}},
               Shade(cape, 0.85f));
}

// A trapezoid from 0.3 H below the hip up to the neck, 0.44 H wide at the hem and 0.24 H at the
// top.
void Robe(const Figure& f, const CostumeArt::Body& b) {
    float H = f.H, ow = f.ow;
    // Corners run bottom left, bottom right, top right, top left. The outline offsets and the
    // corner colours below rely on this order.
    Vec2 robe[4] = {b.hip + Vec2{-0.22f * H, -0.3f * H}, b.hip + Vec2{0.22f * H, -0.3f * H},
                    b.neck + Vec2{0.12f * H, 0}, b.neck + Vec2{-0.12f * H, 0}};
    Vec2 robeO[4] = {robe[0] + Vec2{-ow, -ow}, robe[1] + Vec2{ow, -ow}, robe[2] + Vec2{ow, ow},
                     robe[3] + Vec2{-ow, ow}};
    f.pen.poly(robeO, 4, kInk);
    // One colour for each corner: the two hem corners are darkened and the two neck corners
    // lightened, which makes a vertical gradient.
    Color cols[4] = {Shade(f.shirt, 0.75f), Shade(f.shirt, 0.75f), Shade(f.shirt, 1.15f),
                     Shade(f.shirt, 1.15f)};
    f.pen.polyGradient(robe, cols, 4);
}

void Stripes(const Figure& f, const CostumeArt::Body& b) {
    float H = f.H, ow = f.ow, w = b.torsoSize.x;
    Vec2 tc = b.torsoCentre;
    // The lines sit at -0.08, -0.01 and 0.06 H from the torso's centre and stop one outline width
    // short of its sides, so the ink edge stays visible. A stripes value of 0 takes the accent;
    // both are raw hex, hence the tint.
    for (int i = 0; i < 3; ++i)
        f.pen.line(tc + Vec2{-w / 2 + ow, -0.08f * H + i * 0.07f * H},
                   tc + Vec2{w / 2 - ow, -0.08f * H + i * 0.07f * H}, 0.03f * H,
                   CostumeArt::Tinted(f.o.stripes ? f.o.stripes : f.o.accent, b.tint));
}

void Belt(const Figure& f, const CostumeArt::Body& b) {
    float H = f.H;
    // Shade takes a single factor, so the tint's red channel serves as the brightness of the
    // leather; a white tint gives 1.
    f.pen.rrect(b.hip + Vec2{0, 0.07f * H}, {b.torsoSize.x, 0.05f * H}, 0.01f * H,
                Shade(Rgb(0x3a2414), b.tint.r));
    // The buckle goes over the belt, moved towards +x, the side the figure faces.
    f.pen.rrect(b.hip + Vec2{0.04f * H, 0.07f * H}, {0.06f * H, 0.05f * H}, 0.01f * H,
                Rgb(0xe2b24a));
}

// A kite hanging from just under the neck: widest, 0.08 H, at 0.16 H down and ending in a point at
// 0.2 H. It has no ink outline.
void Tie(const Figure& f, const CostumeArt::Body& b) {
    float H = f.H;
    Vec2 neck = b.neck;
    f.pen.poly({neck + Vec2{0.02f * H, -0.01f * H}, neck + Vec2{0.06f * H, -0.16f * H},
                neck + Vec2{0.02f * H, -0.2f * H}, neck + Vec2{-0.02f * H, -0.16f * H}},
               f.accent);
}

void Armour(const Figure& f, const CostumeArt::Body& b) {
    float H = f.H;
    Vec2 tc = b.torsoCentre;
    // The plate takes 75% of the torso's width and 60% of its height, so the shirt stays visible
    // as a rim around it. Both its shades come from the shirt colour, which is already tinted.
    f.pen.rrect(tc + Vec2{0.01f * H, 0.02f * H}, {b.torsoSize.x * 0.75f, b.torsoSize.y * 0.6f},
                0.05f * H, Shade(f.shirt, 1.35f), Shade(f.shirt, 0.9f));
    // The two accent lines form a cross. The second runs from -0.06 to 0.08 H, so its middle is at
    // 0.01 H, on the upright; move both together.
    f.pen.line(tc + Vec2{0.01f * H, 0.12f * H}, tc + Vec2{0.01f * H, -0.07f * H}, 0.025f * H,
               f.accent);
    f.pen.line(tc + Vec2{-0.06f * H, 0.05f * H}, tc + Vec2{0.08f * H, 0.05f * H}, 0.025f * H,
               f.accent);
}

// A white band across the full torso width, 18% of the torso's height below its centre. Its colour
// is fixed and ignores outfit and tint.
void Trim(const Figure& f, const CostumeArt::Body& b) {
    float H = f.H;
    f.pen.rrect(b.torsoCentre + Vec2{0, -b.torsoSize.y * 0.18f}, {b.torsoSize.x, 0.05f * H},
                0.02f * H, Rgb(0xffffff));
}

void Stars(const Figure& f, const CostumeArt::Body& b) {
    CostumeArt::Star(f.pen, b.torsoCentre + Vec2{0.03f * f.H, 0}, 0.05f * f.H, f.accent);
}

void Scarf(const Figure& f, const CostumeArt::Body& b) {
    float H = f.H, ow = f.ow;
    Vec2 neck = b.neck;
    // The ink is wider by one outline width on each side, hence ow * 2 on the full size.
    f.pen.rrect(neck + Vec2{0, 0.01f * H}, {0.2f * H + ow * 2, 0.07f * H + ow * 2}, 0.03f * H,
                kInk);
    f.pen.rrect(neck + Vec2{0, 0.01f * H}, {0.2f * H, 0.07f * H}, 0.03f * H, f.accent);
    // The loose end starts inside the wrap and only its lower tip swings, by 0.02 H to either
    // side, so it never comes off the neck.
    f.pen.line(neck + Vec2{-0.06f * H, 0},
               neck + Vec2{-0.12f * H + 0.02f * H * std::sin(b.time * 5), -0.12f * H}, 0.05f * H,
               f.accent);
}

// Uses the head's pen, so positions are measured from the head's centre and scale with its radius.
// Both sectors cover the lower part, from 189 to 360 degrees; the ink one is larger by the outline
// width and shows only along the curved rim.
void Beard(const Figure& f, const CostumeArt::Body& b) {
    float hr = b.headRadius;
    f.pen.sector({hr * 0.1f, -hr * 0.15f}, hr * 0.95f + f.ow, kPi * 1.05f, kPi * 2.0f, kInk);
    f.pen.sector({hr * 0.1f, -hr * 0.15f}, hr * 0.95f, kPi * 1.05f, kPi * 2.0f, f.hair);
}

// Separate from Beard because the chin is drawn before the face: the mouth has to land on top of
// the beard, not under it.
void BeardMouth(const Figure& f, const CostumeArt::Body& b) {
    float hr = b.headRadius;
    f.pen.arc({hr * 0.3f, -hr * 0.45f}, hr * 0.18f, hr * 0.06f, 0.3f, 2.8f, Rgb(0x5a2a1a));
}

// Two small triangles with their wide side down at the mouth and the tip pointing up. Both lie on
// the +x side, where the face is.
void Tusks(const Figure& f, const CostumeArt::Body& b) {
    float hr = b.headRadius;
    f.pen.poly({{hr * 0.2f, -hr * 0.45f}, {hr * 0.28f, -hr * 0.15f}, {hr * 0.34f, -hr * 0.45f}},
               Rgb(0xf4f0e0));
    f.pen.poly({{hr * 0.55f, -hr * 0.42f}, {hr * 0.62f, -hr * 0.15f}, {hr * 0.68f, -hr * 0.42f}},
               Rgb(0xf4f0e0));
}

void EyePatch(const Figure& f, const CostumeArt::Body& b) {
    float hr = b.headRadius;
    // The strap passes behind the patch: at x = 0.5 hr the line is at about 0.07 hr, next to the
    // patch's centre at 0.08 hr. Moving one means moving the other.
    f.pen.line({-hr * 0.6f, hr * 0.55f}, {hr * 0.9f, -hr * 0.1f}, hr * 0.06f, kInk);
    f.pen.ellipse({hr * 0.5f, hr * 0.08f}, {hr * 0.2f, hr * 0.17f}, 0, kInk);
}

using MarkPlace = CostumeArt::MarkPlace;

// One drawing of one mark at one place. A mark that needs two layers gets two rows, as kBeard does
// with chin and face.
struct MarkLook {
    CostumeArt::Extra mark;
    MarkPlace place;
    // Called without a null check, so each row needs a function.
    void (*draw)(const Figure& f, const CostumeArt::Body& b);
};

// Within one place the rows are drawn from first to last, so later ones cover earlier ones: an
// outfit with both belt and trim gets the trim on top. Reordering rows changes the picture.
const MarkLook kMarks[] = {
    {kCape, MarkPlace::back, Cape},         {kRobe, MarkPlace::robe, Robe},
    {kStripes, MarkPlace::torso, Stripes},  {kBelt, MarkPlace::torso, Belt},
    {kTie, MarkPlace::torso, Tie},          {kArmour, MarkPlace::torso, Armour},
    {kTrim, MarkPlace::torso, Trim},        {kStars, MarkPlace::torso, Stars},
    {kScarf, MarkPlace::neck, Scarf},       {kBeard, MarkPlace::chin, Beard},
    {kBeard, MarkPlace::face, BeardMouth},  {kTusks, MarkPlace::face, Tusks},
    {kEyePatch, MarkPlace::face, EyePatch},
};

}  // namespace

// Enemy is tested first, so `girl` has no effect for an enemy. Costumes count from 1 and rows from
// 0: enemy 9 is clamped to 4 and reads row 3, and costume 0 gets the first row. The reference
// points into a constant table and stays valid for the whole run.
const Outfit& CostumeArt::OutfitOf(bool girl, bool enemy, int costume) {
    return enemy  ? kEnemy[std::clamp(costume, 1, 4) - 1]
           : girl ? kGirl[std::clamp(costume, 1, 15) - 1]
                  : kHero[std::clamp(costume, 1, 15) - 1];
}

// Multiplies channel by channel: a white tint leaves the colour as it is, a half grey halves each
// channel. The result is opaque whatever the tint's alpha.
Color CostumeArt::Tinted(int hex, Color tint) {
    Color c = Rgb(hex);
    return {c.r * tint.r, c.g * tint.g, c.b * tint.b, 1};
}

// Draws one layer only, so the figure has to call it once for each place, between its own parts.
void CostumeArt::DrawMarks(MarkPlace place, const Figure& f, const Body& b) {
    // The extras are bit flags, so one outfit can match several rows; kNone has no bits and
    // matches none.
    for (const MarkLook& m : kMarks)
        if (m.place == place && (f.o.extras & m.mark)) m.draw(f, b);
}

void CostumeArt::Star(const Pen& p, Vec2 c, float r, Color col) {
    Vec2 pts[10];
    for (int i = 0; i < 10; ++i) {
        // The first point is straight up and the next ones follow every 36 degrees.
        float a = kPi / 2 + i * kPi / 5;
        // Even points are the tips at full radius, odd ones the notches at 0.42 of it.
        float rr = i % 2 ? r * 0.42f : r;
        pts[i] = c + Vec2{std::cos(a) * rr, std::sin(a) * rr};
    }
    // The star as a whole is concave, so it is filled as five convex kites: centre, notch, tip,
    // notch. Tip 0 uses points 9, 0 and 1. Adding 9 instead of subtracting 1 keeps the index from
    // going negative at tip 0.
    for (int i = 0; i < 10; i += 2)
        p.poly({c, pts[(i + 9) % 10], pts[i], pts[(i + 1) % 10]}, col);
}
