/*
 * Keeps a map from sprite name to native size and draw function, filled with the built-in pictures
 * on first use. Lookups and registrations go through Sprites(), which makes sure the built-ins are
 * there, while Add writes to the bare Registry(). Draw functions stored by Add wrap the painter in
 * a SpritePen, so pictures are written in frame coordinates with v upwards and take on the
 * caller's tint. Later shapes cover earlier ones, so the order of calls within a picture is its
 * layering.
 */
#include "engine/ui/Sprites.h"

#include "engine/ui/SpritePen.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "engine/ui/UiInternal.h"

namespace eng {

// Tests only that the axes lie along the screen's, not their direction, so a mirrored or
// half-turned frame passes too. The tolerance applies to the whole axis vectors, not to unit ones.
bool SpriteFrame::upright() const {
    return std::fabs(axisU.y) < 1e-3f && std::fabs(axisV.x) < 1e-3f;
}

Rect SpriteFrame::bounds() const {
    // All four corners are needed, because in a turned frame any of them can hold an extreme.
    Vec2 p[4] = {at(0, 0), at(1, 0), at(1, 1), at(0, 1)};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (auto& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

namespace {

Color Rgb(float r, float g, float b, float a = 1) {
    return {r, g, b, a};
}

std::map<std::string, SpriteInfo>& Registry();

// Stores a picture under its name, replacing an earlier entry of that name. It must not call
// Sprites(), because Builtins runs it while that function's static is still being initialised.
void Add(const std::string& name, Vec2 native, bool square, SpriteDrawFn fn) {
    SpriteInfo info;
    info.nativeSize = native;
    // The picture function is captured by value, so it lives as long as the registry entry.
    info.draw = [fn, square](Painter& painter, const SpriteFrame& frame, const SpriteStyle& style) {
        // A square picture in a 420 x 150 frame is drawn in the centred 150 x 150 part and keeps
        // its proportions.
        SpritePen pen{painter, square ? SquareFrame(frame) : frame, style.tint, style.softDot};
        // Less than half a pixel would not be visible, and the check keeps W and H away from zero
        // for pictures that divide by them.
        if (pen.W() < 0.5f || pen.H() < 0.5f) return;
        fn(pen, style);
    };
    Registry()[name] = std::move(info);
}

void Builtins() {
    // ---- plain shapes, coloured by the image's colour ----
    Add("white", {100, 100}, false, [](SpritePen& p, const SpriteStyle&) {
        p.poly({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, Color::White());
    });
    Add("rounded", {200, 200}, false, [](SpritePen& p, const SpriteStyle& s) {
        float r = p.S() * 0.2f;
        // The shadow goes first so that the shape covers its inner part and only the soft border
        // shows.
        if (s.shadow) p.shadowRect(0, 0, 1, 1, r, 0.7f);
        p.rounded(0, 0, 1, 1, r, Color::White(), Rgb(0.9f, 0.9f, 0.92f));
    });
    Add("panel", {900, 1200}, false, [](SpritePen& p, const SpriteStyle& s) {
        float r = std::max(10.0f, p.S() * 0.06f);
        if (s.shadow) p.shadowRect(0, 0, 1, 1, r, 1.3f);
        p.roundedFlat(0, 0, 1, 1, r, Rgb(0.72f, 0.74f, 0.82f));
        // The rim is 5 pixels, or 0.8 percent of the width where that is more: 7.2 pixels at a
        // width of 900. The factor W / H in bv makes the horizontal and vertical rims equally
        // thick in pixels.
        float bu = 5.0f / p.W(), bv = 5.0f / p.H();
        bu = std::max(bu, 0.008f);
        bv = std::max(bv, 0.008f * p.W() / p.H());
        p.rounded(bu, bv, 1 - bu, 1 - bv, r - 4, Color::White(), Rgb(0.9f, 0.91f, 0.95f));
        // A sheen below the top rim that fades out downwards. Its reach is capped at 40 pixels,
        // where 6 percent of a 1200 pixel high panel would be 72. On a very low panel the strip's
        // height turns negative and rounded draws nothing.
        p.rounded(bu * 3, 1 - bv - std::min(0.06f, 40.0f / p.H()), 1 - bu * 3, 1 - bv * 2, r * 0.6f,
                  Rgb(1, 1, 1, 0.5f), Rgb(1, 1, 1, 0.0f));
    });
    Add("button", {420, 150}, false, [](SpritePen& p, const SpriteStyle& s) {
        float r = p.H() * 0.32f;
        // The face starts this far up, which leaves the bottom tenth of the darker base visible:
        // 15 pixels on a button 150 high.
        float lip = 0.1f;
        if (s.shadow) p.shadowRect(0, 0, 1, 1, r, 0.9f);
        p.roundedFlat(0, 0, 1, 1, r, Rgb(0.62f, 0.62f, 0.66f));  // the lip under the face
        p.rounded(0, lip, 1, 1, r, Rgb(1, 1, 1), Rgb(0.84f, 0.84f, 0.88f));
        p.rounded(0.05f, 0.62f, 0.95f, 0.93f, r * 0.7f, Rgb(1, 1, 1, 0.45f), Rgb(1, 1, 1, 0.05f));
    });
    Add("bar", {600, 60}, false, [](SpritePen& p, const SpriteStyle&) {
        // Half the height gives fully round ends; rounded limits the radius itself if the bar is
        // narrower than it is high.
        float r = p.H() * 0.5f;
        p.rounded(0, 0, 1, 1, r, Color::White(), Rgb(0.8f, 0.8f, 0.84f));
        p.rounded(0.02f, 0.55f, 0.98f, 0.88f, r * 0.5f, Rgb(1, 1, 1, 0.5f), Rgb(1, 1, 1, 0.1f));
    });
    Add("circle", {100, 100}, true, [](SpritePen& p, const SpriteStyle& s) {
        if (s.shadow) p.shadowCircle(0.5f, 0.5f, 0.48f, 0.6f);
        p.circle(0.5f, 0.5f, 0.5f, Color::White());
    });
    Add("dot", {60, 60}, true, [](SpritePen& p, const SpriteStyle&) {
        p.circle(0.5f, 0.5f, 0.5f, Rgb(0.7f, 0.7f, 0.74f));
        p.circle(0.5f, 0.5f, 0.4f, Color::White());
        p.circle(0.42f, 0.6f, 0.14f, Rgb(1, 1, 1, 0.7f));
    });
    Add("ring", {100, 100}, true, [](SpritePen& p, const SpriteStyle&) {
        // The radius is that of the stroke's middle: 0.44 plus half the width of 0.1 reaches 0.49,
        // just inside the frame.
        p.arc(0.5f, 0.5f, 0.44f, 0.1f, 0, 2 * kPi, Color::White());
    });
    Add("glow", {200, 200}, true,
        [](SpritePen& p, const SpriteStyle&) { p.glow(0.5f, 0.5f, 0.5f, Color::White()); });
    Add("rays", {600, 600}, true, [](SpritePen& p, const SpriteStyle&) {
        p.glow(0.5f, 0.5f, 0.42f, Rgb(1, 1, 1, 0.6f));
        for (int i = 0; i < 12; ++i) {
            // Rays are 30 degrees apart and w is half a ray's width, 11.25 degrees, so each spans
            // 22.5 degrees and leaves a gap of 7.5.
            float a = i * 2 * kPi / 12, w = kPi / 16;
            p.poly({{0.5f, 0.5f},
                    {0.5f + std::cos(a - w) * 0.5f, 0.5f + std::sin(a - w) * 0.5f},
                    {0.5f + std::cos(a + w) * 0.5f, 0.5f + std::sin(a + w) * 0.5f}},
                   Rgb(1, 1, 1, 0.35f));
        }
    });

    // ---- rewards ----
    Add("star", {160, 160}, true, [](SpritePen& p, const SpriteStyle& s) {
        if (s.shadow) p.shadowCircle(0.5f, 0.46f, 0.36f, 0.6f);
        // The outline is drawn first and slightly larger, so the star covers its inner part and a
        // dark rim remains.
        StarOutline(p, 0.5f, 0.48f, 0.49f, 0.22f, 0.06f, kGoldDark);
        Star(p, 0.5f, 0.48f, 0.47f, 0.21f, kGoldLight, kGold);
        Star(p, 0.5f, 0.48f, 0.22f, 0.1f, Rgb(1, 1, 0.85f, 0.8f), Rgb(1, 0.95f, 0.6f, 0.6f));
    });
    // ---- hints and icons (white, coloured by the image's colour) ----
    Add("arrow_hand", {160, 200}, true, [](SpritePen& p, const SpriteStyle& s) {
        Color skin = Rgb(1.0f, 0.86f, 0.72f), line = kOutline;
        if (s.shadow) p.shadowRect(0.22f, 0.04f, 0.8f, 0.5f, p.S() * 0.12f, 0.5f);
        // Index finger pointing up, palm below, thumb at the side.
        p.rounded(0.36f, 0.3f, 0.56f, 0.96f, p.S() * 0.1f, line, line);
        // Each part is a dark shape with a skin-coloured one on top, smaller by about 0.025 on
        // each side; the difference is the outline.
        p.rounded(0.385f, 0.33f, 0.535f, 0.935f, p.S() * 0.075f, skin, skin);
        p.rounded(0.2f, 0.04f, 0.82f, 0.56f, p.S() * 0.14f, line, line);
        p.rounded(0.225f, 0.07f, 0.795f, 0.53f, p.S() * 0.12f, skin, Rgb(0.95f, 0.76f, 0.62f));
        // Paints over the palm's upper outline where the finger meets it, so that both read as one
        // shape.
        p.rounded(0.385f, 0.33f, 0.535f, 0.6f, p.S() * 0.06f, skin, skin);
        p.ellipse(0.2f, 0.34f, 0.1f, 0.14f, line);
        p.ellipse(0.2f, 0.34f, 0.075f, 0.115f, skin);
        p.line({0.58f, 0.5f}, {0.58f, 0.38f}, 0.02f, Rgb(0.6f, 0.42f, 0.32f));
        p.line({0.69f, 0.48f}, {0.69f, 0.38f}, 0.02f, Rgb(0.6f, 0.42f, 0.32f));
    });
    Add("arrow", {120, 120}, true, [](SpritePen& p, const SpriteStyle&) {
        // The shaft runs to 0.55 while the head starts at 0.5; the overlap prevents a gap between
        // them.
        p.poly({{0.08f, 0.38f}, {0.55f, 0.38f}, {0.55f, 0.62f}, {0.08f, 0.62f}}, Color::White());
        p.poly({{0.5f, 0.14f}, {0.94f, 0.5f}, {0.5f, 0.86f}}, Color::White());
    });
    Add("check", {120, 120}, true, [](SpritePen& p, const SpriteStyle&) {
        p.polyline({{0.16f, 0.52f}, {0.4f, 0.26f}, {0.86f, 0.78f}}, 0.14f, Color::White());
    });
    Add("cross", {120, 120}, true, [](SpritePen& p, const SpriteStyle&) {
        p.line({0.22f, 0.22f}, {0.78f, 0.78f}, 0.14f, Color::White());
        p.line({0.22f, 0.78f}, {0.78f, 0.22f}, 0.14f, Color::White());
    });
    Add("play", {120, 120}, true, [](SpritePen& p, const SpriteStyle&) {
        p.poly({{0.28f, 0.16f}, {0.86f, 0.5f}, {0.28f, 0.84f}}, Color::White());
    });
    Add("retry", {120, 120}, true, [](SpritePen& p, const SpriteStyle&) {
        // The arc runs counter-clockwise from 99 to 405 degrees, a sweep of 306, and leaves a gap
        // of 54 degrees at the upper right. The arrowhead sits on its starting end and points into
        // that gap.
        p.arc(0.5f, 0.5f, 0.3f, 0.12f, kPi * 0.55f, kPi * 2.25f, Color::White());
        p.poly({{0.36f, 0.96f}, {0.36f, 0.6f}, {0.62f, 0.8f}}, Color::White());
    });
    Add("video", {140, 110}, true, [](SpritePen& p, const SpriteStyle&) {
        p.rounded(0.08f, 0.2f, 0.68f, 0.8f, p.S() * 0.08f, Color::White(), Color::White());
        p.poly({{0.7f, 0.5f}, {0.94f, 0.26f}, {0.94f, 0.74f}}, Color::White());
        p.poly({{0.3f, 0.36f}, {0.5f, 0.5f}, {0.3f, 0.64f}}, Rgb(0.2f, 0.2f, 0.25f, 0.8f));
    });
    Add("gear", {120, 120}, true, [](SpritePen& p, const SpriteStyle&) {
        for (int i = 0; i < 8; ++i) {
            float a = i * kPi / 4;
            // d points outwards along the tooth and n is d turned a quarter, so pt takes a
            // distance from the centre and a sideways offset.
            Vec2 d{std::cos(a), std::sin(a)}, n{-d.y, d.x};
            auto pt = [&](float r, float side) {
                return Vec2{0.5f + d.x * r + n.x * side, 0.5f + d.y * r + n.y * side};
            };
            // Teeth start at 0.28, inside the disc of radius 0.33 drawn next, so no gap shows at
            // their roots.
            p.poly({pt(0.28f, -0.08f), pt(0.47f, -0.06f), pt(0.47f, 0.06f), pt(0.28f, 0.08f)},
                   Color::White());
        }
        p.circle(0.5f, 0.5f, 0.33f, Color::White());
        p.circle(0.5f, 0.5f, 0.13f, Rgb(0.25f, 0.25f, 0.3f, 0.85f));
    });
    Add("cart", {130, 120}, true, [](SpritePen& p, const SpriteStyle&) {
        p.polyline({{0.06f, 0.84f},
                    {0.2f, 0.84f},
                    {0.3f, 0.32f},
                    {0.84f, 0.32f},
                    {0.92f, 0.7f},
                    {0.24f, 0.7f}},
                   0.07f, Color::White());
        p.poly({{0.26f, 0.62f}, {0.88f, 0.62f}, {0.82f, 0.38f}, {0.3f, 0.38f}}, Color::White());
        p.circle(0.36f, 0.16f, 0.08f, Color::White());
        p.circle(0.78f, 0.16f, 0.08f, Color::White());
    });
    Add("home", {120, 120}, true, [](SpritePen& p, const SpriteStyle&) {
        p.poly({{0.08f, 0.52f}, {0.5f, 0.92f}, {0.92f, 0.52f}}, Color::White());
        p.poly({{0.2f, 0.08f}, {0.8f, 0.08f}, {0.8f, 0.56f}, {0.2f, 0.56f}}, Color::White());
        p.poly({{0.42f, 0.08f}, {0.58f, 0.08f}, {0.58f, 0.34f}, {0.42f, 0.34f}},
               Rgb(0.25f, 0.25f, 0.3f, 0.85f));
    });
    Add("heart", {120, 120}, true, [](SpritePen& p, const SpriteStyle&) {
        Heart(p, 0.5f, 0.52f, 1.0f, Rgb(1.0f, 0.3f, 0.4f));
        p.circle(0.32f, 0.7f, 0.06f, Rgb(1, 1, 1, 0.6f));
    });
    Add("ribbon", {800, 180}, false, [](SpritePen& p, const SpriteStyle& s) {
        Color red = Rgb(0.93f, 0.25f, 0.3f), dark = Rgb(0.65f, 0.12f, 0.18f);
        if (s.shadow) p.shadowRect(0.1f, 0.2f, 0.9f, 0.95f, 4, 0.5f);
        // The tails reach in to 0.16 under a band that starts at 0.1, so no gap shows. The fifth
        // point, at 0.05, forms the notch in the outer end.
        p.poly({{0.0f, 0.05f}, {0.16f, 0.05f}, {0.16f, 0.75f}, {0.0f, 0.75f}, {0.05f, 0.4f}}, dark);
        p.poly({{1.0f, 0.05f}, {0.84f, 0.05f}, {0.84f, 0.75f}, {1.0f, 0.75f}, {0.95f, 0.4f}}, dark);
        p.poly({{0.1f, 0.2f}, {0.9f, 0.2f}, {0.9f, 0.95f}, {0.1f, 0.95f}}, red);
        p.poly({{0.1f, 0.8f}, {0.9f, 0.8f}, {0.9f, 0.95f}, {0.1f, 0.95f}}, Rgb(1, 0.5f, 0.55f));
    });
    Add("sound_on", {120, 120}, true, [](SpritePen& p, const SpriteStyle&) {
        p.poly({{0.08f, 0.38f},
                {0.26f, 0.38f},
                {0.48f, 0.18f},
                {0.48f, 0.82f},
                {0.26f, 0.62f},
                {0.08f, 0.62f}},
               Color::White());
        // Both waves share one centre and span 60 degrees either side of +u, so they open to the
        // right, away from the speaker.
        p.arc(0.5f, 0.5f, 0.18f, 0.06f, -kPi / 3, kPi / 3, Color::White());
        p.arc(0.5f, 0.5f, 0.32f, 0.06f, -kPi / 3, kPi / 3, Color::White());
    });
    Add("sound_off", {120, 120}, true, [](SpritePen& p, const SpriteStyle&) {
        p.poly({{0.08f, 0.38f},
                {0.26f, 0.38f},
                {0.48f, 0.18f},
                {0.48f, 0.82f},
                {0.26f, 0.62f},
                {0.08f, 0.62f}},
               Color::White());
        p.line({0.62f, 0.36f}, {0.88f, 0.64f}, 0.07f, Color::White());
        p.line({0.62f, 0.64f}, {0.88f, 0.36f}, 0.07f, Color::White());
    });
    Add("music", {120, 120}, true, [](SpritePen& p, const SpriteStyle&) {
        p.ellipse(0.3f, 0.24f, 0.13f, 0.1f, Color::White());
        p.ellipse(0.74f, 0.32f, 0.13f, 0.1f, Color::White());
        p.line({0.41f, 0.26f}, {0.41f, 0.84f}, 0.06f, Color::White());
        p.line({0.85f, 0.34f}, {0.85f, 0.92f}, 0.06f, Color::White());
        p.poly({{0.41f, 0.74f}, {0.85f, 0.82f}, {0.85f, 0.94f}, {0.41f, 0.86f}}, Color::White());
    });
    Add("vibrate", {120, 120}, true, [](SpritePen& p, const SpriteStyle&) {
        p.rounded(0.32f, 0.1f, 0.68f, 0.9f, p.S() * 0.06f, Color::White(), Color::White());
        p.rounded(0.37f, 0.2f, 0.63f, 0.8f, p.S() * 0.03f, Rgb(0.25f, 0.25f, 0.3f, 0.8f),
                  Rgb(0.25f, 0.25f, 0.3f, 0.8f));
        p.polyline({{0.2f, 0.3f}, {0.12f, 0.4f}, {0.2f, 0.5f}, {0.12f, 0.6f}, {0.2f, 0.7f}}, 0.04f,
                   Color::White());
        // The left zigzag mirrored about u = 0.5; a change to one side needs the same change here.
        p.polyline({{0.8f, 0.3f}, {0.88f, 0.4f}, {0.8f, 0.5f}, {0.88f, 0.6f}, {0.8f, 0.7f}}, 0.04f,
                   Color::White());
    });
}

std::map<std::string, SpriteInfo>& Registry() {
    static std::map<std::string, SpriteInfo> registry;
    return registry;
}

std::map<std::string, SpriteInfo>& Sprites() {
    // The lambda runs once, on the first call. Nothing in Builtins may call Sprites(), because
    // re-entering the initialisation of a static is undefined behaviour.
    static std::map<std::string, SpriteInfo>& built = []() -> std::map<std::string, SpriteInfo>& {
        Builtins();
        return Registry();
    }();
    return built;
}

}  // namespace

void Star(SpritePen& pen, float cu, float cv, float outer, float inner, Color light, Color dark) {
    // Five kites around the centre, each split in a lit and a shaded half.
    for (int i = 0; i < 5; ++i) {
        // Tips lie 72 degrees apart starting at the top, with the inner corners 36 degrees to
        // either side, so neighbouring kites share a corner.
        float a = kPi / 2 + i * 2 * kPi / 5;
        float b0 = a - kPi / 5, b1 = a + kPi / 5;
        Vec2 c{cu, cv};
        Vec2 tip{cu + std::cos(a) * outer, cv + std::sin(a) * outer};
        Vec2 l{cu + std::cos(b0) * inner, cv + std::sin(b0) * inner};
        Vec2 r{cu + std::cos(b1) * inner, cv + std::sin(b1) * inner};
        // The clockwise half of each kite is the dark one; on the top point that is the right
        // half.
        pen.poly({c, l, tip}, dark);
        pen.poly({c, tip, r}, light);
    }
}

void StarOutline(SpritePen& pen, float cu, float cv, float outer, float inner, float width,
                 Color col) {
    Vec2 pts[10];
    for (int i = 0; i < 10; ++i) {
        // Corners are 36 degrees apart from the top, even ones outer and odd ones inner, matching
        // the angles Star uses.
        float a = kPi / 2 + i * kPi / 5;
        float r = i % 2 == 0 ? outer : inner;
        pts[i] = {cu + std::cos(a) * r, cv + std::sin(a) * r};
    }
    pen.polyline(pts, 10, width, col, true);
}

void Heart(SpritePen& pen, float cu, float cv, float size, Color col) {
    // A size of 1 gives r = 0.3 and lobe centres 0.285 either side of cu, near enough to overlap
    // in the middle. Circles scale with the shorter side but the triangle with the frame, so the
    // parts only fit together in a square frame.
    float r = size * 0.3f;
    pen.circle(cu - r * 0.95f, cv + r * 0.55f, r, col);
    pen.circle(cu + r * 0.95f, cv + r * 0.55f, r, col);
    pen.poly({{cu - r * 1.9f, cv + r * 0.4f}, {cu + r * 1.9f, cv + r * 0.4f}, {cu, cv - r * 2.1f}},
             col);
}

void UiSprites::Register(const std::string& name, SpriteInfo info) {
    Sprites()[name] = std::move(info);
}

void UiSprites::Register(const std::string& name, Vec2 nativeSize, bool square, SpriteDrawFn draw) {
    // Puts the built-ins in first. Otherwise the first later call of Sprites() would overwrite a
    // picture registered here under a built-in name.
    Sprites();
    Add(name, nativeSize, square, std::move(draw));
}

// Map entries do not move, so the pointer stays valid while other sprites are registered;
// registering the same name again changes the object it points to.
const SpriteInfo* UiSprites::Find(const std::string& name) {
    auto& s = Sprites();
    auto it = s.find(name);
    return it == s.end() ? nullptr : &it->second;
}

// The names come out sorted, because the map is ordered by key.
std::vector<std::string> UiSprites::Names() {
    std::vector<std::string> out;
    for (auto& [n, info] : Sprites())
        out.push_back(n);
    return out;
}

Vec2 UiSprites::NativeSize(const std::string& name) {
    const SpriteInfo* s = Find(name);
    // An unknown name gets 100 x 100, which looks like a real size; use Find to tell whether the
    // sprite exists.
    return s ? s->nativeSize : Vec2{100, 100};
}

}  // namespace eng
