// The game's interface pictures: coins, gems, keys, locks, chests and the reaction faces.
#include "game/art/IconArt.h"

#include <cmath>

#include "engine/ui/SpritePen.h"

namespace {

using namespace eng;

// Draws each picture from simple filled shapes in a unit square, where u runs right and v runs up,
// so a sprite keeps its proportions at other sizes. Register ties a name and a base size to a
// lambda that paints from back to front: optional shadow, dark outline, fill, then details and
// shine. The order of calls is therefore part of the drawing. Round faces start with FaceBase,
// which covers the whole disc, and then add eyes, brows and a mouth, partly through the shared
// helpers.
Color Rgb(float r, float g, float b, float a = 1) {
    return {r, g, b, a};
}

// Must come first in a face, since its disc would cover features drawn before it. The fill radius
// of 0.44 inside the 0.47 disc leaves an outline 0.03 wide.
void FaceBase(SpritePen& pen, Color top, Color bottom, bool shadow) {
    if (shadow) pen.shadowCircle(0.5f, 0.5f, 0.46f);
    pen.circle(0.5f, 0.5f, 0.47f, kOutline);
    constexpr int kRim = 40;
    Vec2 pts[kRim];
    Color cols[kRim];
    for (int i = 0; i < kRim; ++i) {
        float a = i * 2 * kPi / kRim;
        float y = 0.5f + std::sin(a) * 0.44f;
        pts[i] = pen.at(0.5f + std::cos(a) * 0.44f, y);
        // The rim's y runs from 0.06 to 0.94, so this maps it to 0..1: the lowest point gets
        // bottom, the highest gets top, and y = 0.5 an even mix.
        cols[i] = pen.c(Color::Lerp(bottom, top, (y - 0.06f) / 0.88f));
    }
    // Goes straight to the painter below the pen, which is why the points and colours were passed
    // through pen.at and pen.c by hand above.
    pen.p.polygonGradient(pts, cols, kRim);
    pen.ellipse(0.38f, 0.78f, 0.13f, 0.07f, Rgb(1, 1, 1, 0.35f));
}

// v is the height of the eye centres and r their half height. Both glints shift to the left,
// rather than mirroring, so the light seems to come from one side.
void Eyes(SpritePen& pen, float v, float r) {
    pen.ellipse(0.35f, v, r * 0.8f, r, kOutline);
    pen.ellipse(0.65f, v, r * 0.8f, r, kOutline);
    pen.circle(0.33f, v + r * 0.4f, r * 0.3f, Rgb(1, 1, 1));
    pen.circle(0.63f, v + r * 0.4f, r * 0.3f, Rgb(1, 1, 1));
}

void Smile(SpritePen& pen, float v, float r, float width) {
    pen.arc(0.5f, v + r, r, width, kPi * 1.15f, kPi * 1.85f, kOutline);
}
// Unlike in Smile, v is not the arc's extreme: the peak is at v + 0.65r. With v = 0.26 and r =
// 0.17 the arc peaks near 0.37 and its ends are near 0.30.
void Frown(SpritePen& pen, float v, float r, float width) {
    pen.arc(0.5f, v - r * 0.35f, r, width, kPi * 0.2f, kPi * 0.8f, kOutline);
}

}  // namespace

