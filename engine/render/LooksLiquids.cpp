// Lava and water drops, gas and other particles, line strips and the cave background.
#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "engine/physics/ParticleSystem.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/LookDraw.h"
#include "engine/render/Renderer.h"

namespace eng {

namespace {

float DropRadius(const Painter& p, const LookInstance& d) {
    return p.toPixels(d.size.x * 0.5f * std::fabs(d.scale.x));
}

float Frac(float v) {
    return v - std::floor(v);
}

enum DropPlace : uint8_t { kTop = 1, kInner = 2 };

// Where each drop sits in its body of liquid: at the top (no drop right above it) or inside
// (drops on all four sides, so its rim and halo are hidden by its neighbours).
void Classify(const LookInstance* drops, int n, std::vector<uint8_t>& place) {
    thread_local std::unordered_set<uint64_t> cells;
    thread_local std::vector<std::pair<int, int>> at;
    cells.clear();
    at.resize(static_cast<size_t>(n));
    place.assign(static_cast<size_t>(n), 0);
    auto key = [](int x, int y) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
    };
    for (int i = 0; i < n; ++i) {
        float cell = std::max(0.01f, drops[i].size.x * std::fabs(drops[i].scale.x) * 0.9f);
        int cx = static_cast<int>(std::floor(drops[i].position.x / cell));
        int cy = static_cast<int>(std::floor(drops[i].position.y / cell));
        at[static_cast<size_t>(i)] = {cx, cy};
        cells.insert(key(cx, cy));
    }
    auto has = [&](int x, int y) { return cells.count(key(x, y)) > 0; };
    for (int i = 0; i < n; ++i) {
        auto [cx, cy] = at[static_cast<size_t>(i)];
        uint8_t f = 0;
        if (!has(cx, cy + 1) && !has(cx - 1, cy + 1) && !has(cx + 1, cy + 1)) f |= kTop;
        if (has(cx, cy + 1) && has(cx, cy - 1) && has(cx - 1, cy) && has(cx + 1, cy)) f |= kInner;
        place[static_cast<size_t>(i)] = f;
    }
}

void DrawLava(Painter& p, const LookInstance* drops, int n) {
    thread_local std::vector<uint8_t> place;
    Classify(drops, n, place);
    // Halo first (additive), then crust, body and a soft molten centre, then specks and bubbles,
    // then the hot cores. Each layer covers every drop, so touching drops melt into one body.
    // Halos overlap in a pool, so a third of the drops carry a stronger one.
    for (int i = 0; i < n; ++i) {
        const LookInstance& d = drops[i];
        if (place[static_cast<size_t>(i)] & kInner) continue;
        if (n > 3 && Hash01(d.seed + 8) > 0.5f) continue;
        float r = DropRadius(p, d);
        float flicker = 0.85f + 0.15f * std::sin(d.time * 3 + static_cast<float>(d.seed % 13));
        float k = n > 3 ? 1.6f : 1.0f;
        p.glow(p.toScreen(d.position), r * 2.8f * std::sqrt(k),
               Color{1, 0.3f, 0.04f, 0.16f * k * flicker}, Blend::Add);
    }
    for (int i = 0; i < n; ++i) {
        const LookInstance& d = drops[i];
        if (place[static_cast<size_t>(i)] & kInner) continue;
        p.circle(p.toScreen(d.position), DropRadius(p, d) * 1.42f,
                 d.color.a > 0 ? Shade(d.color, 0.35f) : Rgb(0x4a0a03));
    }
    p.setAntialias(false);  // the rest lies inside the crust
    for (int i = 0; i < n; ++i) {
        const LookInstance& d = drops[i];
        p.circle(p.toScreen(d.position), DropRadius(p, d) * 1.3f,
                 d.color.a > 0 ? d.color : Rgb(0xd8400c));
    }
    for (int i = 0; i < n; ++i) {
        const LookInstance& d = drops[i];
        float r = DropRadius(p, d);
        Vec2 c = p.toScreen(d.position);
        // Dark crust specks drifting over the surface.
        if (Hash01(d.seed) < 0.6f) {
            float a = d.time * 0.35f + Hash01(d.seed + 1) * 6.28f;
            Vec2 off{std::cos(a) * r * 0.6f, std::sin(a * 0.7f) * r * 0.5f};
            p.ellipse(c + off, {r * 0.34f, r * 0.2f}, a, Color{0.22f, 0.04f, 0.02f, 0.8f});
            p.ellipse(c - off * 0.8f, {r * 0.16f, r * 0.12f}, -a,
                      Color{0.28f, 0.06f, 0.02f, 0.75f});
        }
        // Bubbles swell and pop.
        float ph = Frac(d.time * 0.6f + Hash01(d.seed + 2));
        if (ph < 0.3f && Hash01(d.seed + 4) < 0.5f) {
            float k = ph / 0.3f;
            Vec2 b = c + Vec2{(Hash01(d.seed + 3) - 0.5f) * r, -r * 0.3f};
            p.circle(b, r * (0.12f + 0.22f * k), Color{1, 0.85f, 0.4f, 0.9f * (1 - k)});
            p.ring(b, r * (0.12f + 0.22f * k), std::max(1.0f, r * 0.07f),
                   Color{1, 1, 0.75f, 1 - k});
        }
    }
    // Hot cores, brightening what lies below.
    for (int i = 0; i < n; ++i) {
        const LookInstance& d = drops[i];
        float r = DropRadius(p, d);
        float pulse = 0.75f + 0.25f * std::sin(d.time * 2.2f + Hash01(d.seed + 6) * 6.28f);
        // The molten centre drifts a little inside the drop.
        float swirl = d.time * 0.9f + Hash01(d.seed + 5) * 6.28f;
        Vec2 c = p.toScreen(d.position) + Vec2{std::cos(swirl), std::sin(swirl)} * r * 0.15f;
        p.circleGradient(c, r * 1.3f, Color{1, 0.62f, 0.16f, 0.75f * pulse},
                         Color{1, 0.45f, 0.1f, 0}, Blend::Add);
    }
    p.setAntialias(true);
}

void DrawWater(Painter& p, const LookInstance* drops, int n) {
    thread_local std::vector<uint8_t> place;
    Classify(drops, n, place);
    // Composed alone so overlapping drops form one smooth body, then laid over translucent.
    p.beginLayer();
    p.setAntialias(true);
    for (int i = 0; i < n; ++i) {
        const LookInstance& d = drops[i];
        if (place[static_cast<size_t>(i)] & kInner) continue;
        p.circle(p.toScreen(d.position), DropRadius(p, d) * 1.45f,
                 d.color.a > 0 ? Shade(d.color, 0.45f).withAlpha(1) : Rgb(0x1c5fae));
    }
    p.setAntialias(false);  // inside the rim
    for (int i = 0; i < n; ++i) {
        const LookInstance& d = drops[i];
        p.circle(p.toScreen(d.position), DropRadius(p, d) * 1.32f,
                 d.color.a > 0 ? d.color.withAlpha(1) : Rgb(0x3aa6f2));
    }
    // The top of the body is lighter: the light comes through the surface.
    for (int i = 0; i < n; ++i) {
        if (!(place[static_cast<size_t>(i)] & kTop)) continue;
        const LookInstance& d = drops[i];
        float r = DropRadius(p, d);
        Color light = d.color.a > 0 ? Shade(d.color, 1.35f) : Rgb(0x8fd0ff);
        p.circle(p.toScreen(d.position) + Vec2{0, -r * 0.45f}, r * 0.85f, light.withAlpha(1));
    }
    p.setAntialias(true);
    p.endLayer(0.6f);
    // A highlight line along the surface and a few glints inside.
    for (int i = 0; i < n; ++i) {
        const LookInstance& d = drops[i];
        float r = DropRadius(p, d);
        Vec2 c = p.toScreen(d.position);
        if (place[static_cast<size_t>(i)] & kTop) {
            float s = std::sin(d.time * 2 + Hash01(d.seed) * 6.28f) * 0.15f;
            p.arc(c, r * 1.05f, std::max(1.5f, r * 0.16f), -2.3f + s, -0.9f + s,
                  Color{1, 1, 1, 0.75f});
        } else if (Hash01(d.seed + 9) < 0.08f) {
            float tw = 0.5f + 0.5f * std::sin(d.time * 3 + Hash01(d.seed + 10) * 6.28f);
            p.circle(c, std::max(1.0f, r * 0.14f), Color{1, 1, 1, 0.25f + 0.35f * tw});
        }
    }
}

}  // namespace

