#pragma once
// Decoding downloaded pictures: PNG only, checked before any pixel is decoded.
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // rows top to bottom, width * 4 bytes each
};

// Decodes PNG bytes into 8-bit RGBA. False, with a short printable reason, for anything that is
// not a PNG, that declares a side longer than `maxSide` pixels (refused from its header, before
// decoding), or that does not decode.
bool DecodePng(const std::string& bytes, int maxSide, DecodedImage& out, std::string& error);

}  // namespace eng