// Has no guard of its own and relies on the static flag in GameArt::Register to run once. That
// call happens before main, so nothing here may depend on setup done in main.
void IconArt::Register() {
    UiSprites::Register("coin", {110, 110}, true, [](SpritePen& p, const SpriteStyle& s) {
        if (s.shadow) p.shadowCircle(0.5f, 0.5f, 0.45f, 0.6f);
        p.circle(0.5f, 0.5f, 0.49f, kGoldDark);
        // Raised by 0.02 against the dark disc, which leaves 0.06 of dark edge at the bottom but
        // only 0.02 at the top, so the coin looks thick.
        p.circle(0.5f, 0.52f, 0.45f, kGold);
        p.circle(0.5f, 0.52f, 0.34f, kGoldDark);
        p.circle(0.5f, 0.53f, 0.31f, Rgb(1.0f, 0.86f, 0.3f));
        Star(p, 0.5f, 0.52f, 0.2f, 0.09f, kGoldLight, Rgb(1.0f, 0.75f, 0.15f));
        p.ellipse(0.36f, 0.72f, 0.1f, 0.05f, Rgb(1, 1, 1, 0.55f));
    });
    UiSprites::Register("gem", {120, 120}, true, [](SpritePen& p, const SpriteStyle& s) {
        if (s.shadow) p.shadowCircle(0.5f, 0.45f, 0.38f, 0.5f);
        Color a = Rgb(0.35f, 0.95f, 1.0f), b = Rgb(0.1f, 0.6f, 0.95f), c = Rgb(0.05f, 0.4f, 0.8f);
        // The whole silhouette in the darkest blue. The facets below leave the two upper corners
        // uncovered, so this colour shows there as facets of its own.
        p.poly({{0.1f, 0.62f}, {0.28f, 0.85f}, {0.72f, 0.85f}, {0.9f, 0.62f}, {0.5f, 0.08f}}, c);
        p.poly({{0.28f, 0.85f}, {0.72f, 0.85f}, {0.62f, 0.62f}, {0.38f, 0.62f}}, a);
        p.poly({{0.1f, 0.62f}, {0.38f, 0.62f}, {0.5f, 0.08f}}, b);
        p.poly({{0.62f, 0.62f}, {0.9f, 0.62f}, {0.5f, 0.08f}}, c);
        p.poly({{0.38f, 0.62f}, {0.62f, 0.62f}, {0.5f, 0.08f}}, a);
        p.ellipse(0.4f, 0.76f, 0.07f, 0.03f, Rgb(1, 1, 1, 0.7f));
    });
    UiSprites::Register("key", {150, 150}, true, [](SpritePen& p, const SpriteStyle& s) {
        if (s.shadow) p.shadowCircle(0.5f, 0.5f, 0.4f, 0.4f);
        // Head ring at the upper left, shaft to the lower right, two teeth.
        p.line({0.36f, 0.64f}, {0.82f, 0.18f}, 0.13f, kGoldDark);
        p.line({0.36f, 0.64f}, {0.82f, 0.18f}, 0.08f, kGold);
        // Both teeth start on the shaft's centre line, where u + v = 1, and step by (0.1, 0.1),
        // which is at right angles to it.
        p.line({0.66f, 0.34f}, {0.76f, 0.44f}, 0.09f, kGold);
        p.line({0.76f, 0.24f}, {0.86f, 0.34f}, 0.09f, kGold);
        // The ring comes after the shaft to hide its upper end. Its hole is a brown disc, not a
        // gap, so the background does not show through.
        p.circle(0.32f, 0.68f, 0.24f, kGoldDark);
        p.circle(0.32f, 0.68f, 0.2f, kGold);
        p.circle(0.32f, 0.68f, 0.09f, Rgb(0.55f, 0.33f, 0.02f));
        p.ellipse(0.25f, 0.79f, 0.07f, 0.035f, Rgb(1, 1, 1, 0.6f));
    });
    UiSprites::Register("lock", {120, 150}, true, [](SpritePen& p, const SpriteStyle& s) {
        if (s.shadow) p.shadowRect(0.15f, 0.06f, 0.85f, 0.56f, p.S() * 0.08f, 0.6f);
        // The half circle ends at v = 0.58, exactly the top of the body, so moving one means
        // moving the other.
        p.arc(0.5f, 0.58f, 0.22f, 0.1f, 0, kPi, Rgb(0.6f, 0.62f, 0.68f));
        p.rounded(0.14f, 0.05f, 0.86f, 0.58f, p.S() * 0.08f, kGold, kGoldDark);
        p.circle(0.5f, 0.36f, 0.07f, Rgb(0.3f, 0.18f, 0.02f));
        p.poly({{0.46f, 0.34f}, {0.54f, 0.34f}, {0.56f, 0.18f}, {0.44f, 0.18f}},
               Rgb(0.3f, 0.18f, 0.02f));
    });
    // Lower half shared by both chests. Its corner radius is scaled by p.S() because, unlike the
    // corners' positions, it is not given in unit coordinates.
    auto chestBody = [](SpritePen& p, const SpriteStyle& s) {
        Color wood = Rgb(0.62f, 0.34f, 0.14f), woodDark = Rgb(0.42f, 0.21f, 0.08f);
        if (s.shadow) p.shadowRect(0.06f, 0.06f, 0.94f, 0.6f, p.S() * 0.05f, 0.8f);
        p.rounded(0.06f, 0.06f, 0.94f, 0.58f, p.S() * 0.05f, wood, woodDark);
        p.poly({{0.06f, 0.5f}, {0.94f, 0.5f}, {0.94f, 0.56f}, {0.06f, 0.56f}}, kGoldDark);
        p.poly({{0.18f, 0.06f}, {0.26f, 0.06f}, {0.26f, 0.58f}, {0.18f, 0.58f}}, kGoldDark);
        p.poly({{0.74f, 0.06f}, {0.82f, 0.06f}, {0.82f, 0.58f}, {0.74f, 0.58f}}, kGoldDark);
    };
    // chestBody is captured by value because it is a local of Register, and the sprite can be
    // drawn after Register has returned.
    UiSprites::Register("chest", {300, 260}, true, [chestBody](SpritePen& p, const SpriteStyle& s) {
        chestBody(p, s);
        Color wood = Rgb(0.72f, 0.42f, 0.18f), woodDark = Rgb(0.55f, 0.3f, 0.1f);
        // The lid starts at 0.56 and the body ends at 0.58, so the overlap leaves no gap between
        // them. The lid's bands repeat the body's u ranges to line up.
        p.rounded(0.06f, 0.56f, 0.94f, 0.86f, p.S() * 0.12f, wood, woodDark);
        p.poly({{0.18f, 0.56f}, {0.26f, 0.56f}, {0.26f, 0.84f}, {0.18f, 0.84f}}, kGold);
        p.poly({{0.74f, 0.56f}, {0.82f, 0.56f}, {0.82f, 0.84f}, {0.74f, 0.84f}}, kGold);
        p.rounded(0.42f, 0.4f, 0.58f, 0.62f, p.S() * 0.02f, kGoldLight, kGold);
        p.circle(0.5f, 0.5f, 0.025f, Rgb(0.3f, 0.18f, 0.02f));
    });
    UiSprites::Register(
        "chest_open", {300, 260}, true, [chestBody](SpritePen& p, const SpriteStyle& s) {
            Color woodDark = Rgb(0.45f, 0.24f, 0.1f);
            p.rounded(0.08f, 0.56f, 0.92f, 0.92f, p.S() * 0.08f, Rgb(0.6f, 0.35f, 0.15f), woodDark);
            p.rounded(0.12f, 0.6f, 0.88f, 0.88f, p.S() * 0.06f, Rgb(0.3f, 0.14f, 0.05f),
                      Rgb(0.25f, 0.12f, 0.04f));
            p.glow(0.5f, 0.62f, 0.42f, Rgb(1, 0.9f, 0.4f, 0.9f));
            // Five coins at u = 0.26 to 0.74, alternating between v = 0.58 and 0.62. The step of
            // 0.12 is less than their 0.14 diameter, so they overlap as a heap.
            for (int i = 0; i < 5; ++i)
                p.circle(0.26f + i * 0.12f, 0.58f + (i % 2) * 0.04f, 0.07f, kGold);
            // Here the body comes after the lid and coins, so its front hides their lower parts
            // and the coins seem to lie inside.
            chestBody(p, s);
            p.rounded(0.42f, 0.4f, 0.58f, 0.56f, p.S() * 0.02f, kGoldLight, kGold);
        });

    // ---- reaction faces ----
    UiSprites::Register("emoji_happy", {160, 160}, true, [](SpritePen& p, const SpriteStyle& s) {
        FaceBase(p, kFace, kFaceDark, s.shadow);
        Eyes(p, 0.6f, 0.07f);
        Smile(p, 0.3f, 0.2f, 0.05f);
        p.ellipse(0.22f, 0.42f, 0.07f, 0.04f, Rgb(1, 0.4f, 0.4f, 0.45f));
        p.ellipse(0.78f, 0.42f, 0.07f, 0.04f, Rgb(1, 0.4f, 0.4f, 0.45f));
    });
    UiSprites::Register("emoji_laugh", {160, 160}, true, [](SpritePen& p, const SpriteStyle& s) {
        FaceBase(p, kFace, kFaceDark, s.shadow);
        p.arc(0.35f, 0.58f, 0.07f, 0.04f, 0.1f, kPi - 0.1f, kOutline);
        p.arc(0.65f, 0.58f, 0.07f, 0.04f, 0.1f, kPi - 0.1f, kOutline);
        // Sixteen steps need seventeen points to include both ends. They run from (0.26, 0.44)
        // through (0.5, 0.22) to (0.74, 0.44), and the closing edge forms the flat upper lip.
        Vec2 mouth[17];
        for (int i = 0; i <= 16; ++i) {
            float a = kPi + i * kPi / 16;
            mouth[i] = {0.5f + std::cos(a) * 0.24f, 0.44f + std::sin(a) * 0.22f};
        }
        p.polyPts(mouth, 17, kOutline);
        p.ellipse(0.5f, 0.3f, 0.1f, 0.05f, Rgb(1, 0.4f, 0.45f));
    });
    UiSprites::Register("emoji_sad", {160, 160}, true, [](SpritePen& p, const SpriteStyle& s) {
        FaceBase(p, kFace, kFaceDark, s.shadow);
        Eyes(p, 0.58f, 0.06f);
        p.line({0.26f, 0.72f}, {0.42f, 0.68f}, 0.035f, kOutline);
        p.line({0.74f, 0.72f}, {0.58f, 0.68f}, 0.035f, kOutline);
        Frown(p, 0.26f, 0.17f, 0.05f);
    });
    UiSprites::Register("emoji_cry", {160, 160}, true, [](SpritePen& p, const SpriteStyle& s) {
        FaceBase(p, kFace, kFaceDark, s.shadow);
        // Lower arcs make the eyes look shut, where the laughing face uses upper ones. The tears
        // reach up to 0.54, just under the arcs' lowest point at 0.55.
        p.arc(0.35f, 0.62f, 0.07f, 0.04f, kPi + 0.2f, 2 * kPi - 0.2f, kOutline);
        p.arc(0.65f, 0.62f, 0.07f, 0.04f, kPi + 0.2f, 2 * kPi - 0.2f, kOutline);
        Color tear = Rgb(0.35f, 0.7f, 1.0f);
        p.ellipse(0.3f, 0.42f, 0.05f, 0.12f, tear);
        p.ellipse(0.7f, 0.42f, 0.05f, 0.12f, tear);
        Frown(p, 0.22f, 0.16f, 0.05f);
    });
    UiSprites::Register("emoji_angry", {160, 160}, true, [](SpritePen& p, const SpriteStyle& s) {
        FaceBase(p, Rgb(1.0f, 0.55f, 0.25f), Rgb(0.9f, 0.2f, 0.12f), s.shadow);
        Eyes(p, 0.56f, 0.06f);
        // The brows drop by 0.1 towards the nose.
        p.line({0.22f, 0.74f}, {0.44f, 0.64f}, 0.05f, kOutline);
        p.line({0.78f, 0.74f}, {0.56f, 0.64f}, 0.05f, kOutline);
        Frown(p, 0.24f, 0.15f, 0.055f);
    });
    UiSprites::Register("emoji_love", {160, 160}, true, [](SpritePen& p, const SpriteStyle& s) {
        FaceBase(p, kFace, kFaceDark, s.shadow);
        Heart(p, 0.34f, 0.6f, 0.28f, Rgb(0.95f, 0.15f, 0.3f));
        Heart(p, 0.66f, 0.6f, 0.28f, Rgb(0.95f, 0.15f, 0.3f));
        Smile(p, 0.3f, 0.19f, 0.05f);
    });
    UiSprites::Register("emoji_shock", {160, 160}, true, [](SpritePen& p, const SpriteStyle& s) {
        FaceBase(p, kFace, kFaceDark, s.shadow);
        p.circle(0.35f, 0.6f, 0.1f, Rgb(1, 1, 1));
        p.circle(0.65f, 0.6f, 0.1f, Rgb(1, 1, 1));
        p.circle(0.35f, 0.6f, 0.05f, kOutline);
        p.circle(0.65f, 0.6f, 0.05f, kOutline);
        p.ellipse(0.5f, 0.28f, 0.09f, 0.12f, kOutline);
    });
    UiSprites::Register("emoji_skull", {160, 160}, true, [](SpritePen& p, const SpriteStyle& s) {
        Color bone = Rgb(0.95f, 0.94f, 0.9f), boneDark = Rgb(0.75f, 0.74f, 0.7f);
        if (s.shadow) p.shadowCircle(0.5f, 0.5f, 0.44f, 0.8f);
        // Both outline shapes come before both bone shapes, each inset by 0.03. Finishing the
        // skull first and then the jaw would leave a dark line across the place where they join.
        p.circle(0.5f, 0.58f, 0.42f, kOutline);
        p.rounded(0.28f, 0.06f, 0.72f, 0.4f, p.S() * 0.08f, kOutline, kOutline);
        p.circle(0.5f, 0.58f, 0.39f, bone);
        p.rounded(0.31f, 0.09f, 0.69f, 0.4f, p.S() * 0.06f, bone, boneDark);
        p.ellipse(0.35f, 0.54f, 0.11f, 0.12f, kOutline);
        p.ellipse(0.65f, 0.54f, 0.11f, 0.12f, kOutline);
        p.poly({{0.5f, 0.42f}, {0.45f, 0.32f}, {0.55f, 0.32f}}, kOutline);
        // Gaps between the teeth at u = 0.4, 0.5 and 0.6, kept within the jaw's bone area.
        for (int i = 0; i < 3; ++i) {
            float u = 0.4f + i * 0.1f;
            p.line({u, 0.1f}, {u, 0.22f}, 0.025f, kOutline);
        }
    });
}
