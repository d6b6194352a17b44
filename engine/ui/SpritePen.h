#pragma once
// Drawing interface pictures: a pen in the coordinates of a sprite's frame and the pieces several
// pictures share. Used by the built-in sprites and by game code that registers its own.
#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/render/Painter.h"
#include "engine/ui/Sprites.h"

namespace eng {

// Draws in the frame's own coordinates: u 0..1 left to right, v 0..1 bottom to top.
struct SpritePen {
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
    Color c(Color base) const {
        return {base.r * tint.r, base.g * tint.g, base.b * tint.b, base.a * tint.a};
    }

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
        int n = ClampToInt(std::fabs(to - from) * 8, 6, 4096);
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
        int per = ClampToInt(r / 3, 2, 10);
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
                SpritePen sp{p, g, Color{0, 0, 0, 1}, {}};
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
inline SpriteFrame SquareFrame(const SpriteFrame& f, float scale = 1) {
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

// Colours the coin-like pictures share.
inline const Color kGold{1.0f, 0.80f, 0.18f, 1.0f};
inline const Color kGoldDark{0.80f, 0.52f, 0.05f, 1.0f};
inline const Color kGoldLight{1.0f, 0.93f, 0.55f, 1.0f};
inline const Color kOutline{0.16f, 0.10f, 0.22f, 1.0f};
inline const Color kFace{1.0f, 0.84f, 0.22f, 1.0f};
inline const Color kFaceDark{0.95f, 0.62f, 0.10f, 1.0f};

// A five-pointed star around (cu, cv) with outer and inner radii in frame units.
void Star(SpritePen& pen, float cu, float cv, float outer, float inner, Color light, Color dark);
void StarOutline(SpritePen& pen, float cu, float cv, float outer, float inner, float width,
                 Color col);
void Heart(SpritePen& pen, float cu, float cv, float size, Color col);

}  // namespace eng
