// Textures made by code, by name, and the tiling noise they are built from.
#include "engine/render/Textures.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/render/LookDraw.h"

namespace eng {

namespace {

// Value noise on a lattice that wraps every `period` cells, so the picture tiles.
float Lattice(int x, int y, int period, uint32_t seed) {
    // The remainder keeps the sign in C++, hence the second step: with period 8, -1 becomes 7 and
    // 8 becomes 0. The period must be above zero.
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    // Unsigned products: they wrap by definition (the int products overflowed).
    return Hash01((static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(y) * 19349663u) ^
                  seed);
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
    // The smoothed fraction has zero slope at both ends, so neighbouring cells meet without a
    // crease.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    // Corners wrap: with period 4, x 3.5 blends columns 3 and 0, which joins the right edge to the
    // left.
    float a = Lattice(xi, yi, period, seed), b = Lattice(xi + 1, yi, period, seed);
    float c = Lattice(xi, yi + 1, period, seed), d = Lattice(xi + 1, yi + 1, period, seed);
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
