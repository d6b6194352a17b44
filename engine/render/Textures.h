#pragma once
// Engine-internal: textures made by code, by name.
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// "CaveRock", "Laser", "Beam" (and its frames "Beam0".."Beam3"), "Rope", "Chain". False for
// other names.
bool MakeProceduralTexture(const std::string& name, int& width, int& height,
                           std::vector<uint8_t>& rgba);

}  // namespace eng
