#pragma once
// Screenshots as PNG files: 8-bit RGB, rows filtered by their left neighbour, deflated at the
// fastest level in eight bands packed side by side on threads (a 540 x 960 level picture takes
// a few milliseconds).
#include <cstdint>
#include <string>

namespace eng {

// Writes the opaque picture `rgba` (4 bytes a pixel, `pitch` bytes a row; alpha ignored) to
// `path` through a temporary file renamed into place, so a failed write (full disk, no
// permission) leaves no truncated picture and returns false with the reason in `error`.
bool WritePng(const std::string& path, const uint8_t* rgba, int width, int height, int pitch,
              std::string* error);

}  // namespace eng
