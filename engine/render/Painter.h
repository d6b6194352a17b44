#pragma once
// Batched 2D drawing in window pixels (origin top-left, y down). Shapes are built into one vertex
// list and sent to the device in as few calls as possible: a call is made only when the texture
// or blend mode changes, the clip changes, or the pass ends. Plain shapes batch together; soft
// glows share one small texture and batch together.
//
// World helpers map world units (x right, y up) through the app's camera.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Camera.h"
#include "engine/core/Math.h"

namespace eng {

// A texture owned by the renderer; 0 is "no texture" (plain colour).
struct TextureHandle {
    int id = 0;
    explicit operator bool() const { return id > 0; }
    bool operator==(const TextureHandle&) const = default;
};

struct Vertex {
    Vec2 position;  // window pixels
    Color color;
    Vec2 uv;  // 0..1 across the texture
};

enum class Blend { Alpha, Add };
enum class TextAlign { Left, Center, Right };

class Painter {
public:
    Painter() = default;
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // ---- window pixels ----
    // Corners in order around the quad.
    void quad(Vec2 a, Vec2 b, Vec2 c, Vec2 d, Color color);
    void quad(Vec2 a, Vec2 b, Vec2 c, Vec2 d, Color ca, Color cb, Color cc, Color cd);
    void rect(const Rect& r, Color color);
    void rectGradient(const Rect& r, Color top, Color bottom);
    void roundedRect(const Rect& r, float radius, Color color);
    void roundedRectGradient(const Rect& r, float radius, Color top, Color bottom);
    void roundedRectOutline(const Rect& r, float radius, float thickness, Color color);
    void circle(Vec2 center, float radius, Color color);
    // Radial gradient from the centre colour to the rim colour.
    void circleGradient(Vec2 center, float radius, Color inner, Color outer,
                        Blend blend = Blend::Alpha);
    void ellipse(Vec2 center, Vec2 radii, float angleRad, Color color);
    void ring(Vec2 center, float radius, float thickness, Color color);
    // Part of a ring, angles in radians (0 = +x, counter-clockwise on screen is negative y).
    void arc(Vec2 center, float radius, float thickness, float fromRad, float toRad, Color color);
    // Pie slice from `fromRad` to `toRad`.
    void sector(Vec2 center, float radius, float fromRad, float toRad, Color color);
    // Convex polygon (either winding), filled as a fan with a soft edge.
    void polygon(const Vec2* points, int count, Color color);
    // Same with a colour per point.
    void polygonGradient(const Vec2* points, const Color* colors, int count);
    void polygon(const std::vector<Vec2>& points, Color color) {
        polygon(points.data(), static_cast<int>(points.size()), color);
    }
    void line(Vec2 a, Vec2 b, float width, Color color);
    void polyline(const Vec2* points, int count, float width, Color color, bool closed = false);
    void polyline(const std::vector<Vec2>& points, float width, Color color, bool closed = false) {
        polyline(points.data(), static_cast<int>(points.size()), width, color, closed);
    }
    // Soft round falloff (a puff, a halo); Add brightens what lies below.
    void glow(Vec2 center, float radius, Color color, Blend blend = Blend::Add);
    // Textured quad; `uv` selects part of the texture (0..1).
    void image(TextureHandle texture, const Rect& dst, Color tint = Color::White(),
               Rect uv = {0, 0, 1, 1});
    // Textured quad with free corners (a-b-c-d around, uv in the same order).
    void imageQuad(TextureHandle texture, const Vec2 corners[4], const Vec2 uvs[4], Color tint);
    // Raw triangles; `indices` may be null for a plain triangle list.
    void geometry(TextureHandle texture, const Vertex* vertices, int vertexCount,
                  const int* indices, int indexCount, Blend blend = Blend::Alpha);

    // ---- text (DejaVu Sans unless LATCHWORKS_FONT points elsewhere) ----
    // `pos` is the top of the line; its x is the left edge, centre or right edge by `align`.
    // Returns the width drawn. Newlines start new lines.
    float text(const std::string& utf8, Vec2 pos, float pixelSize, Color color,
               TextAlign align = TextAlign::Left);
    Vec2 measureText(const std::string& utf8, float pixelSize);
    bool hasFont() const;

    // ---- layers: what is drawn between begin and end is composed alone (overlaps merge into
    // one shape), then laid over the picture at `opacity`. Layers do not nest. ----
    void beginLayer();
    void endLayer(float opacity);
    // Ends the layer without laying it over: the layer becomes a texture the caller owns (free it
    // with Renderer::DestroyTexture). Used to keep pictures that rarely change.
    TextureHandle endLayerAsTexture();

    // ---- clipping (window pixels); nested clips intersect ----
    void pushClip(const Rect& r);
    void popClip();

    // ---- world units through the camera ----
    const Camera& camera() const { return *camera_; }
    Vec2 toScreen(Vec3 world) const { return camera_->WorldToScreen(world); }
    Vec2 toScreen(Vec2 world) const { return camera_->WorldToScreen(Vec3{world, 0}); }
    float toPixels(float worldLength) const { return worldLength * camera_->pixelsPerUnit(); }
    void worldRect(Vec2 center, Vec2 size, float angleDeg, Color color);

    // Soft 1-pixel edges on filled shapes (on by default). Off for shapes drawn inside others.
    void setAntialias(bool on) { antialias_ = on; }

    // Sends what is batched to the device.
    void flush();
    // Device calls made since the renderer started this frame.
    int drawCalls() const { return drawCalls_; }
    // Triangles sent since the renderer started this frame.
    int triangles() const { return triangles_; }

    // ---- renderer bookkeeping ----
    struct Backend;  // device side, defined by the renderer
    void beginFrame(Backend* backend, const Camera* camera);
    void endFrame();

private:
    void use(TextureHandle texture, Blend blend);
    int add(Vec2 p, Color c, Vec2 uv);
    void tri(int a, int b, int c);
    void fan(Vec2 center, Color centerColor, Vec2 radii, float angle, Color rimColor, float fromRad,
             float toRad, int segments, Vec2 centerUv, Vec2 rimUv);
    int segmentsFor(float radiusPixels) const;
    Vec2 solidUv() const;

    Backend* backend_ = nullptr;
    const Camera* camera_ = nullptr;
    TextureHandle texture_;
    Blend blend_ = Blend::Alpha;
    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<Rect> clips_;
    std::vector<Vec2> scratch_;
    bool inLayer_ = false;
    bool antialias_ = true;
    int drawCalls_ = 0;
    int triangles_ = 0;
};

}  // namespace eng
