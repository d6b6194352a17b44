#pragma once
// Textures made by code, by name (the game registers its own; the renderer makes one the first
// time NamedTexture asks for it), and the tiling noise they are built from.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

// Fills width, height and the RGBA bytes (rows top to bottom).
using TextureMaker = std::function<void(int& width, int& height, std::vector<uint8_t>& rgba)>;

// Adds or replaces the texture `name`.
void RegisterProceduralTexture(const std::string& name, TextureMaker make);
// False for a name nobody registered.
bool MakeProceduralTexture(const std::string& name, int& width, int& height,
                           std::vector<uint8_t>& rgba);

// Value noise in 0..1 on a lattice that wraps every `period` cells, so pictures tile.
float TileNoise(float x, float y, int period, uint32_t seed);
// Octaves of TileNoise, each at twice the frequency and half the weight.
float TileFbm(float x, float y, int period, uint32_t seed, int octaves);
void PutPixel(std::vector<uint8_t>& rgba, int width, int x, int y, Color c);

}  // namespace eng
