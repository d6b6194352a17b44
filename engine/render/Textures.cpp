#include "engine/render/Textures.h"

#include <algorithm>
#include <cmath>

#include "engine/render/LookDraw.h"

namespace eng {

namespace {

// Value noise on a lattice that wraps every `period` cells, so the picture tiles.
float Lattice(int x, int y, int period, uint32_t seed) {
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    // Hashed in unsigned arithmetic: the products wrap by design.
    return Hash01(static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
                  seed);
}

float Noise(float x, float y, int period, uint32_t seed) {
    int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    float fx = x - xi, fy = y - yi;
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    float a = Lattice(xi, yi, period, seed), b = Lattice(xi + 1, yi, period, seed);
    float c = Lattice(xi, yi + 1, period, seed), d = Lattice(xi + 1, yi + 1, period, seed);
    return Lerp(Lerp(a, b, fx), Lerp(c, d, fx), fy);
}

float Fbm(float x, float y, int period, uint32_t seed, int octaves) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * Noise(x, y, period, seed + static_cast<uint32_t>(o) * 101u);
        norm += amp;
        amp *= 0.5f;
        x *= 2;
        y *= 2;
        period *= 2;
    }
    return sum / norm;
}

void Put(std::vector<uint8_t>& px, int w, int x, int y, Color c) {
    uint8_t* p = &px[static_cast<size_t>((y * w + x) * 4)];
    p[0] = static_cast<uint8_t>(Clamp01(c.r) * 255);
    p[1] = static_cast<uint8_t>(Clamp01(c.g) * 255);
    p[2] = static_cast<uint8_t>(Clamp01(c.b) * 255);
    p[3] = static_cast<uint8_t>(Clamp01(c.a) * 255);
}

}  // namespace

bool MakeProceduralTexture(const std::string& name, int& w, int& h, std::vector<uint8_t>& px) {
    if (name == "CaveRock") {
        w = h = 256;
        px.assign(static_cast<size_t>(w * h * 4), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float u = x / 32.0f, v = y / 32.0f;
                float n = Fbm(u, v, 8, 7, 4);
                // Cracks where a second noise crosses its middle value.
                float ridge = std::fabs(Fbm(u * 0.75f, v * 0.75f, 6, 99, 3) - 0.5f);
                float crack = Clamp01(1 - ridge * 28);
                // Rounded boulders: cells of a coarse noise.
                float cell = Fbm(u * 0.5f, v * 0.5f, 4, 31, 2);
                float k = 0.55f + 0.6f * n + 0.25f * (cell - 0.5f);
                Color c = Mix(Rgb(0x3a2418), Rgb(0x7a5238), Clamp01(k - 0.35f));
                c = Mix(c, Rgb(0x1c100a), crack * 0.45f);
                Put(px, w, x, y, c);
            }
        return true;
    }
    // "Beam0".."Beam3": frames of the beam's flicker (the wave moves along).
    int frame = 0;
    if (name.size() == 5 && name.compare(0, 4, "Beam") == 0 && name[4] >= '0' && name[4] <= '3')
        frame = name[4] - '0';
    if (name == "Laser" || name == "Beam" || frame > 0 || name == "Beam0") {
        bool laser = name == "Laser";
        float phase = frame * 0.25f;
        w = 128;
        h = 32;
        px.assign(static_cast<size_t>(w * h * 4), 0);
        Color core = laser ? Rgb(0xfff0f0) : Rgb(0xeaffff);
        Color edge = laser ? Rgb(0xff2020) : Rgb(0x30d8ff);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float v = std::fabs((y + 0.5f) / h - 0.5f) * 2;  // 0 centre .. 1 edge
                float u = x / static_cast<float>(w);
                float wave = laser ? 0.06f * std::sin(u * 2 * kPi * 4)
                                   : 0.18f * std::sin((u + phase) * 2 * kPi * 3) *
                                         std::sin((u - phase) * 2 * kPi * 7);
                float d = std::fabs(v - wave);
                float a = Clamp01(1 - d);
                a = a * a;
                float streak = 0.8f + 0.2f * Noise(u * 16, 0.5f, 16, laser ? 5u : 6u);
                Color c = Mix(edge, core, Clamp01(1 - d * 2.2f));
                Put(px, w, x, y, c.withAlpha(a * streak));
            }
        return true;
    }
    if (name == "Rope") {
        w = 64;
        h = 32;
        px.assign(static_cast<size_t>(w * h * 4), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float v = (y + 0.5f) / h;
                float twist = std::fmod((x + y * 0.9f) / 16.0f, 1.0f);
                float shade = 0.7f + 0.3f * std::sin(v * kPi) - 0.25f * (twist < 0.2f ? 1 : 0);
                Put(px, w, x, y, Shade(Rgb(0xb08850), shade));
            }
        return true;
    }
    if (name == "Chain") {
        w = 64;
        h = 32;
        px.assign(static_cast<size_t>(w * h * 4), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float fx = (x % 32 + 0.5f) / 32.0f - 0.5f, fy = (y + 0.5f) / h - 0.5f;
                bool flat = (x / 32) % 2 == 1;
                float rx = 0.45f, ry = flat ? 0.12f : 0.4f;
                float d = std::sqrt(fx * fx / (rx * rx) + fy * fy / (ry * ry));
                float a = Clamp01((0.25f - std::fabs(d - 0.8f)) * 8);
                Put(px, w, x, y, Shade(Rgb(0x9aa2ac), 0.7f + 0.5f * (0.5f - fy)).withAlpha(a));
            }
        return true;
    }
    return false;
}

}  // namespace eng
