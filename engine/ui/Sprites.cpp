#include "engine/ui/Sprites.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "engine/ui/UiInternal.h"

namespace eng {

bool SpriteFrame::upright() const {
    return std::fabs(axisU.y) < 1e-3f && std::fabs(axisV.x) < 1e-3f;
}

Rect SpriteFrame::bounds() const {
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

// Draws in the frame's own coordinates: u 0..1 left to right, v 0..1 bottom to top.
struct Pen {
    Painter& p;
    SpriteFrame f;
    Color tint;
    TextureHandle softDot;

    float W() const { return f.width(); }
    float H() const { return f.height(); }
    float S() const { return std::min(W(), H()); }
    Vec2 at(float u, float v) const { return f.at(u, v); }
    Vec2 down() const { return H() > 1e-4f ? -f.axisV / H() : Vec2{0, 1}; }
    float angle() const { return std::atan2(f.axisU.y, f.axisU.x); }
    Color c(Color base) const { return Mul(base, tint); }

    // Frame coordinates mapped to window pixels, in a buffer kept between draws.
    const std::vector<Vec2>& mapped(const Vec2* uv, size_t n) const {
        thread_local std::vector<Vec2> pts;
        pts.clear();
        for (size_t i = 0; i < n; ++i)
            pts.push_back(at(uv[i].x, uv[i].y));
        return pts;
    }
    void poly(std::initializer_list<Vec2> uv, Color col) {
        p.polygon(mapped(uv.begin(), uv.size()), c(col));
    }
    void polyPts(const Vec2* uv, size_t n, Color col) { p.polygon(mapped(uv, n), c(col)); }
    // Ellipse with radii as fractions of the frame's width and height.
    void ellipse(float u, float v, float ru, float rv, Color col) {
        p.ellipse(at(u, v), {ru * W(), rv * H()}, angle(), c(col));
    }
    // Circle with radius as a fraction of the shorter side.
    void circle(float u, float v, float r, Color col) {
        p.ellipse(at(u, v), {r * S(), r * S()}, angle(), c(col));
    }
    void line(Vec2 a, Vec2 b, float width, Color col) {
        p.line(at(a.x, a.y), at(b.x, b.y), width * S(), c(col));
        if (width * S() >= 3) {
            p.circle(at(a.x, a.y), width * S() / 2, c(col));
            p.circle(at(b.x, b.y), width * S() / 2, c(col));
        }
    }
    void polyline(const Vec2* uv, size_t n, float width, Color col, bool closed = false) {
        p.polyline(mapped(uv, n), width * S(), c(col), closed);
    }
    void polyline(std::initializer_list<Vec2> uv, float width, Color col, bool closed = false) {
        polyline(uv.begin(), uv.size(), width, col, closed);
    }
    // Arc around (u, v) with radius a fraction of the shorter side; angles in radians, 0 = +u,
    // counter-clockwise seen on the picture.
    void arc(float u, float v, float r, float width, float from, float to, Color col) {
        thread_local std::vector<Vec2> pts;
        pts.clear();
        int n = std::max(6, static_cast<int>(std::fabs(to - from) * 8));
        float ru = r * S() / std::max(W(), 1e-4f), rv = r * S() / std::max(H(), 1e-4f);
        for (int i = 0; i <= n; ++i) {
            float t = from + (to - from) * static_cast<float>(i) / static_cast<float>(n);
            pts.push_back({u + std::cos(t) * ru, v + std::sin(t) * rv});
        }
        polyline(pts.data(), pts.size(), width, col);
    }
    // Rounded rectangle from (u0, v0) to (u1, v1); radius in pixels; colours top and bottom.
    void rounded(float u0, float v0, float u1, float v1, float radius, Color top, Color bottom) {
        float w = (u1 - u0) * W(), h = (v1 - v0) * H();
        if (w <= 0 || h <= 0) return;
        float r = std::clamp(radius, 0.0f, std::min(w, h) / 2);
        int per = std::clamp(static_cast<int>(r / 3), 2, 10);
        thread_local std::vector<Vec2> pts;
        thread_local std::vector<Color> cols;
        pts.clear();
        cols.clear();
        // Corners in pixel offsets from (u0, v0), counter-clockwise from the lower left.
        struct Corner {
            float cx, cy, from;
        };
        const Corner corners[4] = {
            {r, r, kPi}, {w - r, r, 1.5f * kPi}, {w - r, h - r, 0}, {r, h - r, 0.5f * kPi}};
        Vec2 ou = W() > 1e-4f ? f.axisU / W() : Vec2{1, 0};
        Vec2 ov = H() > 1e-4f ? f.axisV / H() : Vec2{0, -1};
        Vec2 base = at(u0, v0);
        for (const Corner& k : corners)
            for (int s = 0; s <= per; ++s) {
                float t = k.from + 0.5f * kPi * static_cast<float>(s) / static_cast<float>(per);
                float x = k.cx + std::cos(t) * r, y = k.cy + std::sin(t) * r;
                pts.push_back(base + ou * x + ov * y);
                cols.push_back(c(Color::Lerp(bottom, top, h > 0 ? y / h : 0)));
            }
        p.polygonGradient(pts.data(), cols.data(), static_cast<int>(pts.size()));
    }
    void roundedFlat(float u0, float v0, float u1, float v1, float radius, Color col) {
        rounded(u0, v0, u1, v1, radius, col, col);
    }
    // A soft shadow under a rounded rectangle, in a few widening layers.
    void shadowRect(float u0, float v0, float u1, float v1, float radius, float strength = 1) {
        if (tint.a <= 0.01f) return;
        float drop = std::min(0.02f * H() + 2, 12.0f);
        if (!softDot) {
            Vec2 d = down() * drop;
            float a = 0.045f * strength * tint.a;
            for (int i = 0; i < 6; ++i) {
                float grow = 1.0f + i * 2.5f;
                float gu = grow / std::max(W(), 1e-4f), gv = grow / std::max(H(), 1e-4f);
                SpriteFrame g = f;
                g.origin = f.origin + d;
                Pen sp{p, g, Color{0, 0, 0, 1}, {}};
                sp.roundedFlat(u0 - gu, v0 - gv, u1 + gu, v1 + gv, radius + grow,
                               Color{0, 0, 0, a});
            }
            return;
        }
        // Nine pieces of the soft dot: its quarters at the corners, its middle lines along the
        // edges, its centre inside. The blur reaches `b` pixels out from the shape's edge.
        float b = std::max(4.0f, std::min(radius, 0.5f * std::min(W(), H())) + drop * 0.8f);
        Vec2 ou = W() > 1e-4f ? f.axisU / W() : Vec2{1, 0};
        Vec2 ov = H() > 1e-4f ? f.axisV / H() : Vec2{0, -1};
        Vec2 base = f.origin - ov * drop;  // dropped below the shape
        float xs[4] = {u0 * W() - b * 0.6f, u0 * W() + b * 0.4f, u1 * W() - b * 0.4f,
                       u1 * W() + b * 0.6f};
        float ys[4] = {v0 * H() - b * 0.6f, v0 * H() + b * 0.4f, v1 * H() - b * 0.4f,
                       v1 * H() + b * 0.6f};
        if (xs[1] > xs[2]) xs[1] = xs[2] = (xs[1] + xs[2]) / 2;
        if (ys[1] > ys[2]) ys[1] = ys[2] = (ys[1] + ys[2]) / 2;
        const float us[4] = {0, 0.5f, 0.5f, 1},
                    vs[4] = {1, 0.5f, 0.5f, 0};  // texture rows run down
        Color shade{0, 0, 0, std::min(1.0f, 0.42f * strength) * tint.a};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                Vec2 c[4] = {base + ou * xs[i] + ov * ys[j], base + ou * xs[i + 1] + ov * ys[j],
                             base + ou * xs[i + 1] + ov * ys[j + 1],
                             base + ou * xs[i] + ov * ys[j + 1]};
                Vec2 uv[4] = {
                    {us[i], vs[j]}, {us[i + 1], vs[j]}, {us[i + 1], vs[j + 1]}, {us[i], vs[j + 1]}};
                p.imageQuad(softDot, c, uv, shade);
            }
    }
    void shadowCircle(float u, float v, float r, float strength = 1) {
        if (tint.a <= 0.01f) return;
        Vec2 d = down() * (r * S() * 0.12f + 1);
        p.glow(at(u, v) + d, r * S() * 1.28f, Color{0, 0, 0, 0.5f * strength * tint.a},
               Blend::Alpha);
    }
    void glow(float u, float v, float r, Color col, Blend blend = Blend::Alpha) {
        p.glow(at(u, v), r * S(), c(col), blend);
    }
};

// A centred square part of the frame (pictures that keep their proportions).
SpriteFrame Square(const SpriteFrame& f, float scale = 1) {
    float W = f.width(), H = f.height();
    float side = std::min(W, H) * scale;
    Vec2 u = W > 1e-4f ? f.axisU / W : Vec2{1, 0};
    Vec2 v = H > 1e-4f ? f.axisV / H : Vec2{0, -1};
    SpriteFrame s;
    s.axisU = u * side;
    s.axisV = v * side;
    s.origin = f.center() - s.axisU * 0.5f - s.axisV * 0.5f;
    return s;
}

using DrawFn = std::function<void(Pen&, const SpriteStyle&)>;

std::map<std::string, SpriteInfo>& Registry();

void Add(const std::string& name, Vec2 native, bool square, DrawFn fn) {
    SpriteInfo info;
    info.nativeSize = native;
    info.draw = [fn, square](Painter& painter, const SpriteFrame& frame, const SpriteStyle& style) {
        Pen pen{painter, square ? Square(frame) : frame, style.tint, style.softDot};
        if (pen.W() < 0.5f || pen.H() < 0.5f) return;
        fn(pen, style);
    };
    Registry()[name] = std::move(info);
}

// ---- shared pieces ----

const Color kGold = Rgb(1.0f, 0.80f, 0.18f);
const Color kGoldDark = Rgb(0.80f, 0.52f, 0.05f);
const Color kGoldLight = Rgb(1.0f, 0.93f, 0.55f);
const Color kOutline = Rgb(0.16f, 0.10f, 0.22f);
const Color kFace = Rgb(1.0f, 0.84f, 0.22f);
const Color kFaceDark = Rgb(0.95f, 0.62f, 0.10f);

void Star(Pen& pen, float cu, float cv, float outer, float inner, Color light, Color dark) {
    // Five kites around the centre, each split in a lit and a shaded half.
    for (int i = 0; i < 5; ++i) {
        float a = kPi / 2 + i * 2 * kPi / 5;
        float b0 = a - kPi / 5, b1 = a + kPi / 5;
        Vec2 c{cu, cv};
        Vec2 tip{cu + std::cos(a) * outer, cv + std::sin(a) * outer};
        Vec2 l{cu + std::cos(b0) * inner, cv + std::sin(b0) * inner};
        Vec2 r{cu + std::cos(b1) * inner, cv + std::sin(b1) * inner};
        pen.poly({c, l, tip}, dark);
        pen.poly({c, tip, r}, light);
    }
}

void StarOutline(Pen& pen, float cu, float cv, float outer, float inner, float width, Color col) {
    Vec2 pts[10];
    for (int i = 0; i < 10; ++i) {
        float a = kPi / 2 + i * kPi / 5;
        float r = i % 2 == 0 ? outer : inner;
        pts[i] = {cu + std::cos(a) * r, cv + std::sin(a) * r};
    }
    pen.polyline(pts, 10, width, col, true);
}

void Heart(Pen& pen, float cu, float cv, float size, Color col) {
    float r = size * 0.3f;
    pen.circle(cu - r * 0.95f, cv + r * 0.55f, r, col);
    pen.circle(cu + r * 0.95f, cv + r * 0.55f, r, col);
    pen.poly({{cu - r * 1.9f, cv + r * 0.4f}, {cu + r * 1.9f, cv + r * 0.4f}, {cu, cv - r * 2.1f}},
             col);
}

void FaceBase(Pen& pen, Color top, Color bottom, bool shadow) {
    if (shadow) pen.shadowCircle(0.5f, 0.5f, 0.46f);
    pen.circle(0.5f, 0.5f, 0.47f, kOutline);
    constexpr int kRim = 40;
    Vec2 pts[kRim];
    Color cols[kRim];
    for (int i = 0; i < kRim; ++i) {
        float a = i * 2 * kPi / kRim;
        float y = 0.5f + std::sin(a) * 0.44f;
        pts[i] = pen.at(0.5f + std::cos(a) * 0.44f, y);
        cols[i] = pen.c(Color::Lerp(bottom, top, (y - 0.06f) / 0.88f));
    }
    pen.p.polygonGradient(pts, cols, kRim);
    pen.ellipse(0.38f, 0.78f, 0.13f, 0.07f, Rgb(1, 1, 1, 0.35f));
}

void Eyes(Pen& pen, float v, float r) {
    pen.ellipse(0.35f, v, r * 0.8f, r, kOutline);
    pen.ellipse(0.65f, v, r * 0.8f, r, kOutline);
    pen.circle(0.33f, v + r * 0.4f, r * 0.3f, Rgb(1, 1, 1));
    pen.circle(0.63f, v + r * 0.4f, r * 0.3f, Rgb(1, 1, 1));
}

void Smile(Pen& pen, float v, float r, float width) {
    pen.arc(0.5f, v + r, r, width, kPi * 1.15f, kPi * 1.85f, kOutline);
}
void Frown(Pen& pen, float v, float r, float width) {
    pen.arc(0.5f, v - r * 0.35f, r, width, kPi * 0.2f, kPi * 0.8f, kOutline);
}

void Builtins() {
    // ---- plain shapes, coloured by the image's colour ----
    Add("white", {100, 100}, false, [](Pen& p, const SpriteStyle&) {
        p.poly({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, Color::White());
    });
    Add("rounded", {200, 200}, false, [](Pen& p, const SpriteStyle& s) {
        float r = p.S() * 0.2f;
        if (s.shadow) p.shadowRect(0, 0, 1, 1, r, 0.7f);
        p.rounded(0, 0, 1, 1, r, Color::White(), Rgb(0.9f, 0.9f, 0.92f));
    });
    Add("panel", {900, 1200}, false, [](Pen& p, const SpriteStyle& s) {
        float r = std::max(10.0f, p.S() * 0.06f);
        if (s.shadow) p.shadowRect(0, 0, 1, 1, r, 1.3f);
        p.roundedFlat(0, 0, 1, 1, r, Rgb(0.72f, 0.74f, 0.82f));
        float bu = 5.0f / p.W(), bv = 5.0f / p.H();
        bu = std::max(bu, 0.008f);
        bv = std::max(bv, 0.008f * p.W() / p.H());
        p.rounded(bu, bv, 1 - bu, 1 - bv, r - 4, Color::White(), Rgb(0.9f, 0.91f, 0.95f));
        p.rounded(bu * 3, 1 - bv - std::min(0.06f, 40.0f / p.H()), 1 - bu * 3, 1 - bv * 2, r * 0.6f,
                  Rgb(1, 1, 1, 0.5f), Rgb(1, 1, 1, 0.0f));
    });
    Add("button", {420, 150}, false, [](Pen& p, const SpriteStyle& s) {
        float r = p.H() * 0.32f;
        float lip = 0.1f;
        if (s.shadow) p.shadowRect(0, 0, 1, 1, r, 0.9f);
        p.roundedFlat(0, 0, 1, 1, r, Rgb(0.62f, 0.62f, 0.66f));  // the lip under the face
        p.rounded(0, lip, 1, 1, r, Rgb(1, 1, 1), Rgb(0.84f, 0.84f, 0.88f));
        p.rounded(0.05f, 0.62f, 0.95f, 0.93f, r * 0.7f, Rgb(1, 1, 1, 0.45f), Rgb(1, 1, 1, 0.05f));
    });
    Add("bar", {600, 60}, false, [](Pen& p, const SpriteStyle&) {
        float r = p.H() * 0.5f;
        p.rounded(0, 0, 1, 1, r, Color::White(), Rgb(0.8f, 0.8f, 0.84f));
        p.rounded(0.02f, 0.55f, 0.98f, 0.88f, r * 0.5f, Rgb(1, 1, 1, 0.5f), Rgb(1, 1, 1, 0.1f));
    });
    Add("circle", {100, 100}, true, [](Pen& p, const SpriteStyle& s) {
        if (s.shadow) p.shadowCircle(0.5f, 0.5f, 0.48f, 0.6f);
        p.circle(0.5f, 0.5f, 0.5f, Color::White());
    });
    Add("dot", {60, 60}, true, [](Pen& p, const SpriteStyle&) {
        p.circle(0.5f, 0.5f, 0.5f, Rgb(0.7f, 0.7f, 0.74f));
        p.circle(0.5f, 0.5f, 0.4f, Color::White());
        p.circle(0.42f, 0.6f, 0.14f, Rgb(1, 1, 1, 0.7f));
    });
    Add("ring", {100, 100}, true, [](Pen& p, const SpriteStyle&) {
        p.arc(0.5f, 0.5f, 0.44f, 0.1f, 0, 2 * kPi, Color::White());
    });
    Add("glow", {200, 200}, true,
        [](Pen& p, const SpriteStyle&) { p.glow(0.5f, 0.5f, 0.5f, Color::White()); });
    Add("rays", {600, 600}, true, [](Pen& p, const SpriteStyle&) {
        p.glow(0.5f, 0.5f, 0.42f, Rgb(1, 1, 1, 0.6f));
        for (int i = 0; i < 12; ++i) {
            float a = i * 2 * kPi / 12, w = kPi / 16;
            p.poly({{0.5f, 0.5f},
                    {0.5f + std::cos(a - w) * 0.5f, 0.5f + std::sin(a - w) * 0.5f},
                    {0.5f + std::cos(a + w) * 0.5f, 0.5f + std::sin(a + w) * 0.5f}},
                   Rgb(1, 1, 1, 0.35f));
        }
    });

    // ---- rewards ----
    Add("star", {160, 160}, true, [](Pen& p, const SpriteStyle& s) {
        if (s.shadow) p.shadowCircle(0.5f, 0.46f, 0.36f, 0.6f);
        StarOutline(p, 0.5f, 0.48f, 0.49f, 0.22f, 0.06f, kGoldDark);
        Star(p, 0.5f, 0.48f, 0.47f, 0.21f, kGoldLight, kGold);
        Star(p, 0.5f, 0.48f, 0.22f, 0.1f, Rgb(1, 1, 0.85f, 0.8f), Rgb(1, 0.95f, 0.6f, 0.6f));
    });
    Add("coin", {110, 110}, true, [](Pen& p, const SpriteStyle& s) {
        if (s.shadow) p.shadowCircle(0.5f, 0.5f, 0.45f, 0.6f);
        p.circle(0.5f, 0.5f, 0.49f, kGoldDark);
        p.circle(0.5f, 0.52f, 0.45f, kGold);
        p.circle(0.5f, 0.52f, 0.34f, kGoldDark);
        p.circle(0.5f, 0.53f, 0.31f, Rgb(1.0f, 0.86f, 0.3f));
        Star(p, 0.5f, 0.52f, 0.2f, 0.09f, kGoldLight, Rgb(1.0f, 0.75f, 0.15f));
        p.ellipse(0.36f, 0.72f, 0.1f, 0.05f, Rgb(1, 1, 1, 0.55f));
    });
    Add("gem", {120, 120}, true, [](Pen& p, const SpriteStyle& s) {
        if (s.shadow) p.shadowCircle(0.5f, 0.45f, 0.38f, 0.5f);
        Color a = Rgb(0.35f, 0.95f, 1.0f), b = Rgb(0.1f, 0.6f, 0.95f), c = Rgb(0.05f, 0.4f, 0.8f);
        p.poly({{0.1f, 0.62f}, {0.28f, 0.85f}, {0.72f, 0.85f}, {0.9f, 0.62f}, {0.5f, 0.08f}}, c);
        p.poly({{0.28f, 0.85f}, {0.72f, 0.85f}, {0.62f, 0.62f}, {0.38f, 0.62f}}, a);
        p.poly({{0.1f, 0.62f}, {0.38f, 0.62f}, {0.5f, 0.08f}}, b);
        p.poly({{0.62f, 0.62f}, {0.9f, 0.62f}, {0.5f, 0.08f}}, c);
        p.poly({{0.38f, 0.62f}, {0.62f, 0.62f}, {0.5f, 0.08f}}, a);
        p.ellipse(0.4f, 0.76f, 0.07f, 0.03f, Rgb(1, 1, 1, 0.7f));
    });
    Add("key", {150, 150}, true, [](Pen& p, const SpriteStyle& s) {
        if (s.shadow) p.shadowCircle(0.5f, 0.5f, 0.4f, 0.4f);
        // Head ring at the upper left, shaft to the lower right, two teeth.
        p.line({0.36f, 0.64f}, {0.82f, 0.18f}, 0.13f, kGoldDark);
        p.line({0.36f, 0.64f}, {0.82f, 0.18f}, 0.08f, kGold);
        p.line({0.66f, 0.34f}, {0.76f, 0.44f}, 0.09f, kGold);
        p.line({0.76f, 0.24f}, {0.86f, 0.34f}, 0.09f, kGold);
        p.circle(0.32f, 0.68f, 0.24f, kGoldDark);
        p.circle(0.32f, 0.68f, 0.2f, kGold);
        p.circle(0.32f, 0.68f, 0.09f, Rgb(0.55f, 0.33f, 0.02f));
        p.ellipse(0.25f, 0.79f, 0.07f, 0.035f, Rgb(1, 1, 1, 0.6f));
    });
    Add("lock", {120, 150}, true, [](Pen& p, const SpriteStyle& s) {
        if (s.shadow) p.shadowRect(0.15f, 0.06f, 0.85f, 0.56f, p.S() * 0.08f, 0.6f);
        p.arc(0.5f, 0.58f, 0.22f, 0.1f, 0, kPi, Rgb(0.6f, 0.62f, 0.68f));
        p.rounded(0.14f, 0.05f, 0.86f, 0.58f, p.S() * 0.08f, kGold, kGoldDark);
        p.circle(0.5f, 0.36f, 0.07f, Rgb(0.3f, 0.18f, 0.02f));
        p.poly({{0.46f, 0.34f}, {0.54f, 0.34f}, {0.56f, 0.18f}, {0.44f, 0.18f}},
               Rgb(0.3f, 0.18f, 0.02f));
    });
    auto chestBody = [](Pen& p, const SpriteStyle& s) {
        Color wood = Rgb(0.62f, 0.34f, 0.14f), woodDark = Rgb(0.42f, 0.21f, 0.08f);
        if (s.shadow) p.shadowRect(0.06f, 0.06f, 0.94f, 0.6f, p.S() * 0.05f, 0.8f);
        p.rounded(0.06f, 0.06f, 0.94f, 0.58f, p.S() * 0.05f, wood, woodDark);
        p.poly({{0.06f, 0.5f}, {0.94f, 0.5f}, {0.94f, 0.56f}, {0.06f, 0.56f}}, kGoldDark);
        p.poly({{0.18f, 0.06f}, {0.26f, 0.06f}, {0.26f, 0.58f}, {0.18f, 0.58f}}, kGoldDark);
        p.poly({{0.74f, 0.06f}, {0.82f, 0.06f}, {0.82f, 0.58f}, {0.74f, 0.58f}}, kGoldDark);
    };
    Add("chest", {300, 260}, true, [chestBody](Pen& p, const SpriteStyle& s) {
        chestBody(p, s);
        Color wood = Rgb(0.72f, 0.42f, 0.18f), woodDark = Rgb(0.55f, 0.3f, 0.1f);
        p.rounded(0.06f, 0.56f, 0.94f, 0.86f, p.S() * 0.12f, wood, woodDark);
        p.poly({{0.18f, 0.56f}, {0.26f, 0.56f}, {0.26f, 0.84f}, {0.18f, 0.84f}}, kGold);
        p.poly({{0.74f, 0.56f}, {0.82f, 0.56f}, {0.82f, 0.84f}, {0.74f, 0.84f}}, kGold);
        p.rounded(0.42f, 0.4f, 0.58f, 0.62f, p.S() * 0.02f, kGoldLight, kGold);
        p.circle(0.5f, 0.5f, 0.025f, Rgb(0.3f, 0.18f, 0.02f));
    });
    Add("chest_open", {300, 260}, true, [chestBody](Pen& p, const SpriteStyle& s) {
        Color woodDark = Rgb(0.45f, 0.24f, 0.1f);
        p.rounded(0.08f, 0.56f, 0.92f, 0.92f, p.S() * 0.08f, Rgb(0.6f, 0.35f, 0.15f), woodDark);
        p.rounded(0.12f, 0.6f, 0.88f, 0.88f, p.S() * 0.06f, Rgb(0.3f, 0.14f, 0.05f),
                  Rgb(0.25f, 0.12f, 0.04f));
        p.glow(0.5f, 0.62f, 0.42f, Rgb(1, 0.9f, 0.4f, 0.9f));
        for (int i = 0; i < 5; ++i)
            p.circle(0.26f + i * 0.12f, 0.58f + (i % 2) * 0.04f, 0.07f, kGold);
        chestBody(p, s);
        p.rounded(0.42f, 0.4f, 0.58f, 0.56f, p.S() * 0.02f, kGoldLight, kGold);
    });

    // ---- hints and icons (white, coloured by the image's colour) ----
    Add("arrow_hand", {160, 200}, true, [](Pen& p, const SpriteStyle& s) {
        Color skin = Rgb(1.0f, 0.86f, 0.72f), line = kOutline;
        if (s.shadow) p.shadowRect(0.22f, 0.04f, 0.8f, 0.5f, p.S() * 0.12f, 0.5f);
        // Index finger pointing up, palm below, thumb at the side.
        p.rounded(0.36f, 0.3f, 0.56f, 0.96f, p.S() * 0.1f, line, line);
        p.rounded(0.385f, 0.33f, 0.535f, 0.935f, p.S() * 0.075f, skin, skin);
        p.rounded(0.2f, 0.04f, 0.82f, 0.56f, p.S() * 0.14f, line, line);
        p.rounded(0.225f, 0.07f, 0.795f, 0.53f, p.S() * 0.12f, skin, Rgb(0.95f, 0.76f, 0.62f));
        p.rounded(0.385f, 0.33f, 0.535f, 0.6f, p.S() * 0.06f, skin, skin);
        p.ellipse(0.2f, 0.34f, 0.1f, 0.14f, line);
        p.ellipse(0.2f, 0.34f, 0.075f, 0.115f, skin);
        p.line({0.58f, 0.5f}, {0.58f, 0.38f}, 0.02f, Rgb(0.6f, 0.42f, 0.32f));
        p.line({0.69f, 0.48f}, {0.69f, 0.38f}, 0.02f, Rgb(0.6f, 0.42f, 0.32f));
    });
    Add("arrow", {120, 120}, true, [](Pen& p, const SpriteStyle&) {
        p.poly({{0.08f, 0.38f}, {0.55f, 0.38f}, {0.55f, 0.62f}, {0.08f, 0.62f}}, Color::White());
        p.poly({{0.5f, 0.14f}, {0.94f, 0.5f}, {0.5f, 0.86f}}, Color::White());
    });
    Add("check", {120, 120}, true, [](Pen& p, const SpriteStyle&) {
        p.polyline({{0.16f, 0.52f}, {0.4f, 0.26f}, {0.86f, 0.78f}}, 0.14f, Color::White());
    });
    Add("cross", {120, 120}, true, [](Pen& p, const SpriteStyle&) {
        p.line({0.22f, 0.22f}, {0.78f, 0.78f}, 0.14f, Color::White());
        p.line({0.22f, 0.78f}, {0.78f, 0.22f}, 0.14f, Color::White());
    });
    Add("play", {120, 120}, true, [](Pen& p, const SpriteStyle&) {
        p.poly({{0.28f, 0.16f}, {0.86f, 0.5f}, {0.28f, 0.84f}}, Color::White());
    });
    Add("retry", {120, 120}, true, [](Pen& p, const SpriteStyle&) {
        p.arc(0.5f, 0.5f, 0.3f, 0.12f, kPi * 0.55f, kPi * 2.25f, Color::White());
        p.poly({{0.36f, 0.96f}, {0.36f, 0.6f}, {0.62f, 0.8f}}, Color::White());
    });
    Add("video", {140, 110}, true, [](Pen& p, const SpriteStyle&) {
        p.rounded(0.08f, 0.2f, 0.68f, 0.8f, p.S() * 0.08f, Color::White(), Color::White());
        p.poly({{0.7f, 0.5f}, {0.94f, 0.26f}, {0.94f, 0.74f}}, Color::White());
        p.poly({{0.3f, 0.36f}, {0.5f, 0.5f}, {0.3f, 0.64f}}, Rgb(0.2f, 0.2f, 0.25f, 0.8f));
    });
    Add("gear", {120, 120}, true, [](Pen& p, const SpriteStyle&) {
        for (int i = 0; i < 8; ++i) {
            float a = i * kPi / 4;
            Vec2 d{std::cos(a), std::sin(a)}, n{-d.y, d.x};
            auto pt = [&](float r, float side) {
                return Vec2{0.5f + d.x * r + n.x * side, 0.5f + d.y * r + n.y * side};
            };
            p.poly({pt(0.28f, -0.08f), pt(0.47f, -0.06f), pt(0.47f, 0.06f), pt(0.28f, 0.08f)},
                   Color::White());
        }
        p.circle(0.5f, 0.5f, 0.33f, Color::White());
        p.circle(0.5f, 0.5f, 0.13f, Rgb(0.25f, 0.25f, 0.3f, 0.85f));
    });
    Add("cart", {130, 120}, true, [](Pen& p, const SpriteStyle&) {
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
    Add("home", {120, 120}, true, [](Pen& p, const SpriteStyle&) {
        p.poly({{0.08f, 0.52f}, {0.5f, 0.92f}, {0.92f, 0.52f}}, Color::White());
        p.poly({{0.2f, 0.08f}, {0.8f, 0.08f}, {0.8f, 0.56f}, {0.2f, 0.56f}}, Color::White());
        p.poly({{0.42f, 0.08f}, {0.58f, 0.08f}, {0.58f, 0.34f}, {0.42f, 0.34f}},
               Rgb(0.25f, 0.25f, 0.3f, 0.85f));
    });
    Add("heart", {120, 120}, true, [](Pen& p, const SpriteStyle&) {
        Heart(p, 0.5f, 0.52f, 1.0f, Rgb(1.0f, 0.3f, 0.4f));
        p.circle(0.32f, 0.7f, 0.06f, Rgb(1, 1, 1, 0.6f));
    });
    Add("ribbon", {800, 180}, false, [](Pen& p, const SpriteStyle& s) {
        Color red = Rgb(0.93f, 0.25f, 0.3f), dark = Rgb(0.65f, 0.12f, 0.18f);
        if (s.shadow) p.shadowRect(0.1f, 0.2f, 0.9f, 0.95f, 4, 0.5f);
        p.poly({{0.0f, 0.05f}, {0.16f, 0.05f}, {0.16f, 0.75f}, {0.0f, 0.75f}, {0.05f, 0.4f}}, dark);
        p.poly({{1.0f, 0.05f}, {0.84f, 0.05f}, {0.84f, 0.75f}, {1.0f, 0.75f}, {0.95f, 0.4f}}, dark);
        p.poly({{0.1f, 0.2f}, {0.9f, 0.2f}, {0.9f, 0.95f}, {0.1f, 0.95f}}, red);
        p.poly({{0.1f, 0.8f}, {0.9f, 0.8f}, {0.9f, 0.95f}, {0.1f, 0.95f}}, Rgb(1, 0.5f, 0.55f));
    });
    Add("sound_on", {120, 120}, true, [](Pen& p, const SpriteStyle&) {
        p.poly({{0.08f, 0.38f},
                {0.26f, 0.38f},
                {0.48f, 0.18f},
                {0.48f, 0.82f},
                {0.26f, 0.62f},
                {0.08f, 0.62f}},
               Color::White());
        p.arc(0.5f, 0.5f, 0.18f, 0.06f, -kPi / 3, kPi / 3, Color::White());
        p.arc(0.5f, 0.5f, 0.32f, 0.06f, -kPi / 3, kPi / 3, Color::White());
    });
    Add("sound_off", {120, 120}, true, [](Pen& p, const SpriteStyle&) {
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
    Add("music", {120, 120}, true, [](Pen& p, const SpriteStyle&) {
        p.ellipse(0.3f, 0.24f, 0.13f, 0.1f, Color::White());
        p.ellipse(0.74f, 0.32f, 0.13f, 0.1f, Color::White());
        p.line({0.41f, 0.26f}, {0.41f, 0.84f}, 0.06f, Color::White());
        p.line({0.85f, 0.34f}, {0.85f, 0.92f}, 0.06f, Color::White());
        p.poly({{0.41f, 0.74f}, {0.85f, 0.82f}, {0.85f, 0.94f}, {0.41f, 0.86f}}, Color::White());
    });
    Add("vibrate", {120, 120}, true, [](Pen& p, const SpriteStyle&) {
        p.rounded(0.32f, 0.1f, 0.68f, 0.9f, p.S() * 0.06f, Color::White(), Color::White());
        p.rounded(0.37f, 0.2f, 0.63f, 0.8f, p.S() * 0.03f, Rgb(0.25f, 0.25f, 0.3f, 0.8f),
                  Rgb(0.25f, 0.25f, 0.3f, 0.8f));
        p.polyline({{0.2f, 0.3f}, {0.12f, 0.4f}, {0.2f, 0.5f}, {0.12f, 0.6f}, {0.2f, 0.7f}}, 0.04f,
                   Color::White());
        p.polyline({{0.8f, 0.3f}, {0.88f, 0.4f}, {0.8f, 0.5f}, {0.88f, 0.6f}, {0.8f, 0.7f}}, 0.04f,
                   Color::White());
    });

    // ---- reaction faces ----
    Add("emoji_happy", {160, 160}, true, [](Pen& p, const SpriteStyle& s) {
        FaceBase(p, kFace, kFaceDark, s.shadow);
        Eyes(p, 0.6f, 0.07f);
        Smile(p, 0.3f, 0.2f, 0.05f);
        p.ellipse(0.22f, 0.42f, 0.07f, 0.04f, Rgb(1, 0.4f, 0.4f, 0.45f));
        p.ellipse(0.78f, 0.42f, 0.07f, 0.04f, Rgb(1, 0.4f, 0.4f, 0.45f));
    });
    Add("emoji_laugh", {160, 160}, true, [](Pen& p, const SpriteStyle& s) {
        FaceBase(p, kFace, kFaceDark, s.shadow);
        p.arc(0.35f, 0.58f, 0.07f, 0.04f, 0.1f, kPi - 0.1f, kOutline);
        p.arc(0.65f, 0.58f, 0.07f, 0.04f, 0.1f, kPi - 0.1f, kOutline);
        Vec2 mouth[17];
        for (int i = 0; i <= 16; ++i) {
            float a = kPi + i * kPi / 16;
            mouth[i] = {0.5f + std::cos(a) * 0.24f, 0.44f + std::sin(a) * 0.22f};
        }
        p.polyPts(mouth, 17, kOutline);
        p.ellipse(0.5f, 0.3f, 0.1f, 0.05f, Rgb(1, 0.4f, 0.45f));
    });
    Add("emoji_sad", {160, 160}, true, [](Pen& p, const SpriteStyle& s) {
        FaceBase(p, kFace, kFaceDark, s.shadow);
        Eyes(p, 0.58f, 0.06f);
        p.line({0.26f, 0.72f}, {0.42f, 0.68f}, 0.035f, kOutline);
        p.line({0.74f, 0.72f}, {0.58f, 0.68f}, 0.035f, kOutline);
        Frown(p, 0.26f, 0.17f, 0.05f);
    });
    Add("emoji_cry", {160, 160}, true, [](Pen& p, const SpriteStyle& s) {
        FaceBase(p, kFace, kFaceDark, s.shadow);
        p.arc(0.35f, 0.62f, 0.07f, 0.04f, kPi + 0.2f, 2 * kPi - 0.2f, kOutline);
        p.arc(0.65f, 0.62f, 0.07f, 0.04f, kPi + 0.2f, 2 * kPi - 0.2f, kOutline);
        Color tear = Rgb(0.35f, 0.7f, 1.0f);
        p.ellipse(0.3f, 0.42f, 0.05f, 0.12f, tear);
        p.ellipse(0.7f, 0.42f, 0.05f, 0.12f, tear);
        Frown(p, 0.22f, 0.16f, 0.05f);
    });
    Add("emoji_angry", {160, 160}, true, [](Pen& p, const SpriteStyle& s) {
        FaceBase(p, Rgb(1.0f, 0.55f, 0.25f), Rgb(0.9f, 0.2f, 0.12f), s.shadow);
        Eyes(p, 0.56f, 0.06f);
        p.line({0.22f, 0.74f}, {0.44f, 0.64f}, 0.05f, kOutline);
        p.line({0.78f, 0.74f}, {0.56f, 0.64f}, 0.05f, kOutline);
        Frown(p, 0.24f, 0.15f, 0.055f);
    });
    Add("emoji_love", {160, 160}, true, [](Pen& p, const SpriteStyle& s) {
        FaceBase(p, kFace, kFaceDark, s.shadow);
        Heart(p, 0.34f, 0.6f, 0.28f, Rgb(0.95f, 0.15f, 0.3f));
        Heart(p, 0.66f, 0.6f, 0.28f, Rgb(0.95f, 0.15f, 0.3f));
        Smile(p, 0.3f, 0.19f, 0.05f);
    });
    Add("emoji_shock", {160, 160}, true, [](Pen& p, const SpriteStyle& s) {
        FaceBase(p, kFace, kFaceDark, s.shadow);
        p.circle(0.35f, 0.6f, 0.1f, Rgb(1, 1, 1));
        p.circle(0.65f, 0.6f, 0.1f, Rgb(1, 1, 1));
        p.circle(0.35f, 0.6f, 0.05f, kOutline);
        p.circle(0.65f, 0.6f, 0.05f, kOutline);
        p.ellipse(0.5f, 0.28f, 0.09f, 0.12f, kOutline);
    });
    Add("emoji_skull", {160, 160}, true, [](Pen& p, const SpriteStyle& s) {
        Color bone = Rgb(0.95f, 0.94f, 0.9f), boneDark = Rgb(0.75f, 0.74f, 0.7f);
        if (s.shadow) p.shadowCircle(0.5f, 0.5f, 0.44f, 0.8f);
        p.circle(0.5f, 0.58f, 0.42f, kOutline);
        p.rounded(0.28f, 0.06f, 0.72f, 0.4f, p.S() * 0.08f, kOutline, kOutline);
        p.circle(0.5f, 0.58f, 0.39f, bone);
        p.rounded(0.31f, 0.09f, 0.69f, 0.4f, p.S() * 0.06f, bone, boneDark);
        p.ellipse(0.35f, 0.54f, 0.11f, 0.12f, kOutline);
        p.ellipse(0.65f, 0.54f, 0.11f, 0.12f, kOutline);
        p.poly({{0.5f, 0.42f}, {0.45f, 0.32f}, {0.55f, 0.32f}}, kOutline);
        for (int i = 0; i < 3; ++i) {
            float u = 0.4f + i * 0.1f;
            p.line({u, 0.1f}, {u, 0.22f}, 0.025f, kOutline);
        }
    });
}

std::map<std::string, SpriteInfo>& Registry() {
    static std::map<std::string, SpriteInfo> registry;
    return registry;
}

std::map<std::string, SpriteInfo>& Sprites() {
    static bool built = [] {
        Builtins();
        return true;
    }();
    (void)built;
    return Registry();
}

}  // namespace

void UiSprites::Register(const std::string& name, SpriteInfo info) {
    Sprites()[name] = std::move(info);
}

const SpriteInfo* UiSprites::Find(const std::string& name) {
    auto& s = Sprites();
    auto it = s.find(name);
    return it == s.end() ? nullptr : &it->second;
}

std::vector<std::string> UiSprites::Names() {
    std::vector<std::string> out;
    for (auto& [n, info] : Sprites())
        out.push_back(n);
    return out;
}

Vec2 UiSprites::NativeSize(const std::string& name) {
    const SpriteInfo* s = Find(name);
    return s ? s->nativeSize : Vec2{100, 100};
}

}  // namespace eng
