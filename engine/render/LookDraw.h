#pragma once
// The procedural drawing of looks, independent of objects so that it can be driven from the scene
// or from a plain list: what a kind's drawing gets (LookInstance), the pen it draws with, colour
// helpers, and the engine's general drawings (lines, particles, captions).
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/render/Look.h"
#include "engine/render/Painter.h"

namespace eng {

class Renderer;
class LineRenderer;
class ParticleSystem;
struct Particle;

// Everything a kind's drawing needs, resolved from the object.
struct LookInstance {
    LookKind kind;
    Vec2 position;       // world
    float angleDeg = 0;  // world rotation about z (used when `axes` is false)
    Vec2 scale{1, 1};    // world scale (negative x mirrors)
    // The object's local x and y axes seen in the view plane (world units per local unit,
    // scale included). A turn about y shows as a mirror.
    bool axes = false;
    Vec2 axisX{1, 0}, axisY{0, 1};
    Vec2 size{1, 1};               // Look::size
    Color color = Color::Clear();  // alpha 0: the kind's own
    Color color2 = Color::Clear();
    int costume = 1;
    int variant = 0;
    std::string_view picture;  // Look::picture
    LookDirection direction = LookDirection::right;
    std::string_view pose;  // figures: the pose shown now; others: Look::pose
    float poseTime = 0;     // seconds in the pose
    float activeTime = 0;
    float time = 0;  // game seconds
    float param = 0;
    const std::string* text = nullptr;
    bool outline = true;
    bool shadow = true;
    bool helpers = false;
    uint32_t seed = 0;  // stable per object, for variation
};

// Maps a look's local units (x right, y up, centred on the object) to window pixels.
struct Pen {
    Painter& p;
    Vec2 o;      // screen position of the local origin
    Vec2 ax;     // screen offset of one local unit along x
    Vec2 ay;     // screen offset of one local unit along y
    float unit;  // pixels per local unit (average)

    Pen(Painter& painter, const LookInstance& look);
    Pen(Painter& painter, Vec2 origin, Vec2 axisX, Vec2 axisY);

    Vec2 at(Vec2 l) const { return o + ax * l.x + ay * l.y; }
    Vec2 at(float x, float y) const { return o + ax * x + ay * y; }
    float px(float len) const { return len * unit; }
    float screenAngle(float localRad) const;  // a local angle as a screen angle

    // A pen for a child part: moved to `l`, turned by `rad` (counter-clockwise in local terms).
    Pen sub(Vec2 l, float rad, float scale = 1) const;

    void circle(Vec2 c, float r, Color col) const;
    void circleGradient(Vec2 c, float r, Color inner, Color outer) const;
    void ellipse(Vec2 c, Vec2 r, float rad, Color col) const;
    void ring(Vec2 c, float r, float thick, Color col) const;
    void arc(Vec2 c, float r, float thick, float fromRad, float toRad, Color col) const;
    void sector(Vec2 c, float r, float fromRad, float toRad, Color col) const;
    void glow(Vec2 c, float r, Color col, Blend b = Blend::Add) const;
    void line(Vec2 a, Vec2 b, float w, Color col) const;
    void poly(std::initializer_list<Vec2> pts, Color col) const;
    void poly(const Vec2* pts, int n, Color col) const;
    void polyGradient(const Vec2* pts, const Color* cols, int n) const;
    // Rounded rectangle centred at `c`, as a polygon (turns with the pen). Vertical gradient.
    void rrect(Vec2 c, Vec2 size, float radius, Color top, Color bottom) const;
    void rrect(Vec2 c, Vec2 size, float radius, Color col) const {
        rrect(c, size, radius, col, col);
    }
    // A stroke with round ends.
    void capsule(Vec2 a, Vec2 b, float w, Color col) const;
};

inline Color Shade(Color c, float k) {
    return {Clamp01(c.r * k), Clamp01(c.g * k), Clamp01(c.b * k), c.a};
}
inline Color Mix(Color a, Color b, float t) {
    return Color::Lerp(a, b, t);
}
inline Color Rgb(int hex, float a = 1) {
    return {((hex >> 16) & 255) / 255.0f, ((hex >> 8) & 255) / 255.0f, (hex & 255) / 255.0f, a};
}
inline uint32_t Hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352d;
    x ^= x >> 15;
    x *= 0x846ca68b;
    x ^= x >> 16;
    return x;
}
inline float Hash01(uint32_t x) {
    return static_cast<float>(Hash(x) & 0xFFFFFF) / 16777215.0f;
}

// Draws one look with its kind's drawing (a kind that draws runs gets a run of one).
void DrawLook(Painter& p, const LookInstance& look);
// How opaque a particle is now: faded in over its first moment, out over the last third of its
// life.
float ParticleAlpha(const Particle& q);
// Particles of a system as soft puffs in the particles' colours.
void DrawParticles(Painter& p, const ParticleSystem& system);
void DrawLine(Painter& p, Renderer& r, const LineRenderer& line);
// The caption of a look, below it.
void DrawCaption(Painter& p, const LookInstance& look, const std::string& text);

}  // namespace eng
