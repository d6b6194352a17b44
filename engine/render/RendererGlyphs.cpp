// Text for the painter: the font file found once, glyphs rendered per size bucket into one atlas.
#include "engine/render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <unordered_map>

#include "engine/core/ContentFile.h"
#include "engine/core/Log.h"
#include "engine/core/SdlLibrary.h"
#include "engine/render/Backend.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/SceneDraw.h"
#include "engine/render/Textures.h"

#include "engine/render/RendererImpl.h"

namespace eng {

std::string FindFontFile(const std::string& configured) {
    std::vector<std::string> candidates;
    if (!configured.empty()) candidates.push_back(configured);
    if (const char* env = std::getenv("LATCHWORKS_FONT"); env && *env) candidates.push_back(env);
    // The copy bundled with the content (installed, Android), then the build's copy beside the
    // program, then the system's.
    if (App::exists()) candidates.push_back(App::current().contentRoot() + "/fonts/DejaVuSans.ttf");
    if (!ProgramFolder().empty()) candidates.push_back(ProgramFolder() + "fonts/DejaVuSans.ttf");
    candidates.push_back("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    candidates.push_back("/usr/share/fonts/dejavu/DejaVuSans.ttf");
    candidates.push_back("/usr/share/fonts/TTF/DejaVuSans.ttf");
    // The list is in order of preference and the first file that exists wins, so a configured path
    // that names nothing falls through silently to the next candidate.
    for (auto& c : candidates)
        if (ContentFileExists(c)) return c;
    return {};
}

// Searches for the font and starts the font library at most once while the flags stand,
// remembering failure as well as success. Text code can therefore call this for every glyph
// without touching the disk again.
bool Renderer::Impl::ensureFontPath() {
    if (!fontSearched) {
        fontSearched = true;
        fontPath = FindFontFile(settings.fontPath);
        if (fontPath.empty() && !fontMissingLogged) {
            Log::Warning("Renderer: no font found (set LATCHWORKS_FONT); text is not drawn");
            fontMissingLogged = true;
        }
    }
    if (!ttfInit && !ttfTried && !fontPath.empty()) {
        // The font library loads with the first text drawn, not with the output.
        ttfTried = true;
        const FontLibrary* ttf = FontLibrary::Load();
        ttfInit = ttf && ttf->TTF_Init() == 0;
        if (ttf && !ttfInit)
            Log::Warning(std::string("Renderer: no text: ") + Sdl().SDL_GetError());
    }
    // The path is tested again because font() clears it when the file cannot be opened, which
    // turns text off even though the library runs.
    return ttfInit && !fontPath.empty();
}

// Picks the smallest bucket that reaches 95% of the wanted size. For 31 px the limit is 29.45, so
// 30 serves; for 32 px it is 30.4, so 40 is taken. Sizes beyond the table get the largest, 96.
int Renderer::Impl::fontBucket(float px) const {
    for (int b : kFontBuckets)
        if (static_cast<float>(b) >= px * 0.95f) return b;
    return kFontBuckets[kBucketCount - 1];
}

// Opens the font of a bucket on first use and keeps it. A size that is not in kFontBuckets gives
// null.
TTF_Font* Renderer::Impl::font(int bucket) {
    if (!ensureFontPath()) return nullptr;
    for (int i = 0; i < kBucketCount; ++i)
        if (kFontBuckets[i] == bucket) {
            if (!fonts[i]) {
                // The 1 hands the stream to SDL_ttf, which closes it, so it must not be closed
                // here.
                fonts[i] = Ttf().TTF_OpenFontRW(OpenContentStream(fontPath), 1, bucket);
                if (!fonts[i]) {
                    Log::Warning("Renderer: cannot open font " + fontPath);
                    // With the path empty and fontSearched still set, later calls for any bucket
                    // stop at ensureFontPath, so the failed open is not repeated.
                    fontPath.clear();
                    return nullptr;
                }
            }
            return fonts[i];
        }
    return nullptr;
}

// Measuring may open the font, hence the cast. Without a font the bucket size itself stands in as
// the line height.
float Renderer::Impl::lineHeight(int bucket) const {
    TTF_Font* f = const_cast<Impl*>(this)->font(bucket);
    return f ? static_cast<float>(Ttf().TTF_FontLineSkip(f)) : static_cast<float>(bucket);
}

const Glyph& Renderer::Impl::glyph(uint32_t cp, int bucket) {
    // The bucket fills the high 32 bits and the code point the low ones, so the same letter at
    // sizes 16 and 22 has two entries. The key is fixed before cp may become '?', so a substitute
    // is stored under the character asked for.
    uint64_t key = (static_cast<uint64_t>(bucket) << 32) | cp;
    auto it = glyphs.find(key);
    if (it != glyphs.end()) return it->second;
    Glyph g;
    TTF_Font* f = font(bucket);
    if (f && sdl) {
        if (!glyphSurface) {
            glyphSurface = Sdl().SDL_CreateRGBSurfaceWithFormat(0, kGlyphAtlasSize, kGlyphAtlasSize,
                                                                32, SDL_PIXELFORMAT_RGBA32);
            if (glyphSurface) {
                Sdl().SDL_FillRect(glyphSurface, nullptr, 0);
                SDL_Texture* t =
                    Sdl().SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                            kGlyphAtlasSize, kGlyphAtlasSize);
                if (t) {
                    Sdl().SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
                    TextureEntry e;
                    e.alpha = t;
                    e.live = true;
                    e.key = "#glyphs";
                    textures.push_back(e);
                    glyphAtlas = {static_cast<int>(textures.size())};
                }
            }
        }
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        if (Ttf().TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &advance) != 0) {
            // The font lacks this character; a question mark is measured and drawn in its place.
            cp = '?';
            Ttf().TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &advance);
        }
        g.advance = static_cast<float>(advance);
        SDL_Surface* gs = nullptr;
        // Blanks carry just an advance and take no room in the atlas.
        if (cp != ' ' && cp != '\t')
            gs = Ttf().TTF_RenderGlyph32_Blended(f, cp, SDL_Color{255, 255, 255, 255});
        if (gs && glyphSurface && glyphAtlas) {
            // Glyphs are packed in shelves, left to right. At shelfX 1010 a glyph 20 wide would
            // need 1031 of 1024 pixels, so a new shelf starts one pixel below the tallest glyph of
            // the current one.
            if (shelfX + gs->w + 1 > kGlyphAtlasSize) {
                shelfX = 0;
                shelfY += shelfH + 1;
                shelfH = 0;
            }
            // Once the atlas is full, a new glyph keeps its advance but stays not valid; nothing
            // is evicted.
            if (shelfY + gs->h <= kGlyphAtlasSize) {
                SDL_Rect dst{shelfX, shelfY, gs->w, gs->h};
                // Copy colour and alpha as they are; blending onto the clear atlas would darken
                // the soft edges.
                Sdl().SDL_SetSurfaceBlendMode(gs, SDL_BLENDMODE_NONE);
                Sdl().SDL_BlitSurface(gs, nullptr, glyphSurface, &dst);
                const float k = 1.0f / kGlyphAtlasSize;
                g.texture = glyphAtlas;
                g.uv = {shelfX * k, shelfY * k, gs->w * k, gs->h * k};
                g.width = static_cast<float>(gs->w);
                g.height = static_cast<float>(gs->h);
                g.valid = true;
                // The spare pixel keeps texture filtering from picking up the neighbouring glyph.
                shelfX += gs->w + 1;
                shelfH = std::max(shelfH, gs->h);
                // The upload waits until submit next draws from the atlas, so many new glyphs
                // share one.
                glyphDirty = true;
            }
        }
        if (gs) Sdl().SDL_FreeSurface(gs);
    }
    // Failures are stored too. The reference survives later insertions, since an unordered_map
    // does not move its elements.
    return glyphs.emplace(key, g).first->second;
}

void Renderer::Impl::uploadGlyphs() {
    TextureEntry* e = entry(glyphAtlas);
    if (e && glyphSurface)
        Sdl().SDL_UpdateTexture(e->alpha, nullptr, glyphSurface->pixels, glyphSurface->pitch);
    glyphDirty = false;
}

}  // namespace eng
