// Lava and water drops, poison gas and the cave behind the level.
#include "game/art/LiquidArt.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "engine/physics/ParticleSystem.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/LookDraw.h"
#include "engine/render/Renderer.h"

namespace {

using namespace eng;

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
        int cx = eng::ClampToInt(std::floor(drops[i].position.x / cell), -1000000, 1000000);
        int cy = eng::ClampToInt(std::floor(drops[i].position.y / cell), -1000000, 1000000);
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

void DrawGas(Painter& p, const ParticleSystem& sys, float time) {
    const Particle* ps = sys.particles();
    int n = sys.particleCount();
    float ppu = p.camera().pixelsPerUnit();
    // Two passes: first a dark olive rim under every puff, so the cloud as a whole has an edge
    // against the brown cave, then the bright acid-green bodies on top of it.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < n; ++i) {
            const Particle& q = ps[i];
            float alpha = ParticleAlpha(q);
            if (alpha <= 0.01f) continue;
            float life = q.lifetime > 0 ? Clamp01(q.age / q.lifetime) : 1;
            Vec2 c = p.toScreen(q.position);
            float r = q.size * ppu * (1.1f + life * 1.3f);
            if (pass == 0) {
                p.glow(c, r * 1.25f, Rgb(0x142806).withAlpha(0.30f * alpha), Blend::Alpha);
                continue;
            }
            bool white = q.color.r > 0.97f && q.color.g > 0.97f && q.color.b > 0.97f;
            // Stable per particle: its birth time.
            uint32_t h = static_cast<uint32_t>(std::lround((time - q.age) * 1000.0f)) * 2654435761u;
            Color base = white ? Rgb(0x8cf03c) : Mix(q.color, Rgb(0x9cff3a), 0.4f);
            // Each puff leans a little towards yellow, deep green or violet so the cloud has
            // depth; all stay far lighter and greener than the rock behind.
            float pick = Hash01(h);
            Color tone = pick < 0.33f   ? Mix(base, Rgb(0xe8ff70), 0.35f)
                         : pick < 0.66f ? Shade(base, 0.8f)
                                        : Mix(base, Rgb(0xa070d0), 0.2f);
            float wob = std::sin(time * 1.7f + Hash01(h + 1) * 6.28f) * r * 0.1f;
            // A shaded underside and a lit top give each puff some volume.
            p.glow(c + Vec2{-wob, r * 0.25f}, r * 0.9f, Shade(tone, 0.55f).withAlpha(0.22f * alpha),
                   Blend::Alpha);
            p.glow(c + Vec2{wob, 0}, r, tone.withAlpha(0.34f * alpha), Blend::Alpha);
            p.glow(c + Vec2{wob - r * 0.2f, -r * 0.25f}, r * 0.45f,
                   Mix(tone, Color::White(), 0.5f).withAlpha(0.22f * alpha), Blend::Alpha);
        }
    }
}

void DrawCave(Painter& p, Renderer& r, float time) {
    const Camera& cam = p.camera();
    // On a screen taller than 9:16 (a phone) the cave fills the bars above and below the play
    // area too; beside it (a wide window) the bars stay plain.
    Rect vp = cam.viewport();
    if (cam.windowHeight() > vp.h) vp = {vp.x, 0, vp.w, static_cast<float>(cam.windowHeight())};
    p.rectGradient(vp, Rgb(0x4a2c1c), Rgb(0x1e120c));
    // Rock texture in world space, so it stays put under the level.
    TextureHandle rock = r.NamedTexture("CaveRock");
    if (rock) {
        p.pushClip(vp);
        const float tile = 4.0f;
        Vec3 lo = cam.ScreenToWorld({vp.x, vp.y + vp.h});
        Vec3 hi = cam.ScreenToWorld({vp.x + vp.w, vp.y});
        float x0 = std::floor(lo.x / tile) * tile, y0 = std::floor(lo.y / tile) * tile;
        for (float y = y0; y < hi.y; y += tile)
            for (float x = x0; x < hi.x; x += tile) {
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

}  // namespace

void LiquidArt::Register() {
    LookKindInfo water{"waterDrop", 17};
    water.drawRun = DrawWater;
    LookKinds::Register(water);
    LookKindInfo lava{"lavaDrop", 18};
    lava.drawRun = DrawLava;
    LookKinds::Register(lava);
    LookKindInfo gas{"gasCloud", kParticleLayer};  // styles the ParticleSystem on its object
    gas.drawParticles = DrawGas;
    LookKinds::Register(gas);
    LookKinds::SetBackdrop(DrawCave);
}
