#pragma once
// SDL_ttf (with FreeType and HarfBuzz beneath it), loaded when the first text is drawn.
#include <SDL_ttf.h>

#include "engine/core/OptionalLibrary.h"

namespace eng {

#define LATCHWORKS_FONT_FUNCTIONS(X)                                             \
    X(TTF_Init)                                                                  \
    X(TTF_Quit)                                                                  \
    X(TTF_OpenFontRW) X(TTF_CloseFont) X(TTF_FontLineSkip) X(TTF_GlyphMetrics32) \
        X(TTF_RenderGlyph32_Blended) X(TTF_SetFontStyle) X(TTF_SetFontOutline)   \
            X(TTF_SetFontHinting) X(TTF_SizeUTF8) X(TTF_SetFontWrappedAlign)     \
                X(TTF_RenderUTF8_Blended_Wrapped)
LATCHWORKS_LIBRARY_FUNCTIONS(FontLibrary, LATCHWORKS_FONT_FUNCTIONS, "text", "libSDL2_ttf-2.0.so.0",
                             "libSDL2_ttf.so");

// The loaded functions; only once FontLibrary::Load() has answered.
inline const FontLibrary& Ttf() {
    return *FontLibrary::Load();
}

}  // namespace eng