void DrawDrops(Painter& p, LookKind kind, const LookInstance* drops, int n) {
    if (n <= 0) return;
    if (kind == LookKind::lavaDrop)
        DrawLava(p, drops, n);
    else
        DrawWater(p, drops, n);
}

void DrawParticles(Painter& p, const ParticleSystem& sys, bool gas, float time) {
    const Particle* ps = sys.particles();
    int n = sys.particleCount();
    float ppu = p.camera().pixelsPerUnit();
    for (int i = 0; i < n; ++i) {
        const Particle& q = ps[i];
        float life = q.lifetime > 0 ? Clamp01(q.age / q.lifetime) : 1;
        // Fade in over the first moment of life (at most 0.15 s), out over the last third.
        float fadeIn = Clamp01(q.age / std::max(1e-3f, std::min(0.15f, 0.12f * q.lifetime)));
        float fadeOut = 1 - Clamp01((life - 0.65f) / 0.35f);
        float alpha = fadeIn * fadeOut * q.color.a;
        if (alpha <= 0.01f) continue;
        Vec2 c = p.toScreen(q.position);
        if (gas) {
            bool white = q.color.r > 0.97f && q.color.g > 0.97f && q.color.b > 0.97f;
            // Stable per particle: its birth time.
            uint32_t h = static_cast<uint32_t>(std::lround((time - q.age) * 1000.0f)) * 2654435761u;
            Color base = white ? Rgb(0x7ad63a) : q.color;
            // Each puff leans a little towards yellow, olive or violet so the cloud has depth.
            float pick = Hash01(h);
            Color tone = pick < 0.33f   ? Mix(base, Rgb(0xd8f060), 0.35f)
                         : pick < 0.66f ? Shade(base, 0.6f)
                                        : Mix(base, Rgb(0x8a5ab8), 0.3f);
            float r = q.size * ppu * (1.1f + life * 1.3f);
            float wob = std::sin(time * 1.7f + Hash01(h + 1) * 6.28f) * r * 0.1f;
            // A shaded underside and a lit top give each puff some volume.
            p.glow(c + Vec2{-wob, r * 0.25f}, r * 0.9f, Shade(tone, 0.45f).withAlpha(0.18f * alpha),
                   Blend::Alpha);
            p.glow(c + Vec2{wob, 0}, r, tone.withAlpha(0.18f * alpha), Blend::Alpha);
            p.glow(c + Vec2{wob - r * 0.2f, -r * 0.25f}, r * 0.45f,
                   Mix(tone, Color::White(), 0.45f).withAlpha(0.12f * alpha), Blend::Alpha);
        } else {
            float r = q.size * ppu * (1.2f + 0.4f * life);
            p.glow(c, r, q.color.withAlpha(0.8f * alpha), Blend::Alpha);
        }
    }
}

