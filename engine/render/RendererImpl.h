// Inside the renderer: the SDL window or headless picture, the texture table, the glyph
// cache and the painter's drawing backend, shared by the Renderer*.cpp files.
#pragma once

#include "engine/render/Renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/render/Backend.h"
#include "engine/render/SceneDraw.h"
#include "engine/render/Textures.h"

namespace eng {

constexpr int kFontBuckets[] = {12, 16, 22, 30, 40, 54, 72, 96};
constexpr int kBucketCount = static_cast<int>(sizeof(kFontBuckets) / sizeof(kFontBuckets[0]));
constexpr int kGlyphAtlasSize = 1024;

inline Uint8 ToByte(float v) {
    return static_cast<Uint8>(std::lround(Clamp01(v) * 255.0f));
}

struct TextureEntry {
    SDL_Texture* alpha = nullptr;
    SDL_Texture* add = nullptr;
    SDL_Surface* pixels = nullptr;  // kept to make the additive copy and to reopen
    std::string key;
    bool live = false;
};

struct Renderer::Impl : Painter::Backend {
    App& app;
    Renderer* owner = nullptr;
    RenderSettings settings;
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;
    SDL_Surface* target = nullptr;  // headless picture
    bool open = false;
    bool headless = true;
    bool vsyncActive = false;
    bool quit = false;
    bool videoInit = false;
    bool ttfInit = false;
    bool ttfTried = false;  // TTF_Init is tried once per renderer run
    std::string backend;

    std::vector<TextureEntry> textures;
    std::unordered_map<std::string, int> byKey;
    TextureHandle atlas;
    Vec2 solid;
    Rect dot;

    // text
    std::string fontPath;
    bool fontSearched = false;
    bool fontMissingLogged = false;
    TTF_Font* fonts[kBucketCount] = {};
    SDL_Surface* glyphSurface = nullptr;
    TextureHandle glyphAtlas;
    bool glyphDirty = false;
    int shelfX = 0, shelfY = 0, shelfH = 0;
    std::unordered_map<uint64_t, Glyph> glyphs;
    Glyph missing;

    std::vector<SDL_Vertex> sdlVerts;
    std::set<std::string> unknownNames;

    struct Pass {
        int id;
        int order;
        std::function<void(Painter&)> draw;
    };
    std::vector<Pass> passes;
    int nextPass = 1;
    bool drawScene = true;
    Painter painter;
    SceneDraw scene;
    int lastCalls = 0, lastTris = 0;
    int drawnFrame = -1;
    bool drawnOnce = false;
    Uint64 lastPresent = 0;
    Renderer::PhaseTimes phaseTimes;  // since the last takePhaseTimes

    // windowed play
    std::function<void(Renderer::Key)> keyListener;
    bool focusLost = false, minimized = false, background = false;
    bool fullscreen = false;
    struct Question {
        std::string text, yes, no;
        std::function<void(bool)> answer;
        Rect yesBox, noBox;  // output pixels, set when drawn
    };
    std::optional<Question> question;
    std::string notice;
    void drawOverlays();
    void answer(bool yes);

    explicit Impl(App& a) : app(a) {}
    ~Impl() override { shutdown(); }

    // Lets go of the device: window, renderer and device textures. Textures made from pixels
    // keep their pixels and handles, and are made again when the output reopens.
    void releaseDevice();

    void shutdown();

    static void releaseTexture(TextureEntry& t);

    bool dummyHint = false;

    bool initVideo(bool wantHeadless);

    void restoreTextures();

    bool openOutput(const RenderSettings& s);

    void syncCamera();

    // ---- textures ----
    TextureHandle addSurface(SDL_Surface* surf, const std::string& key);

    TextureHandle fromRgba(int w, int h, const uint8_t* rgba, const std::string& key);

    TextureEntry* entry(TextureHandle t);

    SDL_Texture* sdlTexture(TextureHandle t, Blend blend);

    void makeShapeAtlas();

    // ---- Painter::Backend ----
    void submit(TextureHandle texture, Blend blend, const Vertex* v, int nv, const int* idx,
                int ni) override;

    void setClip(const Rect* r) override;

    SDL_Texture* layer = nullptr;
    int layerW = 0, layerH = 0;

    bool beginLayer() override;

    void endLayer(float opacity) override;

    TextureHandle endLayerAsTexture() override;

    TextureHandle shapeAtlas() const override { return atlas; }
    Vec2 solidUv() const override { return solid; }
    Rect dotUv() const override { return dot; }

    bool ensureFontPath();

    bool hasFont() const override { return const_cast<Impl*>(this)->ensureFontPath(); }

    int fontBucket(float px) const override;

    TTF_Font* font(int bucket);

    float lineHeight(int bucket) const override;

    const Glyph& glyph(uint32_t cp, int bucket) override;

    void uploadGlyphs();

    // ---- frame ----
    void render();

    // A frame to read from: drawn for the current app frame and not yet handed to the screen
    // (after presenting, the device's picture is undefined).
    void ensureCurrent();

    bool presented = false;

    // Shows the last drawn frame once; a second call for the same frame does nothing.
    void present();
};

}  // namespace eng
