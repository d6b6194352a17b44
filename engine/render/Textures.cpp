// Textures made by code, by name, and the tiling noise they are built from.
#include "engine/render/Textures.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/render/LookDraw.h"

namespace eng {

namespace {

// The value noise's lattice wraps every `period` cells, so the picture tiles. The value at a
// corner whose coordinates are already wrapped into [0, period):
float Lattice(uint32_t x, uint32_t y, uint32_t seed) {
    // Unsigned products: they wrap by definition (the int products overflowed).
    return Hash01((x * 73856093u) ^ (y * 19349663u) ^ seed);
}

// n wrapped into [0, period), for any sign of n.
uint32_t Wrap(int n, int period) {
    return static_cast<uint32_t>(((n % period) + period) % period);
}

// The list is built on first use, so makers can register during static initialisation in any
// order.
std::vector<std::pair<std::string, TextureMaker>>& Makers() {
    static std::vector<std::pair<std::string, TextureMaker>> makers;
    return makers;
}

}  // namespace

float TileNoise(float x, float y, int period, uint32_t seed) {
    int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    float fx = x - xi, fy = y - yi;
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    // Wrapped once a corner pair: integer division is most of a lattice lookup's cost.
    const uint32_t x0 = Wrap(xi, period), y0 = Wrap(yi, period);
    const uint32_t x1 = x0 + 1 == static_cast<uint32_t>(period) ? 0 : x0 + 1;
    const uint32_t y1 = y0 + 1 == static_cast<uint32_t>(period) ? 0 : y0 + 1;
    float a = Lattice(x0, y0, seed), b = Lattice(x1, y0, seed);
    float c = Lattice(x0, y1, seed), d = Lattice(x1, y1, seed);
    return Lerp(Lerp(a, b, fx), Lerp(c, d, fx), fy);
}

float TileFbm(float x, float y, int period, uint32_t seed, int octaves) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * TileNoise(x, y, period, seed + static_cast<uint32_t>(o) * 101u);
        norm += amp;
        amp *= 0.5f;
        // The period doubles along with the coordinates, so each finer octave still tiles over the
        // same area.
        x *= 2;
        y *= 2;
        period *= 2;
    }
    // Three octaves weigh 0.5, 0.25 and 0.125; dividing by their sum, 0.875, restores the range of
    // a single octave. At least one octave is needed, or the sum is zero.
    return sum / norm;
}

// The buffer must already hold the pixel. Values are cut off rather than rounded, so 0.5 gives
// 127.
void PutPixel(std::vector<uint8_t>& px, int w, int x, int y, Color c) {
    uint8_t* p = &px[static_cast<size_t>((y * w + x) * 4)];
    p[0] = static_cast<uint8_t>(Clamp01(c.r) * 255);
    p[1] = static_cast<uint8_t>(Clamp01(c.g) * 255);
    p[2] = static_cast<uint8_t>(Clamp01(c.b) * 255);
    p[3] = static_cast<uint8_t>(Clamp01(c.a) * 255);
}

void RegisterProceduralTexture(const std::string& name, TextureMaker make) {
    for (auto& [n, m] : Makers())
        if (n == name) {
            // A new maker replaces the old one, but a texture already made under this name stays
            // in use until it is destroyed.
            m = std::move(make);
            return;
        }
    Makers().emplace_back(name, std::move(make));
}

bool MakeProceduralTexture(const std::string& name, int& w, int& h, std::vector<uint8_t>& px) {
    for (auto& [n, make] : Makers())
        if (n == name) {
            make(w, h, px);
            return true;
        }
    // The outputs are untouched for an unknown name, and NamedTexture goes on to try a file.
    return false;
}

}  // namespace eng
