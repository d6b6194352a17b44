// The game's textures made by code: the cave rock behind the levels, laser and beam strips, rope
// and chain.
#include "game/art/TextureArt.h"

#include <cmath>
#include <vector>

#include "engine/render/LookDraw.h"
#include "engine/render/Textures.h"

namespace {

using namespace eng;

// The rock repeats without a seam: 256 pixels at 32 per unit span 8 noise units, and the 0.75 and
// 0.5 scales make that 6 and 4, matching the period passed to each TileFbm call. Change a scale or
// the size and its period must follow.
void CaveRock(int& w, int& h, std::vector<uint8_t>& px) {
    w = h = 256;
    px.assign(static_cast<size_t>(w * h * 4), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float u = x / 32.0f, v = y / 32.0f;
            float n = TileFbm(u, v, 8, 7, 4);
            // Cracks where a second noise crosses its middle value.
            float ridge = std::fabs(TileFbm(u * 0.75f, v * 0.75f, 6, 99, 3) - 0.5f);
            // Only a thin band darkens: crack is 1 where the noise is exactly 0.5 and falls to 0
            // once ridge reaches 1/28, about 0.036.
            float crack = Clamp01(1 - ridge * 28);
            // Rounded boulders: cells of a coarse noise.
            float cell = TileFbm(u * 0.5f, v * 0.5f, 4, 31, 2);
            float k = 0.55f + 0.6f * n + 0.25f * (cell - 0.5f);
            Color c = Mix(Rgb(0x3a2418), Rgb(0x7a5238), Clamp01(k - 0.35f));
            c = Mix(c, Rgb(0x1c100a), crack * 0.45f);
            PutPixel(px, w, x, y, c);
        }
}

// Laser and beam strips; `frame` 0..3 moves a beam's wave along (its flicker).
void Strip(bool laser, int frame, int& w, int& h, std::vector<uint8_t>& px) {
    // Only the beam's wave reads the phase, so a laser ignores its frame.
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
            // Whole numbers of cycles across the width (4, or 3 and 7) let the strip's ends join
            // when it is repeated lengthwise.
            float wave = laser ? 0.06f * std::sin(u * 2 * kPi * 4)
                               : 0.18f * std::sin((u + phase) * 2 * kPi * 3) *
                                     std::sin((u - phase) * 2 * kPi * 7);
            // Because v is mirrored about the centre line, a positive wave splits the bright line
            // in two (0.18 lights v = 0.18 on both halves), while a negative one dims the middle.
            float d = std::fabs(v - wave);
            float a = Clamp01(1 - d);
            a = a * a;
            float streak = 0.8f + 0.2f * TileNoise(u * 16, 0.5f, 16, laser ? 5u : 6u);
            Color c = Mix(edge, core, Clamp01(1 - d * 2.2f));
            PutPixel(px, w, x, y, c.withAlpha(a * streak));
        }
}

void Rope(int& w, int& h, std::vector<uint8_t>& px) {
    w = 64;
    h = 32;
    px.assign(static_cast<size_t>(w * h * 4), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float v = (y + 0.5f) / h;
            // Each strand takes 16 pixels, so 4 fit the 64-pixel width and the ends meet; the 0.9
            // per row slants them. The first fifth of a strand is the dark groove.
            float twist = std::fmod((x + y * 0.9f) / 16.0f, 1.0f);
            float shade = 0.7f + 0.3f * std::sin(v * kPi) - 0.25f * (twist < 0.2f ? 1 : 0);
            PutPixel(px, w, x, y, Shade(Rgb(0xb08850), shade));
        }
}

void Chain(int& w, int& h, std::vector<uint8_t>& px) {
    w = 64;
    h = 32;
    px.assign(static_cast<size_t>(w * h * 4), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float fx = (x % 32 + 0.5f) / 32.0f - 0.5f, fy = (y + 0.5f) / h - 0.5f;
            // Links alternate every 32 pixels, one seen face on and the next edge on, so one pair
            // fills the width.
            bool flat = (x / 32) % 2 == 1;
            float rx = 0.45f, ry = flat ? 0.12f : 0.4f;
            float d = std::sqrt(fx * fx / (rx * rx) + fy * fy / (ry * ry));
            // This leaves a ring with a hole: alpha is full while d is within 0.125 of 0.8 and
            // gone at 0.25 from it, so the link's middle (d near 0) stays clear.
            float a = Clamp01((0.25f - std::fabs(d - 0.8f)) * 8);
            PutPixel(px, w, x, y, Shade(Rgb(0x9aa2ac), 0.7f + 0.5f * (0.5f - fy)).withAlpha(a));
        }
}

}  // namespace

void TextureArt::Register() {
    RegisterProceduralTexture("CaveRock", CaveRock);
    RegisterProceduralTexture(
        "Laser", [](int& w, int& h, std::vector<uint8_t>& px) { Strip(true, 0, w, h, px); });
    RegisterProceduralTexture(
        "Beam", [](int& w, int& h, std::vector<uint8_t>& px) { Strip(false, 0, w, h, px); });
    // The frame is captured by value, so each generator keeps its own number after the loop ends.
    for (int frame = 0; frame < 4; ++frame)
        RegisterProceduralTexture(
            "Beam" + std::to_string(frame),
            [frame](int& w, int& h, std::vector<uint8_t>& px) { Strip(false, frame, w, h, px); });
    RegisterProceduralTexture("Rope", Rope);
    RegisterProceduralTexture("Chain", Chain);
}
