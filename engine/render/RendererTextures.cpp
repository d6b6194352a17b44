// The renderer's textures: made from pixels or files, named, kept across a reopened output.
#include "engine/render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <unordered_map>

#include "engine/core/ContentData.h"
#include "engine/core/Log.h"
#include "engine/core/SdlLibrary.h"
#include "engine/render/Backend.h"
#include "engine/render/ImageLibrary.h"
#include "engine/render/SceneDraw.h"
#include "engine/render/Textures.h"

#include "engine/render/RendererImpl.h"

namespace eng {

// Frees the device textures and the kept pixels, and marks the slot free by resetting it. The name
// in byKey is the caller's to remove.
void Renderer::Impl::releaseTexture(TextureEntry& t) {
    if (t.alpha) Sdl().SDL_DestroyTexture(t.alpha);
    if (t.add) Sdl().SDL_DestroyTexture(t.add);
    if (t.pixels) Sdl().SDL_FreeSurface(t.pixels);
    t = {};
}

// Rebuilds the device textures in place, so the slots and the handles made from them stay the
// same. The old device textures must be gone already, since the pointers are overwritten. Additive
// copies are left to sdlTexture.
void Renderer::Impl::restoreTextures() {
    for (auto& t : textures)
        if (t.live && t.pixels) {
            t.alpha = Sdl().SDL_CreateTextureFromSurface(sdl, t.pixels);
            if (t.alpha) Sdl().SDL_SetTextureBlendMode(t.alpha, SDL_BLENDMODE_BLEND);
        }
}

// Takes ownership of the surface in every case: it is kept in the entry on success and freed on
// failure, so callers must not free it.
TextureHandle Renderer::Impl::addSurface(SDL_Surface* surf, const std::string& key) {
    if (!surf || !sdl) {
        if (surf) Sdl().SDL_FreeSurface(surf);
        return {};
    }
    TextureEntry e;
    e.pixels = surf;
    e.alpha = Sdl().SDL_CreateTextureFromSurface(sdl, surf);
    if (!e.alpha) {
        Log::Error(std::string("Renderer: texture failed: ") + Sdl().SDL_GetError());
        Sdl().SDL_FreeSurface(surf);
        return {};
    }
    Sdl().SDL_SetTextureBlendMode(e.alpha, SDL_BLENDMODE_BLEND);
    e.key = key;
    e.live = true;
    // Reuse a free slot.
    for (size_t i = 0; i < textures.size(); ++i)
        if (!textures[i].live) {
            textures[i] = e;
            // byKey holds the handle number, not the index. Textures without a key cannot be found
            // by name.
            if (!key.empty()) byKey[key] = static_cast<int>(i) + 1;
            return {static_cast<int>(i) + 1};
        }
    textures.push_back(e);
    int id = static_cast<int>(textures.size());
    if (!key.empty()) byKey[key] = id;
    return {id};
}

// Copies the caller's pixels, which may be freed afterwards.
TextureHandle Renderer::Impl::fromRgba(int w, int h, const uint8_t* rgba, const std::string& key) {
    if (w <= 0 || h <= 0 || !rgba) return {};
    SDL_Surface* s = Sdl().SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return {};
    // Row by row, because the surface's pitch may be wider than the w * 4 bytes of a source row.
    for (int y = 0; y < h; ++y)
        std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, rgba + y * w * 4,
                    static_cast<size_t>(w) * 4);
    return addSurface(s, key);
}

// Turns a handle into its slot, or null for an empty, out of range or freed one. The pointer goes
// stale when textures grows, so it should not be held across the making of a texture.
TextureEntry* Renderer::Impl::entry(TextureHandle t) {
    if (t.id <= 0 || t.id > static_cast<int>(textures.size())) return nullptr;
    TextureEntry& e = textures[static_cast<size_t>(t.id - 1)];
    return e.live ? &e : nullptr;
}

SDL_Texture* Renderer::Impl::sdlTexture(TextureHandle t, Blend blend) {
    TextureEntry* e = entry(t);
    if (!e) return nullptr;
    if (blend == Blend::Alpha) return e->alpha;
    // Blending is a property of the SDL texture, so additive drawing has a second one, made from
    // the kept pixels when first asked for.
    if (!e->add && e->pixels) {
        e->add = Sdl().SDL_CreateTextureFromSurface(sdl, e->pixels);
        if (e->add) Sdl().SDL_SetTextureBlendMode(e->add, SDL_BLENDMODE_ADD);
    }
    return e->add;
}

