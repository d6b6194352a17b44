#pragma once
// Engine-internal: text lines rasterized with SDL_ttf into RGBA pixels (white glyphs, tinted
// when drawn). Fonts are found once per process.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

class TextRasterizer {
public:
    static TextRasterizer& Shared();
    ~TextRasterizer();

    bool available();
    // Size of `text` at a line height of `pixelSize`, in pixels (lines split at '\n').
    Vec2 Measure(const std::string& text, float pixelSize, bool bold);

    struct Bitmap {
        int width = 0, height = 0;
        std::vector<uint8_t> rgba;
    };
    // Renders white text (with `outline` pixels of outline around every glyph when > 0); lines
    // are aligned left (0), centred (1) or right (2), and broken at `wrapWidth` pixels when it is
    // above 0 (else only at newlines). False when nothing could be drawn.
    bool Render(const std::string& text, int pixelSize, bool bold, int outline, int align,
                int wrapWidth, Bitmap& out);

    struct Impl;

private:
    TextRasterizer();
    Impl* impl_;
};

}  // namespace eng
