// The painter's backend on SDL: triangles submitted per texture and blend, clips, layers.
#include "engine/render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/SdlLibrary.h"
#include "engine/render/Backend.h"
#include "engine/render/SceneDraw.h"
#include "engine/render/Textures.h"

#include "engine/render/RendererImpl.h"

namespace eng {

// Converts the painter's vertices into a reused buffer and draws them in one call. A handle
// without a device texture leaves tex null, and the triangles are filled with their vertex colours
// alone.
void Renderer::Impl::submit(TextureHandle texture, Blend blend, const Vertex* v, int nv,
                            const int* idx, int ni) {
    if (!sdl) return;
    // Glyphs added since the last upload exist only in the surface, so they must reach the device
    // before the atlas is drawn from.
    if (texture == glyphAtlas && glyphDirty) uploadGlyphs();
    SDL_Texture* tex = sdlTexture(texture, blend);
    // Plain shapes take the renderer's own blend mode.
    if (!tex)
        Sdl().SDL_SetRenderDrawBlendMode(
            sdl, blend == Blend::Add ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    sdlVerts.resize(static_cast<size_t>(nv));
    for (int i = 0; i < nv; ++i) {
        SDL_Vertex& o = sdlVerts[static_cast<size_t>(i)];
        o.position = {v[i].position.x, v[i].position.y};
        o.color = {ToByte(v[i].color.r), ToByte(v[i].color.g), ToByte(v[i].color.b),
                   ToByte(v[i].color.a)};
        o.tex_coord = {v[i].uv.x, v[i].uv.y};
    }
    if (Sdl().SDL_RenderGeometry(sdl, tex, sdlVerts.data(), nv, idx, ni) != 0) {
        // One message for the whole run of the program; a failing draw would otherwise log on
        // every submit.
        static bool logged = false;
        if (!logged)
            Log::Warning(std::string("Renderer: geometry failed: ") + Sdl().SDL_GetError());
        logged = true;
    }
}

void Renderer::Impl::setClip(const Rect* r) {
    if (!sdl) return;
    if (!r) {
        Sdl().SDL_RenderSetClipRect(sdl, nullptr);
        return;
    }
    SDL_Rect c{static_cast<int>(std::floor(r->x)), static_cast<int>(std::floor(r->y)),
               static_cast<int>(std::ceil(r->w)), static_cast<int>(std::ceil(r->h))};
    Sdl().SDL_RenderSetClipRect(sdl, &c);
}

// Redirects drawing into a texture as large as the output. There is a single layer texture, so
// layers do not nest: a second begin before the end would wipe the first.
bool Renderer::Impl::beginLayer() {
    if (!sdl) return false;
    int w = 0, h = 0;
    Sdl().SDL_GetRendererOutputSize(sdl, &w, &h);
    // The texture is kept between layers and made anew when the output size changes.
    if (!layer || layerW != w || layerH != h) {
        if (layer) Sdl().SDL_DestroyTexture(layer);
        layer =
            Sdl().SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
        layerW = w;
        layerH = h;
        if (!layer) return false;
        Sdl().SDL_SetTextureBlendMode(layer, SDL_BLENDMODE_BLEND);
    }
    SDL_Rect clip;
    // SDL keeps a separate clip for a render target, so the current one is read before the switch
    // and set again after it.
    bool clipped = Sdl().SDL_RenderIsClipEnabled(sdl);
    if (clipped) Sdl().SDL_RenderGetClipRect(sdl, &clip);
    if (Sdl().SDL_SetRenderTarget(sdl, layer) != 0) return false;
    // Start fully transparent, so that places the layer leaves empty let the picture below show
    // through.
    Sdl().SDL_SetRenderDrawColor(sdl, 0, 0, 0, 0);
    Sdl().SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
    Sdl().SDL_RenderClear(sdl);
    Sdl().SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    if (clipped) Sdl().SDL_RenderSetClipRect(sdl, &clip);
    return true;
}

// Returns to the output and copies the whole layer over it. The clip in force carries over and
// limits that copy. An opacity of 0.5 becomes an alpha of 128.
void Renderer::Impl::endLayer(float opacity) {
    if (!sdl || !layer) return;
    SDL_Rect clip;
    bool clipped = Sdl().SDL_RenderIsClipEnabled(sdl);
    if (clipped) Sdl().SDL_RenderGetClipRect(sdl, &clip);
    Sdl().SDL_SetRenderTarget(sdl, nullptr);
    if (clipped) Sdl().SDL_RenderSetClipRect(sdl, &clip);
    Sdl().SDL_SetTextureAlphaMod(layer, ToByte(opacity));
    Sdl().SDL_RenderCopy(sdl, layer, nullptr, nullptr);
}

// Gives the layer to the texture table instead of drawing it. The entry has no pixels, so
// restoreTextures cannot bring it back after a reopen, and whoever holds the handle has to destroy
// it.
TextureHandle Renderer::Impl::endLayerAsTexture() {
    if (!sdl || !layer) return {};
    SDL_Rect clip;
    bool clipped = Sdl().SDL_RenderIsClipEnabled(sdl);
    if (clipped) Sdl().SDL_RenderGetClipRect(sdl, &clip);
    Sdl().SDL_SetRenderTarget(sdl, nullptr);
    if (clipped) Sdl().SDL_RenderSetClipRect(sdl, &clip);
    TextureEntry e;
    e.alpha = layer;
    e.live = true;
    // The table entry owns the texture from here; keeping the pointer would let the next
    // beginLayer clear or destroy it.
    layer = nullptr;  // the next layer makes a new one
    // Freed slots are filled first. A handle is the slot index plus one, which leaves 0 for none.
    for (size_t i = 0; i < textures.size(); ++i)
        if (!textures[i].live) {
            textures[i] = e;
            return {static_cast<int>(i) + 1};
        }
    textures.push_back(e);
    return {static_cast<int>(textures.size())};
}

}  // namespace eng