void DrawLine(Painter& p, Renderer& r, const LineRenderer& line, float time) {
    int n = line.positionCount();
    if (n < 2) return;
    (void)time;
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
    if (total < 0.5f) return;
    float w0 = p.toPixels(line.startWidth), w1 = p.toPixels(line.endWidth);
    if (line.glow) {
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
        if (d.length() < 0.5f) continue;
        Vec2 nrm{-d.y, d.x};
        float da = dist[static_cast<size_t>(i)], db = dist[static_cast<size_t>(i + 1)];
        float ua = da / total * tiling + offset, ub = db / total * tiling + offset;
        // Split at whole repeats: the device does not wrap texture coordinates.
        float u = ua;
        while (u < ub - 1e-5f) {
            float next = tex ? std::min(std::floor(u) + 1, ub) : ub;
            float ta = (u - ua) / std::max(ub - ua, 1e-6f),
                  tb = (next - ua) / std::max(ub - ua, 1e-6f);
            Vec2 pa = a + (b - a) * ta, pb = a + (b - a) * tb;
            float fa = (da + (db - da) * ta) / total, fb = (da + (db - da) * tb) / total;
            float wa = Lerp(w0, w1, fa) / 2, wb = Lerp(w0, w1, fb) / 2;
            Color ca = Color::Lerp(line.startColor, line.endColor, fa);
            Color cb = Color::Lerp(line.startColor, line.endColor, fb);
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

void DrawBackground(Painter& p, Renderer& r, float time) {
    const Camera& cam = p.camera();
    Rect vp = cam.viewport();
    p.rectGradient(vp, Rgb(0x4a2c1c), Rgb(0x1e120c));
    // Rock texture in world space, so it stays put under the level.
    TextureHandle rock = r.NamedTexture("CaveRock");
    if (rock) {
        p.pushClip(vp);
        const float tile = 4.0f;
        Vec2 c = cam.worldCenter(), s = cam.worldSize();
        float x0 = std::floor((c.x - s.x / 2) / tile) * tile,
              y0 = std::floor((c.y - s.y / 2) / tile) * tile;
        for (float y = y0; y < c.y + s.y / 2; y += tile)
            for (float x = x0; x < c.x + s.x / 2; x += tile) {
                // Whole pixels, so neighbouring tiles meet without a seam.
                Vec2 tl = p.toScreen(Vec2{x, y + tile}), br = p.toScreen(Vec2{x + tile, y});
                tl = {std::round(tl.x), std::round(tl.y)};
                br = {std::round(br.x), std::round(br.y)};
                p.image(rock, {tl.x, tl.y, br.x - tl.x, br.y - tl.y}, Color{1, 1, 1, 0.42f},
                        {0.5f / 256, 0.5f / 256, 255.0f / 256, 255.0f / 256});
            }
        p.popClip();
    }
    // Warm light from above, flickering faintly like a torch, and darker corners.
    float flick = 0.9f + 0.1f * std::sin(time * 2.3f) * std::sin(time * 3.7f);
    p.pushClip(vp);
    p.glow({vp.x + vp.w * 0.5f, vp.y + vp.h * 0.12f}, vp.w * 0.95f,
           Color{1, 0.62f, 0.3f, 0.16f * flick});
    p.glow({vp.x + vp.w * 0.15f, vp.y + vp.h * 0.55f}, vp.w * 0.45f, Color{1, 0.5f, 0.2f, 0.06f});
    Color dark{0.03f, 0.015f, 0.01f, 0.55f}, none{0.03f, 0.015f, 0.01f, 0};
    float e = vp.w * 0.18f;
    p.quad({vp.x, vp.y}, {vp.x + e, vp.y}, {vp.x + e, vp.y + vp.h}, {vp.x, vp.y + vp.h}, dark, none,
           none, dark);
    p.quad({vp.x + vp.w - e, vp.y}, {vp.x + vp.w, vp.y}, {vp.x + vp.w, vp.y + vp.h},
           {vp.x + vp.w - e, vp.y + vp.h}, none, dark, dark, none);
    p.rectGradient({vp.x, vp.y + vp.h - e, vp.w, e}, none, dark);
    p.rectGradient({vp.x, vp.y, vp.w, e * 0.6f}, dark, none);
    p.popClip();
}

}  // namespace eng
