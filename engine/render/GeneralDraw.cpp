// The engine's general drawings: a look through its kind, line strips, particle puffs and
// captions.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/physics/ParticleSystem.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/LookDraw.h"
#include "engine/render/Renderer.h"

namespace eng {

// A kind's single draw function comes first; a kind that only draws runs gets a run of one, and a
// kind with neither draws nothing.
void DrawLook(Painter& p, const LookInstance& l) {
    const LookKindInfo& info = l.kind.info();
    if (info.draw)
        info.draw(p, l);
    else if (info.drawRun)
        info.drawRun(p, &l, 1);
}

// Fade in over the first moment of life (at most 0.15 s), out over the last third.
float ParticleAlpha(const Particle& q) {
    // A lifetime of 0 or less counts as fully aged, which brings the fade-out, and so the result,
    // down to about 0.
    float life = q.lifetime > 0 ? Clamp01(q.age / q.lifetime) : 1;
    // A lifetime of 1 s fades in over 0.12 s; from 1.25 s up the 0.15 s cap holds. The lower limit
    // of 1e-3 keeps the division from being by zero.
    float fadeIn = Clamp01(q.age / std::max(1e-3f, std::min(0.15f, 0.12f * q.lifetime)));
    float fadeOut = 1 - Clamp01((life - 0.65f) / 0.35f);
    return fadeIn * fadeOut * q.color.a;
}

void DrawParticles(Painter& p, const ParticleSystem& sys) {
    const Particle* ps = sys.particles();
    int n = sys.particleCount();
    float ppu = p.camera().pixelsPerUnit();
    for (int i = 0; i < n; ++i) {
        const Particle& q = ps[i];
        float alpha = ParticleAlpha(q);
        if (alpha <= 0.01f) continue;
        float life = q.lifetime > 0 ? Clamp01(q.age / q.lifetime) : 1;
        // The radius grows with age from 1.2 to 1.6 times the size: 0.5 units at 100 pixels per
        // unit goes from 60 to 80 pixels.
        float r = q.size * ppu * (1.2f + 0.4f * life);
        p.glow(p.toScreen(q.position), r, q.color.withAlpha(0.8f * alpha), Blend::Alpha);
    }
}

// Works in screen pixels: the points are projected first, with the running length up to each, then
// the glow is drawn and the strip over it. Width and colour follow the share of the total length,
// not the point number, so unevenly spaced points still give an even taper.
void DrawLine(Painter& p, Renderer& r, const LineRenderer& line) {
    int n = line.positionCount();
    if (n < 2) return;
    // Kept between calls to reuse their memory; the loop below overwrites all `n` entries.
    thread_local std::vector<Vec2> pts;
    thread_local std::vector<float> dist;
    pts.resize(static_cast<size_t>(n));
    dist.resize(static_cast<size_t>(n));
    float total = 0;
    for (int i = 0; i < n; ++i) {
        pts[static_cast<size_t>(i)] = p.toScreen(line.worldPoint(i));
        if (i > 0)
            total += (pts[static_cast<size_t>(i)] - pts[static_cast<size_t>(i - 1)]).length();
        dist[static_cast<size_t>(i)] = total;
    }
    // Besides skipping a strip too short to see, this keeps the divisions by `total` below away
    // from zero.
    if (total < 0.5f) return;
    float w0 = p.toPixels(line.startWidth), w1 = p.toPixels(line.endWidth);
    if (line.glow) {
        // Puffs are spaced by the wider end, at least 4 pixels: a 50 pixel segment with a step of
        // 10 gets 6 puffs, both ends included.
        float step = std::max(4.0f, std::max(w0, w1));
        for (int i = 0; i + 1 < n; ++i) {
            Vec2 a = pts[static_cast<size_t>(i)], b = pts[static_cast<size_t>(i + 1)];
            float len = (b - a).length();
            int count = std::max(1, static_cast<int>(len / step));
            for (int k = 0; k <= count; ++k) {
                float t = static_cast<float>(k) / count;
                float along = (dist[static_cast<size_t>(i)] + len * t) / total;
                float w = Lerp(w0, w1, along);
                Color c = Color::Lerp(line.startColor, line.endColor, along);
                p.glow(a + (b - a) * t, w * 2.2f, c.withAlpha(0.22f * c.a), Blend::Add);
            }
        }
    }
    TextureHandle tex = r.NamedTexture(line.texture);
    float tiling = line.textureScale.x, offset = line.textureOffset.x;
    Vertex quad[4];
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i + 1 < n; ++i) {
        Vec2 a = pts[static_cast<size_t>(i)], b = pts[static_cast<size_t>(i + 1)];
        Vec2 d = (b - a).normalized();
        // A unit vector has length 1, so a shorter one means the two points coincide and give no
        // direction.
        if (d.length() < 0.5f) continue;
        Vec2 nrm{-d.y, d.x};
        float da = dist[static_cast<size_t>(i)], db = dist[static_cast<size_t>(i + 1)];
        float ua = da / total * tiling + offset, ub = db / total * tiling + offset;
        // Split at whole repeats: the device does not wrap texture coordinates.
        float u = ua;
        while (u < ub - 1e-5f) {
            // With a texture, a segment from 0.25 to 2.25 repeats is cut into 0.25 to 1, 1 to 2
            // and 2 to 2.25. Without one it stays a single quad.
            float next = tex ? std::min(std::floor(u) + 1, ub) : ub;
            float ta = (u - ua) / std::max(ub - ua, 1e-6f),
                  tb = (next - ua) / std::max(ub - ua, 1e-6f);
            Vec2 pa = a + (b - a) * ta, pb = a + (b - a) * tb;
            float fa = (da + (db - da) * ta) / total, fb = (da + (db - da) * tb) / total;
            // Halved because the strip extends this far to each side of its centre line.
            float wa = Lerp(w0, w1, fa) / 2, wb = Lerp(w0, w1, fb) / 2;
            Color ca = Color::Lerp(line.startColor, line.endColor, fa);
            Color cb = Color::Lerp(line.startColor, line.endColor, fb);
            // Both ends are shifted by the start's whole part, so the piece from 1 to 2 maps to 0
            // to 1 and its end does not fall back to 0.
            float base = std::floor(u);
            float u0 = u - base, u1 = next - base;
            quad[0] = {pa + nrm * wa, ca, {u0, 0}};
            quad[1] = {pb + nrm * wb, cb, {u1, 0}};
            quad[2] = {pb - nrm * wb, cb, {u1, 1}};
            quad[3] = {pa - nrm * wa, ca, {u0, 1}};
            p.geometry(tex, quad, 4, idx, 6);
            u = next;
        }
    }
}

void DrawCaption(Painter& p, const LookInstance& l, const std::string& text) {
    if (text.empty() || !p.hasFont()) return;
    const LookKindInfo& info = l.kind.info();
    // A flipped look has a negative scale; the absolute value keeps its caption below it. With
    // height 2 and scale -1, the caption starts 1.12 units under the centre.
    float h = info.captionDrop ? info.captionDrop(l) : std::fabs(l.size.y * l.scale.y);
    Vec2 at = p.toScreen(l.position + Vec2{0, -h / 2 - 0.12f});
    // At 50 pixels per unit the text is 14 pixels high; the limits keep it readable when zoomed
    // out and modest when zoomed in.
    float px = std::clamp(p.toPixels(0.28f), 10.0f, 22.0f);
    float w = p.measureText(text, px).x;
    // Drawn before the text so that it lies behind it, 5 pixels wider on each side.
    p.roundedRect({at.x - w / 2 - 5, at.y - 1, w + 10, px * 1.25f}, 5, Color{0, 0, 0, 0.5f});
    p.text(text, {at.x, at.y}, px, Color{1, 0.93f, 0.82f, 1}, TextAlign::Center);
}

}  // namespace eng
