/*
 * Turns shapes, images and text into coloured, textured triangles and hands them to the backend in
 * batches. A drawing method first selects its texture and blend mode through use, then appends
 * vertices with add and index triples with tri; flush submits the lists and empties them. Because
 * texture, blend, clip and layer take effect for a whole submission, each change of them must
 * flush first. Drawing belongs between beginFrame, which supplies the backend and camera, and
 * endFrame, which closes what is still open. Soft edges are real geometry: extra vertices about a
 * pixel outside the shape whose alpha is zero.
 */
#include "engine/render/Painter.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/render/Backend.h"

namespace eng {

namespace {

// The hardware interpolates alpha from full to zero across this width, which gives the soft edge
// without multisampling.
constexpr float kFeather = 1.0f;  // pixels of soft edge around filled shapes

// Keeps the colour channels and clears alpha alone, so a fading edge holds its hue instead of
// drifting towards black.
Color Transparent(Color c) {
    return {c.r, c.g, c.b, 0};
}

// Decodes one UTF-8 code point and advances `i`; bad bytes read as '?'.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
    // The cast to unsigned matters: a plain char may be signed, and bytes from 0x80 up would then
    // break the shifts and comparisons below.
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    // The lead byte tells how many continuation bytes follow: 0xC3 >> 5 is 6, so one; 0xE2 >> 4 is
    // 14, so two; 0xF0 >> 3 is 30, so three. A stray continuation byte such as 0x80 matches none
    // and gives -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // Rejects sequences cut off by the end of the string. With size 5 and i at 4, a two-byte lead
    // gives 5 >= 5 and fails, while a plain ASCII byte compares 4 with 6 and passes.
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size() + (extra == 0 ? 1 : 0)) {
        ++i;
        return '?';
    }
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
    // extra bytes. For 0xC3 0xA9 this gives 3, and the loop then forms (3 << 6) | 0x29 = 0xE9.
    uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char n = byte(i + static_cast<size_t>(k));
        if ((n & 0xC0) != 0x80) {
            // Skips just the lead byte, so the byte that broke the sequence is read again as a
            // possible start. Since every path moves i forward, callers can loop without an
            // increment of their own.
            ++i;
            return '?';
        }
        cp = (cp << 6) | (n & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

}  // namespace

// Resets counters, batch and state so that nothing left from an earlier frame leaks in. The
// vectors are cleared, not freed, so their capacity is reused.
void Painter::beginFrame(Backend* backend, const Camera* camera) {
    backend_ = backend;
    // Kept as a pointer, not a copy: the camera must stay alive and in place while world helpers
    // are used.
    camera_ = camera;
    drawCalls_ = 0;
    triangles_ = 0;
    vertices_.clear();
    indices_.clear();
    clips_.clear();
    inLayer_ = false;
    antialias_ = true;
    texture_ = TextureHandle{};
    blend_ = Blend::Alpha;
}

// A layer left open is laid down at full opacity before the last flush, and a clip left pushed is
// lifted on the backend so it does not carry over.
void Painter::endFrame() {
    if (inLayer_) endLayer(1);
    flush();
    if (backend_ && !clips_.empty()) backend_->setClip(nullptr);
    clips_.clear();
}

void Painter::flush() {
    // Vertices without indices draw nothing, so they are dropped and no device call is counted.
    if (!backend_ || indices_.empty()) {
        vertices_.clear();
        indices_.clear();
        return;
    }
    backend_->submit(texture_, blend_, vertices_.data(), static_cast<int>(vertices_.size()),
                     indices_.data(), static_cast<int>(indices_.size()));
    ++drawCalls_;
    triangles_ += static_cast<int>(indices_.size() / 3);
    vertices_.clear();
    indices_.clear();
}

// Must run before a shape's first add: a flush in here empties the vertex list, which would leave
// indices taken earlier pointing at nothing.
void Painter::use(TextureHandle texture, Blend blend) {
    if (texture == texture_ && blend == blend_) return;
    flush();
    texture_ = texture;
    blend_ = blend;
}

// The texture coordinate given to vertices of plain coloured shapes, so they can go through the
// same vertex format as textured ones.
Vec2 Painter::solidUv() const {
    return backend_ ? backend_->solidUv() : Vec2{};
}

// The returned index counts from the start of the current batch and is valid only until the next
// flush.
int Painter::add(Vec2 p, Color c, Vec2 uv) {
    vertices_.push_back({p, c, uv});
    return static_cast<int>(vertices_.size()) - 1;
}

void Painter::tri(int a, int b, int c) {
    indices_.push_back(a);
    indices_.push_back(b);
    indices_.push_back(c);
}

// Detail grows with the square root of the radius, which keeps the gap between chord and curve
// roughly constant. A radius of 25 gives 16 segments, 100 gives 32, and from 400 up the cap of 64
// holds. The max keeps a negative radius out of the square root.
int Painter::segmentsFor(float r) const {
    return ClampToInt(std::sqrt(std::max(r, 0.0f)) * 3.2f, 8, 64);
}

// ---- filled shapes ----

void Painter::quad(Vec2 a, Vec2 b, Vec2 c, Vec2 d, Color color) {
    quad(a, b, c, d, color, color, color, color);
}

// Splits along the a-c diagonal, so the corners must run around the outline; a crossed order would
// draw a bow tie. No soft edge is added, which lets adjoining quads meet without a seam.
void Painter::quad(Vec2 a, Vec2 b, Vec2 c, Vec2 d, Color ca, Color cb, Color cc, Color cd) {
    if (!backend_) return;
    use(TextureHandle{}, Blend::Alpha);
    Vec2 uv = solidUv();
    int i = add(a, ca, uv);
    add(b, cb, uv);
    add(c, cc, uv);
    add(d, cd, uv);
    tri(i, i + 1, i + 2);
    tri(i, i + 2, i + 3);
}

void Painter::rect(const Rect& r, Color color) {
    quad({r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}, color);
}

// Corners a and b take the top colour, c and d the bottom one; interpolation between vertices does
// the rest.
void Painter::rectGradient(const Rect& r, Color top, Color bottom) {
    quad({r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}, top, top, bottom,
         bottom);
}

// A fan around `center`: rim points on the ellipse `radii` turned by `angle`, from `fromRad` to
// `toRad`, with a feathered outer edge so curves do not look jagged.
void Painter::fan(Vec2 center, Color centerColor, Vec2 radii, float angle, Color rimColor,
                  float fromRad, float toRad, int segments, Vec2 centerUv, Vec2 rimUv) {
    // Does not select a texture or blend mode itself; the caller must have called use before this.
    if (!backend_ || radii.x <= 0 || radii.y <= 0) return;
    float ca = std::cos(angle), sa = std::sin(angle);
    int c = add(center, centerColor, centerUv);
    int first = static_cast<int>(vertices_.size());
    // The fade is skipped when the rim is already transparent, and when the centre and rim have
    // different texture coordinates.
    float feather = antialias_ && rimColor.a > 0 && rimUv == centerUv ? kFeather : 0;
    // Runs one step past the segment count so both ends of the sweep get a point. On a full circle
    // the first and last points coincide, which closes the shape without wrapping indices.
    for (int s = 0; s <= segments; ++s) {
        float t =
            fromRad + (toRad - fromRad) * static_cast<float>(s) / static_cast<float>(segments);
        float lx = std::cos(t), ly = std::sin(t);
        Vec2 p{lx * radii.x, ly * radii.y};
        // Scales to the ellipse first, then rotates, so the radii stay aligned with the turned
        // axes.
        Vec2 world{center.x + p.x * ca - p.y * sa, center.y + p.x * sa + p.y * ca};
        add(world, rimColor, rimUv);
        if (feather > 0) {
            Vec2 n = Vec2{world.x - center.x, world.y - center.y}.normalized();
            add(world + n * feather, Transparent(rimColor), rimUv);
        }
    }
    // With a fade, rim and outer vertices alternate, so the next rim point is two places on. A
    // circle of radius 100 then has 1 + 33 * 2 = 67 vertices and 32 * 3 = 96 triangles.
    int stride = feather > 0 ? 2 : 1;
    for (int s = 0; s < segments; ++s) {
        int a = first + s * stride, b = first + (s + 1) * stride;
        tri(c, a, b);
        if (feather > 0) {
            tri(a, a + 1, b + 1);
            tri(a, b + 1, b);
        }
    }
}

void Painter::circle(Vec2 center, float radius, Color color) {
    circleGradient(center, radius, color, color);
}

void Painter::circleGradient(Vec2 center, float radius, Color inner, Color outer, Blend blend) {
    // Tested before use, so an empty circle does not split the current batch.
    if (!backend_ || radius <= 0) return;
    use(TextureHandle{}, blend);
    Vec2 uv = solidUv();
    fan(center, inner, {radius, radius}, 0, outer, 0, 2 * kPi, segmentsFor(radius), uv, uv);
}

void Painter::ellipse(Vec2 center, Vec2 radii, float angleRad, Color color) {
    if (!backend_) return;
    use(TextureHandle{}, Blend::Alpha);
    Vec2 uv = solidUv();
    // The longer radius sets the detail, so a thin, long ellipse stays smooth at its wide extent.
    fan(center, color, radii, angleRad, color, 0, 2 * kPi, segmentsFor(std::max(radii.x, radii.y)),
        uv, uv);
}

void Painter::sector(Vec2 center, float radius, float fromRad, float toRad, Color color) {
    if (!backend_) return;
    use(TextureHandle{}, Blend::Alpha);
    Vec2 uv = solidUv();
    // Takes the full circle's segments in proportion to the sweep: a quarter turn at radius 100
    // gets about 32 / 4 = 8. The lower limit of 2 keeps tiny slices drawable.
    int segs = ClampToInt(segmentsFor(radius) * std::fabs(toRad - fromRad) / (2 * kPi), 2, 4096);
    fan(center, color, {radius, radius}, 0, color, fromRad, toRad, segs, uv, uv);
}

void Painter::arc(Vec2 center, float radius, float thickness, float fromRad, float toRad,
                  Color color) {
    if (!backend_ || radius <= 0 || thickness <= 0) return;
    use(TextureHandle{}, Blend::Alpha);
    Vec2 uv = solidUv();
    int segs =
        ClampToInt(segmentsFor(radius) * std::fabs(toRad - fromRad) / (2 * kPi) + 1, 2, 4096);
    // The thickness is centred on the radius: radius 20 with thickness 6 covers 17 to 23. A band
    // thicker than the disc has its inner edge held at the centre.
    float ri = std::max(0.0f, radius - thickness / 2), ro = radius + thickness / 2;
    int first = static_cast<int>(vertices_.size());
    for (int s = 0; s <= segs; ++s) {
        float t = fromRad + (toRad - fromRad) * static_cast<float>(s) / static_cast<float>(segs);
        Vec2 d{std::cos(t), std::sin(t)};
        // Each step adds four vertices from inside to outside: clear, solid, solid, clear. The
        // index loop below relies on this order and on the stride of 4.
        add(center + d * (ri - kFeather * 0.5f), Transparent(color), uv);
        add(center + d * ri, color, uv);
        add(center + d * ro, color, uv);
        add(center + d * (ro + kFeather), Transparent(color), uv);
    }
    for (int s = 0; s < segs; ++s) {
        int a = first + s * 4, b = a + 4;
        // Three strips lie between neighbouring steps: inner fade, solid band and outer fade, two
        // triangles each.
        for (int k = 0; k < 3; ++k) {
            tri(a + k, a + k + 1, b + k + 1);
            tri(a + k, b + k + 1, b + k);
        }
    }
}

void Painter::ring(Vec2 center, float radius, float thickness, Color color) {
    arc(center, radius, thickness, 0, 2 * kPi, color);
}

void Painter::polygon(const Vec2* pts, int n, Color color) {
    if (!backend_ || n < 3) return;
    // Kept between calls so that filling a polygon with one colour does not allocate each time
    // once the buffer has grown.
    thread_local std::vector<Color> colors;
    colors.assign(static_cast<size_t>(n), color);
    polygonGradient(pts, colors.data(), n);
}

void Painter::polygonGradient(const Vec2* pts, const Color* colors, int n) {
    if (!backend_ || n < 3) return;
    use(TextureHandle{}, Blend::Alpha);
    Vec2 uv = solidUv();
    // The shoelace sum gives twice the signed area, of which only the sign is used. The unit
    // square (0,0), (1,0), (1,1), (0,1) sums to 2, so side is 1 and its top edge (1,0) gets the
    // normal (0,-1), pointing outwards with y down.
    float area = 0;
    for (int i = 0; i < n; ++i) {
        Vec2 a = pts[i], b = pts[(i + 1) % n];
        area += a.x * b.y - b.x * a.y;
    }
    float side = area >= 0 ? 1.0f : -1.0f;
    int first = static_cast<int>(vertices_.size());
    for (int i = 0; i < n; ++i) {
        Vec2 prev = pts[(i + n - 1) % n], p = pts[i], next = pts[(i + 1) % n];
        Vec2 e0 = (p - prev).normalized(), e1 = (next - p).normalized();
        Vec2 n0{e0.y * side, -e0.x * side}, n1{e1.y * side, -e1.x * side};
        Vec2 m = (n0 + n1).normalized();
        // Dividing by this cosine moves the corner far enough that the fade stays one pixel wide
        // along both edges: at a right angle k is about 0.71 and the offset 1.41. The floor of
        // 0.35 stops sharp corners from throwing out long spikes, limiting the offset to about 2.9
        // pixels.
        float k = std::max(0.35f, m.dot(n0));
        add(p, colors[i], uv);
        add(p + m * (kFeather / k), Transparent(colors[i]), uv);
    }
    // Fans out from the first point, hence the need for a convex outline. Even offsets are the
    // solid points, odd ones their faded partners.
    for (int i = 1; i + 1 < n; ++i)
        tri(first, first + i * 2, first + (i + 1) * 2);
    for (int i = 0; i < n; ++i) {
        int a = first + i * 2, b = first + ((i + 1) % n) * 2;
        tri(a, a + 1, b + 1);
        tri(a, b + 1, b);
    }
}

void Painter::beginLayer() {
    if (!backend_ || inLayer_) return;
    // Sends earlier shapes to the current target before the backend switches to the layer.
    flush();
    // Holds what the backend reports: if no layer was started, later shapes go straight to the
    // picture and the matching end call does nothing.
    inLayer_ = backend_->beginLayer();
}

TextureHandle Painter::endLayerAsTexture() {
    if (!backend_ || !inLayer_) return {};
    // The batch still belongs to the layer, so it must be sent before the layer is closed.
    flush();
    inLayer_ = false;
    return backend_->endLayerAsTexture();
}

void Painter::endLayer(float opacity) {
    if (!backend_ || !inLayer_) return;
    flush();
    inLayer_ = false;
    backend_->endLayer(opacity);
    // Laying the layer over the picture counts as a draw call of its own, beyond those made by
    // flush.
    ++drawCalls_;
}

namespace {
// Corner arcs of a rounded rectangle, clockwise on screen from the top-left.
void RoundedOutline(const Rect& r, float radius, std::vector<Vec2>& out, int perCorner) {
    out.clear();
    // Limits the radius to half the shorter side so that opposite corners cannot overlap. The
    // clamp needs a non-negative size, which both callers check beforehand.
    float rad = std::clamp(radius, 0.0f, std::min(r.w, r.h) / 2);
    struct Corner {
        float cx, cy, from;
    };
    // With y down, angle pi points left and 1.5 pi points up, so each quarter turn starts where
    // the previous corner's straight edge arrives.
    const Corner corners[4] = {{r.x + rad, r.y + rad, kPi},
                               {r.x + r.w - rad, r.y + rad, 1.5f * kPi},
                               {r.x + r.w - rad, r.y + r.h - rad, 0},
                               {r.x + rad, r.y + r.h - rad, 0.5f * kPi}};
    for (const Corner& c : corners) {
        // Both ends of each arc are included, giving 4 * (perCorner + 1) points; the straight
        // sides are simply the gaps between one arc's end and the next arc's start.
        for (int s = 0; s <= perCorner; ++s) {
            float t = c.from + 0.5f * kPi * static_cast<float>(s) / static_cast<float>(perCorner);
            out.push_back({c.cx + std::cos(t) * rad, c.cy + std::sin(t) * rad});
        }
    }
}
}  // namespace

void Painter::roundedRect(const Rect& r, float radius, Color color) {
    roundedRectGradient(r, radius, color, color);
}

void Painter::roundedRectGradient(const Rect& r, float radius, Color top, Color bottom) {
    if (!backend_ || r.w <= 0 || r.h <= 0) return;
    use(TextureHandle{}, Blend::Alpha);
    Vec2 uv = solidUv();
    // A radius of 12 gives 4 steps per corner and so 20 outline points.
    int perCorner = ClampToInt(radius / 3, 2, 10);
    RoundedOutline(r, radius, scratch_, perCorner);
    Vec2 center = r.center();
    // The colour depends on height alone, so the centre vertex must get the halfway colour rather
    // than either end for the gradient to stay even.
    auto colorAt = [&](float y) { return Color::Lerp(top, bottom, Clamp01((y - r.y) / r.h)); };
    int c = add(center, colorAt(center.y), uv);
    int first = static_cast<int>(vertices_.size());
    int n = static_cast<int>(scratch_.size());
    for (int i = 0; i < n; ++i) {
        Vec2 p = scratch_[static_cast<size_t>(i)];
        Color col = colorAt(p.y);
        add(p, col, uv);
        Vec2 d = (p - center);
        // Push the feather out along the corner's normal (approximated by the offset direction
        // scaled per axis so straight edges stay straight).
        Vec2 nrm{std::fabs(d.x) >= r.w / 2 - radius - 0.01f ? (d.x > 0 ? 1.f : -1.f) : 0.f,
                 std::fabs(d.y) >= r.h / 2 - radius - 0.01f ? (d.y > 0 ? 1.f : -1.f) : 0.f};
        if (radius > 0.5f) {
            Vec2 cc{std::clamp(p.x, r.x + radius, r.x + r.w - radius),
                    std::clamp(p.y, r.y + radius, r.y + r.h - radius)};
            Vec2 k = (p - cc).normalized();
            if (k.length() > 0.5f) nrm = k;
        }
        add(p + nrm * kFeather, Transparent(col), uv);
    }
    // The remainder joins the last outline point back to the first, unlike fan, which repeats its
    // first point.
    for (int i = 0; i < n; ++i) {
        int a = first + i * 2, b = first + ((i + 1) % n) * 2;
        tri(c, a, b);
        tri(a, a + 1, b + 1);
        tri(a, b + 1, b);
    }
}

void Painter::roundedRectOutline(const Rect& r, float radius, float thickness, Color color) {
    if (!backend_ || r.w <= 0 || r.h <= 0) return;
    int perCorner = ClampToInt(radius / 3, 2, 10);
    RoundedOutline(r, radius, scratch_, perCorner);
    // Passes a pointer into scratch_, so nothing polyline calls may refill that buffer.
    polyline(scratch_.data(), static_cast<int>(scratch_.size()), thickness, color, true);
}

void Painter::line(Vec2 a, Vec2 b, float width, Color color) {
    if (!backend_) return;
    Vec2 d = (b - a).normalized();
    // A normalised direction has length 1, so a shorter one means the ends are too close to give a
    // direction. Outlines with repeated points rely on such segments being skipped.
    if (d.length() < 0.5f) return;
    use(TextureHandle{}, Blend::Alpha);
    Vec2 uv = solidUv();
    Vec2 n{-d.y, d.x};
    float h = width / 2;
    // Four pairs of vertices run across the line: clear, solid, solid, clear. A width of 4 is
    // solid to 2 pixels either side of the axis and fades out at 3.
    int i = add(a + n * (h + kFeather), Transparent(color), uv);
    add(b + n * (h + kFeather), Transparent(color), uv);
    add(a + n * h, color, uv);
    add(b + n * h, color, uv);
    add(a - n * h, color, uv);
    add(b - n * h, color, uv);
    add(a - n * (h + kFeather), Transparent(color), uv);
    add(b - n * (h + kFeather), Transparent(color), uv);
    for (int k = 0; k < 3; ++k) {
        int p = i + k * 2;
        tri(p, p + 1, p + 3);
        tri(p, p + 3, p + 2);
    }
}

void Painter::polyline(const Vec2* pts, int n, float width, Color color, bool closed) {
    if (n < 2) return;
    int segs = closed ? n : n - 1;
    for (int i = 0; i < segs; ++i)
        line(pts[i], pts[(i + 1) % n], width, color);
    // Separate segments leave a wedge open at each bend, which shows on wider lines, so a disc
    // fills it. An open path of 4 points gets discs at points 1 and 2 only; its ends stay square.
    if (width >= 3) {
        int joints = closed ? n : n - 2;
        for (int i = 0; i < joints; ++i)
            circle(pts[closed ? i : i + 1], width / 2, color);
    }
}

void Painter::glow(Vec2 center, float radius, Color color, Blend blend) {
    if (!backend_ || radius <= 0) return;
    // The falloff comes from the texture, so one quad of side 2 * radius is enough whatever the
    // size.
    use(backend_->shapeAtlas(), blend);
    Rect uv = backend_->dotUv();
    int i = add({center.x - radius, center.y - radius}, color, {uv.x, uv.y});
    add({center.x + radius, center.y - radius}, color, {uv.x + uv.w, uv.y});
    add({center.x + radius, center.y + radius}, color, {uv.x + uv.w, uv.y + uv.h});
    add({center.x - radius, center.y + radius}, color, {uv.x, uv.y + uv.h});
    tri(i, i + 1, i + 2);
    tri(i, i + 2, i + 3);
}

void Painter::image(TextureHandle texture, const Rect& dst, Color tint, Rect uv) {
    Vec2 corners[4] = {{dst.x, dst.y},
                       {dst.x + dst.w, dst.y},
                       {dst.x + dst.w, dst.y + dst.h},
                       {dst.x, dst.y + dst.h}};
    Vec2 uvs[4] = {
        {uv.x, uv.y}, {uv.x + uv.w, uv.y}, {uv.x + uv.w, uv.y + uv.h}, {uv.x, uv.y + uv.h}};
    imageQuad(texture, corners, uvs, tint);
}

void Painter::imageQuad(TextureHandle texture, const Vec2 corners[4], const Vec2 uvs[4],
                        Color tint) {
    if (!backend_) return;
    // An empty handle falls back to the shape atlas here, with the caller's coordinates still
    // applied.
    if (!texture) texture = backend_->shapeAtlas();
    use(texture, Blend::Alpha);
    // Read after use, since a flush there resets the count to zero.
    int i = static_cast<int>(vertices_.size());
    for (int k = 0; k < 4; ++k)
        add(corners[k], tint, uvs[k]);
    tri(i, i + 1, i + 2);
    tri(i, i + 2, i + 3);
}

void Painter::geometry(TextureHandle texture, const Vertex* v, int nv, const int* idx, int ni,
                       Blend blend) {
    if (!backend_ || nv <= 0) return;
    // Without a texture the caller's coordinates are replaced by the solid one, so they may be
    // left unset.
    bool solid = !texture;
    use(texture, blend);
    int base = static_cast<int>(vertices_.size());
    Vec2 uv = solidUv();
    for (int k = 0; k < nv; ++k)
        vertices_.push_back({v[k].position, v[k].color, solid ? uv : v[k].uv});
    // Caller indices count from its own first vertex and must lie below nv; base shifts them into
    // the batch. Leftovers that do not fill a triple are ignored, so 7 indices draw 2 triangles.
    if (idx) {
        for (int k = 0; k + 2 < ni; k += 3)
            tri(base + idx[k], base + idx[k + 1], base + idx[k + 2]);
    } else {
        for (int k = 0; k + 2 < nv; k += 3)
            tri(base + k, base + k + 1, base + k + 2);
    }
}

// ---- text ----

bool Painter::hasFont() const {
    return backend_ && backend_->hasFont();
}

Vec2 Painter::measureText(const std::string& s, float pixelSize) {
    if (!hasFont() || pixelSize <= 0) return {};
    // Glyphs come at the bucket's size and are scaled to the one asked for: with a bucket of 32, a
    // size of 24 scales by 0.75. The text method does the same, so measured and drawn widths
    // agree.
    int bucket = backend_->fontBucket(pixelSize);
    float scale = pixelSize / static_cast<float>(bucket);
    float lineH = backend_->lineHeight(bucket) * scale;
    float w = 0, widest = 0;
    int lines = 1;
    for (size_t i = 0; i < s.size();) {
        uint32_t cp = NextCodepoint(s, i);
        if (cp == '\n') {
            widest = std::max(widest, w);
            w = 0;
            ++lines;
            continue;
        }
        w += backend_->glyph(cp, bucket).advance * scale;
    }
    // The last line has no newline to record its width, so it is compared here. A trailing newline
    // adds a line's height, and an empty string still measures one line high.
    return {std::max(widest, w), lineH * static_cast<float>(lines)};
}

float Painter::text(const std::string& s, Vec2 pos, float pixelSize, Color color, TextAlign align) {
    if (!hasFont() || pixelSize <= 0 || s.empty()) return 0;
    int bucket = backend_->fontBucket(pixelSize);
    float scale = pixelSize / static_cast<float>(bucket);
    float lineH = backend_->lineHeight(bucket) * scale;
    float widest = 0;
    size_t start = 0;
    float y = pos.y;
    // Equality is allowed so that text ending in a newline still runs once for the empty last
    // line.
    while (start <= s.size()) {
        size_t end = s.find('\n', start);
        if (end == std::string::npos) end = s.size();
        std::string_view lineText = std::string_view(s).substr(start, end - start);
        // The width is summed before drawing because centre and right alignment need it to place
        // the first glyph.
        float w = 0;
        for (size_t i = 0; i < lineText.size();)
            w += backend_->glyph(NextCodepoint(lineText, i), bucket).advance * scale;
        float x = align == TextAlign::Left     ? pos.x
                  : align == TextAlign::Center ? pos.x - w / 2
                                               : pos.x - w;
        // Starting on a whole pixel keeps glyphs sharper; y is rounded per glyph while the running
        // value keeps its fraction, so line spacing does not gather rounding error.
        x = std::round(x);
        for (size_t i = 0; i < lineText.size();) {
            const Glyph& g = backend_->glyph(NextCodepoint(lineText, i), bucket);
            // Blank glyphs, such as a space, draw nothing but still move the pen below.
            if (g.valid && g.width > 0) {
                image(g.texture, {x, std::round(y), g.width * scale, g.height * scale}, color,
                      g.uv);
            }
            x += g.advance * scale;
        }
        widest = std::max(widest, w);
        y += lineH;
        start = end + 1;
        if (end == s.size()) break;
    }
    return widest;
}

// ---- clipping ----

void Painter::pushClip(const Rect& r) {
    // Shapes already batched were drawn under the old clip and must be sent before it changes.
    flush();
    Rect c = r;
    if (!clips_.empty()) {
        const Rect& p = clips_.back();
        float x0 = std::max(p.x, r.x), y0 = std::max(p.y, r.y);
        float x1 = std::min(p.x + p.w, r.x + r.w), y1 = std::min(p.y + p.h, r.y + r.h);
        // Clips at (0,0,100,100) and (80,80,50,50) meet in (80,80,20,20). When they do not
        // overlap, the size becomes zero rather than negative.
        c = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    clips_.push_back(c);
    if (backend_) backend_->setClip(&clips_.back());
}

void Painter::popClip() {
    if (clips_.empty()) return;
    flush();
    clips_.pop_back();
    // Each stored clip is already cut to its parents, so restoring the one below needs no
    // recalculation.
    if (backend_) backend_->setClip(clips_.empty() ? nullptr : &clips_.back());
}

// ---- world helpers ----

void Painter::worldRect(Vec2 center, Vec2 size, float angleDeg, Color color) {
    float a = angleDeg * kDeg2Rad, ca = std::cos(a), sa = std::sin(a);
    Vec2 h = size / 2;
    Vec2 corners[4] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
    Vec2 s[4];
    for (int i = 0; i < 4; ++i) {
        // Rotates in world units, where y is up, and maps each corner afterwards, so a positive
        // angle turns counter-clockwise in the world.
        Vec2 w{center.x + corners[i].x * ca - corners[i].y * sa,
               center.y + corners[i].x * sa + corners[i].y * ca};
        s[i] = toScreen(w);
    }
    quad(s[0], s[1], s[2], s[3], color);
}

}  // namespace eng
