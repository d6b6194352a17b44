/*
 * Turns shapes given in a local frame with y up into Painter calls in window pixels. The
 * constructors reduce a look, or a pair of axes, to an origin, two axis vectors in pixels and one
 * scalar unit. The drawing methods then pass points through at() and most lengths through px()
 * before handing over to the Painter. Drawing leaves the pen unchanged, and sub() derives a new
 * pen for a nested part. The Painter is held by reference, so it must outlive the pen.
 */
#include <algorithm>
#include <vector>

#include "engine/render/LookDraw.h"

namespace eng {

// The painter's camera must be set already, because camera() dereferences its pointer.
Pen::Pen(Painter& painter, const LookInstance& look) : p(painter) {
    o = painter.toScreen(look.position);
    float ppu = painter.camera().pixelsPerUnit();
    if (look.axes) {
        ax = Vec2{look.axisX.x, -look.axisX.y} * ppu;  // screen y runs down
        ay = Vec2{look.axisY.x, -look.axisY.y} * ppu;
    } else {
        float a = look.angleDeg * kDeg2Rad, c = std::cos(a), s = std::sin(a);
        // At angle 0 this gives ax = (1, 0) and ay = (0, -1) before scaling, so local y points up
        // the window.
        ax = Vec2{c, -s} * (look.scale.x * ppu);
        ay = Vec2{-s, -c} * (look.scale.y * ppu);
    }
    // Geometric mean of the two scales: scale 4 by 1 at 50 pixels per unit gives 100.
    unit = ppu * std::sqrt(std::fabs(look.scale.x * look.scale.y));
}

Pen::Pen(Painter& painter, Vec2 origin, Vec2 axisX, Vec2 axisY)
    : p(painter), o(origin), ax(axisX), ay(axisY) {
    // Square root of the area the axes span: (2, 0) and (0, -8) give 4.
    unit = std::sqrt(std::fabs(ax.x * ay.y - ax.y * ay.x));
}

// Goes through the axes, so rotation, mirroring and uneven scale all count. The result wraps to
// -pi..pi.
float Pen::screenAngle(float localRad) const {
    Vec2 d = ax * std::cos(localRad) + ay * std::sin(localRad);
    return std::atan2(d.y, d.x);
}

// Rotating both axes together keeps the parent's mirroring. With `rad` at 90 degrees the new x
// axis is the old y axis and the new y axis is the old x axis reversed.
Pen Pen::sub(Vec2 l, float rad, float scale) const {
    float c = std::cos(rad), s = std::sin(rad);
    return Pen(p, at(l), (ax * c + ay * s) * scale, (ay * c - ax * s) * scale);
}

// Uses both axis lengths, so an uneven scale gives an ellipse, whereas circleGradient has one
// radius and stays round.
void Pen::circle(Vec2 c, float r, Color col) const {
    p.ellipse(at(c), {ax.length() * r, ay.length() * r}, std::atan2(ax.y, ax.x), col);
}

void Pen::circleGradient(Vec2 c, float r, Color inner, Color outer) const {
    p.circleGradient(at(c), px(r), inner, outer);
}

void Pen::ellipse(Vec2 c, Vec2 r, float rad, Color col) const {
    // Local ellipse turned by `rad`; assumes an even scale (characters, props).
    p.ellipse(at(c), {r.x * ax.length(), r.y * ay.length()}, screenAngle(rad), col);
}

void Pen::ring(Vec2 c, float r, float thick, Color col) const {
    p.ring(at(c), px(r), px(thick), col);
}

void Pen::arc(Vec2 c, float r, float thick, float fromRad, float toRad, Color col) const {
    // Local angles (counter-clockwise, y up) to screen angles; mirrored pens swap the direction.
    float a0 = screenAngle(fromRad);
    float span = toRad - fromRad;
    float det = ax.x * ay.y - ax.y * ay.x;  // < 0: not mirrored on screen (y down)
    // Only the start goes through screenAngle. Converting both ends could wrap: local 170 to 190
    // degrees, unmirrored, starts at -170 and must run to -190, not to +170.
    float sspan = det < 0 ? -span : span;
    p.arc(at(c), px(r), px(thick), a0, a0 + sspan, col);
}

void Pen::sector(Vec2 c, float r, float fromRad, float toRad, Color col) const {
    float a0 = screenAngle(fromRad);
    float det = ax.x * ay.y - ax.y * ay.x;
    float span = toRad - fromRad;
    float a1 = a0 + (det < 0 ? -span : span);
    // An unmirrored span runs backwards on screen, so the ends are put in ascending order: local 0
    // to 90 degrees becomes -90 to 0.
    p.sector(at(c), px(r), std::min(a0, a1), std::max(a0, a1), col);
}

void Pen::glow(Vec2 c, float r, Color col, Blend b) const {
    p.glow(at(c), px(r), col, b);
}

void Pen::line(Vec2 a, Vec2 b, float w, Color col) const {
    p.line(at(a), at(b), px(w), col);
}

void Pen::capsule(Vec2 a, Vec2 b, float w, Color col) const {
    p.line(at(a), at(b), px(w), col);
    p.circle(at(a), px(w) / 2, col);
    p.circle(at(b), px(w) / 2, col);
}

void Pen::poly(std::initializer_list<Vec2> pts, Color col) const {
    poly(pts.begin(), static_cast<int>(pts.size()), col);
}

void Pen::poly(const Vec2* pts, int n, Color col) const {
    thread_local std::vector<Vec2> s;
    s.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        s[static_cast<size_t>(i)] = at(pts[i]);
    p.polygon(s.data(), n, col);
}

void Pen::polyGradient(const Vec2* pts, const Color* cols, int n) const {
    thread_local std::vector<Vec2> s;
    s.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        s[static_cast<size_t>(i)] = at(pts[i]);
    p.polygonGradient(s.data(), cols, n);
}

void Pen::rrect(Vec2 c, Vec2 size, float radius, Color top, Color bottom) const {
    thread_local std::vector<Vec2> pts;
    thread_local std::vector<Color> cols;
    pts.clear();
    cols.clear();
    float hw = size.x / 2, hh = size.y / 2;
    // The limit keeps opposite corners from crossing. `size` must not be negative, as clamp needs
    // an upper bound of at least 0.
    float r = std::clamp(radius, 0.0f, std::min(hw, hh));
    // Steps per corner grow with size on screen: px(r) of 12 gives 4 steps, so 20 points in all.
    int per = std::clamp(static_cast<int>(px(r) / 3), 1, 8);
    const Vec2 centers[4] = {
        {hw - r, hh - r}, {-hw + r, hh - r}, {-hw + r, -hh + r}, {hw - r, -hh + r}};
    for (int k = 0; k < 4; ++k) {
        for (int s = 0; s <= per; ++s) {
            float t = (static_cast<float>(k) + static_cast<float>(s) / per) * 0.5f * kPi;
            Vec2 q = c + centers[k] + Vec2{std::cos(t), std::sin(t)} * r;
            pts.push_back(q);
            // The blend runs from 0 at the lower edge to 1 at the upper, and the floor avoids
            // dividing by a zero height.
            cols.push_back(Mix(bottom, top, Clamp01((q.y - c.y + hh) / std::max(size.y, 1e-6f))));
        }
    }
    polyGradient(pts.data(), cols.data(), static_cast<int>(pts.size()));
}

}  // namespace eng