void Renderer::Impl::makeShapeAtlas() {
    // 128 x 64: a soft round dot on the left half, a solid white block on the right.
    const int w = 128, h = 64;
    std::vector<uint8_t> px(static_cast<size_t>(w * h * 4), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[static_cast<size_t>((y * w + x) * 4)];
            // White even where alpha is 0, so vertex colours tint it exactly and filtering at the
            // rim brings in no dark fringe.
            p[0] = p[1] = p[2] = 255;
            if (x < 64) {
                float dx = (static_cast<float>(x) + 0.5f - 32) / 32,
                      dy = (static_cast<float>(y) + 0.5f - 32) / 32;
                float d = std::sqrt(dx * dx + dy * dy);
                // Opacity runs from 1 at the centre to 0 at a radius of 32 pixels, with the
                // corners clamped to 0. At d = 0.25, a is 0.75 and the smoothing below makes it
                // 0.84, stored as 215.
                float a = Clamp01(1 - d);
                a = a * a * (3 - 2 * a);  // smooth falloff
                p[3] = ToByte(a);
            } else {
                p[3] = 255;
            }
        }
    atlas = fromRgba(w, h, px.data(), "#shapes");
    // The middle of the white block, (0.75, 0.5), far enough from its edges that filtering reads
    // nothing but white.
    solid = {96.0f / w, 32.0f / h};
    // Inset by half a pixel on each side: it spans 0.5 to 63.5, so filtering does not reach the
    // white block that begins at 64.
    dot = {0.5f / w, 0.5f / h, 63.0f / w, 63.0f / h};
}

TextureHandle Renderer::CreateTexture(int w, int h, const uint8_t* rgba) {
    if (!impl_->open && !impl_->openOutput(impl_->settings)) return {};
    // The empty key keeps it out of the name table, so equal pixels sent twice make two textures.
    return impl_->fromRgba(w, h, rgba, "");
}

TextureHandle Renderer::LoadTexture(const std::string& path) {
    if (!impl_->open && !impl_->openOutput(impl_->settings)) return {};
    auto it = impl_->byKey.find(path);
    // The entry is checked as well as the name, so a number whose slot has been freed is not
    // handed out.
    if (it != impl_->byKey.end() && impl_->entry({it->second})) return {it->second};
    std::filesystem::path p(path);
    if (p.is_relative()) p = std::filesystem::path(app_.contentRoot()) / p;
    // Read with the size cap and only from a regular file (a pipe would hang the load).
    std::string bytes, error;
    if (!ReadContentFile(p.string(), bytes, error)) {
        Log::Warning("Renderer: cannot read picture " + Excerpt(p.string(), 200) + ": " + error);
        return {};
    }
    const ImageLibrary* image = ImageLibrary::Load();
    if (!image) return {};  // its warning says that pictures are off
    // The stream reads straight from bytes, which must stay alive until decoding is done; the 1
    // lets SDL_image close the stream.
    SDL_Surface* raw = image->IMG_Load_RW(
        Sdl().SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    if (!raw) {
        Log::Warning("Renderer: cannot read picture " + Excerpt(p.string(), 200) + ": " +
                     Sdl().SDL_GetError());
        return {};
    }
    // One pixel format for all kept pictures. If the conversion fails, addSurface takes the null
    // and returns an empty handle.
    SDL_Surface* s = Sdl().SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    Sdl().SDL_FreeSurface(raw);
    // Cached under the path as it was given, so the relative and absolute spellings of one file
    // load separately.
    return impl_->addSurface(s, path);
}

// Tries the table first, then the procedural textures, then a picture file, and remembers names
// that led nowhere.
TextureHandle Renderer::NamedTexture(const std::string& name) {
    if (name.empty()) return {};
    if (!impl_->open && !impl_->openOutput(impl_->settings)) return {};
    auto it = impl_->byKey.find(name);
    if (it != impl_->byKey.end() && impl_->entry({it->second})) return {it->second};
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    if (MakeProceduralTexture(name, w, h, px)) return impl_->fromRgba(w, h, px.data(), name);
    // A name that failed before skips the file, so a look asking for it on every frame costs no
    // disk access and no further log lines.
    bool known = impl_->unknownNames.count(name) > 0;
    if (!known && name.size() > 4 && name.substr(name.size() - 4) == ".png") {
        // A picture named by content stays inside the content folder.
        std::string problem;
        if (!ContentPath(app_.contentRoot(), name, problem).empty()) {
            TextureHandle t = LoadTexture(name);
            if (t) return t;
        } else {
            Log::Warning("Renderer: picture " + Excerpt(name) + " is " + problem + "; drawn plain");
        }
        impl_->unknownNames.insert(name);
        return {};
    }
    // The insert succeeds the first time a name is seen, which limits the warning to one per name.
    if (impl_->unknownNames.insert(name).second)
        Log::Warning("Renderer: no texture named " + Excerpt(name) + "; drawn plain");
    return {};
}

void Renderer::DestroyTexture(TextureHandle t) {
    TextureEntry* e = impl_->entry(t);
    // The shape and glyph atlases are refused, because the painter's own shapes and text draw from
    // them.
    if (!e || t == impl_->atlas || t == impl_->glyphAtlas) return;
    // Must come before the release, which clears the key. The slot may then be given to another
    // texture, so old copies of the handle must be dropped.
    if (!e->key.empty()) impl_->byKey.erase(e->key);
    Impl::releaseTexture(*e);
}

Vec2 Renderer::textureSize(TextureHandle t) const {
    TextureEntry* e = impl_->entry(t);
    if (!e || !e->alpha) return {};
    int w = 0, h = 0;
    Sdl().SDL_QueryTexture(e->alpha, nullptr, nullptr, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

}  // namespace eng
