#pragma once
// A look's pen that tints every colour it draws with, so that one drawing serves both the world
// (no tint) and the interface, where an image's colour fades or greys its picture. Also the
// colours and outline width the props share.
#include <initializer_list>
#include <string>

#include "engine/render/LookDraw.h"

struct TintedPen {
    eng::Pen pen;
    eng::Color tint = eng::Color::White();

    // Multiplies by the tint; the untinted world keeps its colours exactly.
    eng::Color c(eng::Color col) const;
    // The width of a 2.2 pixel outline, in local units.
    float outline() const;

    eng::Vec2 at(eng::Vec2 l) const { return pen.at(l); }
    float px(float len) const { return pen.px(len); }
    float screenAngle(float localRad) const { return pen.screenAngle(localRad); }
    TintedPen sub(eng::Vec2 l, float rad, float scale = 1) const {
        return {pen.sub(l, rad, scale), tint};
    }

    void circle(eng::Vec2 at, float r, eng::Color col) const { pen.circle(at, r, c(col)); }
    void circleGradient(eng::Vec2 at, float r, eng::Color inner, eng::Color outer) const {
        pen.circleGradient(at, r, c(inner), c(outer));
    }
    void ellipse(eng::Vec2 at, eng::Vec2 r, float rad, eng::Color col) const {
        pen.ellipse(at, r, rad, c(col));
    }
    void ring(eng::Vec2 at, float r, float thick, eng::Color col) const {
        pen.ring(at, r, thick, c(col));
    }
    void arc(eng::Vec2 at, float r, float thick, float from, float to, eng::Color col) const {
        pen.arc(at, r, thick, from, to, c(col));
    }
    void glow(eng::Vec2 at, float r, eng::Color col, eng::Blend b = eng::Blend::Add) const {
        pen.glow(at, r, c(col), b);
    }
    void line(eng::Vec2 a, eng::Vec2 b, float w, eng::Color col) const {
        pen.line(a, b, w, c(col));
    }
    void poly(std::initializer_list<eng::Vec2> pts, eng::Color col) const {
        pen.poly(pts.begin(), static_cast<int>(pts.size()), c(col));
    }
    void poly(const eng::Vec2* pts, int n, eng::Color col) const { pen.poly(pts, n, c(col)); }
    void polyGradient(const eng::Vec2* pts, const eng::Color* cols, int n) const;
    void rrect(eng::Vec2 at, eng::Vec2 size, float radius, eng::Color top,
               eng::Color bottom) const {
        pen.rrect(at, size, radius, c(top), c(bottom));
    }
    void rrect(eng::Vec2 at, eng::Vec2 size, float radius, eng::Color col) const {
        pen.rrect(at, size, radius, c(col));
    }
    void capsule(eng::Vec2 a, eng::Vec2 b, float w, eng::Color col) const {
        pen.capsule(a, b, w, c(col));
    }
    // A sector in screen terms (centre in window pixels, screen angles).
    void screenSector(eng::Vec2 centre, float r, float from, float to, eng::Color col) const {
        pen.p.sector(centre, r, from, to, c(col));
    }
    bool hasFont() const { return pen.p.hasFont(); }
    void text(const std::string& s, eng::Vec2 at, float pixels, eng::Color col,
              eng::TextAlign align = eng::TextAlign::Left) const {
        pen.p.text(s, at, pixels, c(col), align);
    }
    // The shape of `pts` moved by `offset` in translucent black, under the shape.
    void dropShadow(const eng::Vec2* pts, int n, eng::Vec2 offset, float alpha) const;
    // A rounded block of `size` with outline, drop shadow (as the look asks), top light and
    // bottom shade: the body of bases, lifts and devices.
    void block(const eng::LookInstance& l, eng::Vec2 size, float radius, eng::Color base) const;
};

// The outline colour of the props and figures: a warm near-black.
inline const eng::Color kInk = eng::Rgb(0x1a0f0a);

// A look's own colours where it sets them (alpha above 0), else the drawing's.
inline eng::Color Own(const eng::LookInstance& l, eng::Color fallback) {
    return l.color.a > 0 ? l.color : fallback;
}
inline eng::Color Own2(const eng::LookInstance& l, eng::Color fallback) {
    return l.color2.a > 0 ? l.color2 : fallback;
}
