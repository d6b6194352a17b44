#include "engine/render/Renderer.h"

#include "engine/render/PngWriter.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/render/Backend.h"
#include "engine/render/SceneDraw.h"
#include "engine/render/Textures.h"

namespace eng {

namespace {

constexpr int kFontBuckets[] = {12, 16, 22, 30, 40, 54, 72, 96};
constexpr int kBucketCount = static_cast<int>(sizeof(kFontBuckets) / sizeof(kFontBuckets[0]));
constexpr int kGlyphAtlasSize = 1024;

Uint8 ToByte(float v) {
    return static_cast<Uint8>(std::lround(Clamp01(v) * 255.0f));
}

}  // namespace

std::string FindFontFile(const std::string& configured) {
    std::vector<std::string> candidates;
    if (!configured.empty()) candidates.push_back(configured);
    if (const char* env = std::getenv("LATCHWORKS_FONT"); env && *env) candidates.push_back(env);
    candidates.push_back("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    candidates.push_back("/usr/share/fonts/dejavu/DejaVuSans.ttf");
    candidates.push_back("/usr/share/fonts/TTF/DejaVuSans.ttf");
    for (auto& c : candidates) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(c, ec)) return c;
    }
    return {};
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
    bool imgInit = false;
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
    bool showHelpers = false;
    int autoRender = -1;  // -1: window draws every frame, headless on demand
    Painter painter;
    SceneDraw scene;
    int lastCalls = 0, lastTris = 0;
    int drawnFrame = -1;
    bool drawnOnce = false;
    Uint64 lastPresent = 0;

    explicit Impl(App& a) : app(a) {}
    ~Impl() override { shutdown(); }

    // Lets go of the device: window, renderer and device textures. Textures made from pixels
    // keep their pixels and handles, and are made again when the output reopens.
    void releaseDevice() {
        scene.forgetTextures();
        if (layer) SDL_DestroyTexture(layer);
        layer = nullptr;
        layerW = layerH = 0;
        glyphs.clear();
        if (glyphSurface) SDL_FreeSurface(glyphSurface);
        glyphSurface = nullptr;
        shelfX = shelfY = shelfH = 0;
        glyphDirty = false;
        glyphAtlas = {};
        for (auto& t : textures) {
            if (t.alpha) SDL_DestroyTexture(t.alpha);
            if (t.add) SDL_DestroyTexture(t.add);
            t.alpha = t.add = nullptr;
            if (!t.pixels && t.live) {
                if (!t.key.empty()) byKey.erase(t.key);
                t = {};
            }
        }
        if (sdl) SDL_DestroyRenderer(sdl);
        sdl = nullptr;
        if (window) SDL_DestroyWindow(window);
        window = nullptr;
        if (target) SDL_FreeSurface(target);
        target = nullptr;
        open = false;
    }

    void shutdown() {
        releaseDevice();
        for (auto& t : textures)
            releaseTexture(t);
        textures.clear();
        byKey.clear();
        atlas = {};
        for (auto*& f : fonts)
            if (f) {
                TTF_CloseFont(f);
                f = nullptr;
            }
        if (ttfInit) TTF_Quit();
        ttfInit = false;
        if (imgInit) IMG_Quit();
        imgInit = false;
        if (videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoInit = false;
        if (dummyHint) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        dummyHint = false;
    }

    static void releaseTexture(TextureEntry& t) {
        if (t.alpha) SDL_DestroyTexture(t.alpha);
        if (t.add) SDL_DestroyTexture(t.add);
        if (t.pixels) SDL_FreeSurface(t.pixels);
        t = {};
    }

    bool dummyHint = false;

    bool initVideo(bool wantHeadless) {
        if (videoInit) {
            const char* driver = SDL_GetCurrentVideoDriver();
            bool isDummy = driver && std::string(driver) == "dummy";
            if (isDummy == wantHeadless || wantHeadless) return true;
            // A window needs a real driver: start the video system again without the dummy.
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            videoInit = false;
        }
        if (wantHeadless && !SDL_WasInit(SDL_INIT_VIDEO)) {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
            dummyHint = true;
        } else if (!wantHeadless && dummyHint) {
            SDL_ResetHint(SDL_HINT_VIDEODRIVER);
            dummyHint = false;
        }
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            Log::Error(std::string("Renderer: no video: ") + SDL_GetError());
            return false;
        }
        videoInit = true;
        return true;
    }

    void restoreTextures() {
        for (auto& t : textures)
            if (t.live && t.pixels) {
                t.alpha = SDL_CreateTextureFromSurface(sdl, t.pixels);
                if (t.alpha) SDL_SetTextureBlendMode(t.alpha, SDL_BLENDMODE_BLEND);
            }
    }

    bool openOutput(const RenderSettings& s) {
        releaseDevice();
        settings = s;
        headless = !s.window;
        if (!initVideo(headless)) return false;
        int w = std::max(1, s.width), h = std::max(1, s.height);
        if (headless) {
            target = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
            if (target) sdl = SDL_CreateSoftwareRenderer(target);
        } else {
            window =
                SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                                 h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
            if (!window) {
                Log::Error(std::string("Renderer: no window: ") + SDL_GetError());
                releaseDevice();
                return false;
            }
            if (s.accelerated) {
                Uint32 flags = SDL_RENDERER_ACCELERATED | (s.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
                sdl = SDL_CreateRenderer(window, -1, flags);
            }
            if (!sdl) sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        }
        if (!sdl) {
            Log::Error(std::string("Renderer: no device renderer: ") + SDL_GetError());
            releaseDevice();
            return false;
        }
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(sdl, &info);
        backend = info.name ? info.name : "";
        vsyncActive = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
        if (!ttfInit && TTF_Init() == 0) ttfInit = true;
        if (!imgInit && (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG)) imgInit = true;
        open = true;
        restoreTextures();
        if (!entry(atlas)) makeShapeAtlas();
        syncCamera();
        lastPresent = SDL_GetPerformanceCounter();
        return true;
    }

    void syncCamera() {
        int w = 0, h = 0;
        if (headless && target) {
            w = target->w;
            h = target->h;
        } else if (sdl) {
            SDL_GetRendererOutputSize(sdl, &w, &h);
        }
        if (w > 0 && h > 0 && (w != app.camera().windowWidth() || h != app.camera().windowHeight()))
            app.camera().setWindowSize(w, h);
    }

    // ---- textures ----
    TextureHandle addSurface(SDL_Surface* surf, const std::string& key) {
        if (!surf || !sdl) {
            if (surf) SDL_FreeSurface(surf);
            return {};
        }
        TextureEntry e;
        e.pixels = surf;
        e.alpha = SDL_CreateTextureFromSurface(sdl, surf);
        if (!e.alpha) {
            Log::Error(std::string("Renderer: texture failed: ") + SDL_GetError());
            SDL_FreeSurface(surf);
            return {};
        }
        SDL_SetTextureBlendMode(e.alpha, SDL_BLENDMODE_BLEND);
        e.key = key;
        e.live = true;
        // Reuse a free slot.
        for (size_t i = 0; i < textures.size(); ++i)
            if (!textures[i].live) {
                textures[i] = e;
                if (!key.empty()) byKey[key] = static_cast<int>(i) + 1;
                return {static_cast<int>(i) + 1};
            }
        textures.push_back(e);
        int id = static_cast<int>(textures.size());
        if (!key.empty()) byKey[key] = id;
        return {id};
    }

    TextureHandle fromRgba(int w, int h, const uint8_t* rgba, const std::string& key) {
        if (w <= 0 || h <= 0 || !rgba) return {};
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        if (!s) return {};
        for (int y = 0; y < h; ++y)
            std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, rgba + y * w * 4,
                        static_cast<size_t>(w) * 4);
        return addSurface(s, key);
    }

    TextureEntry* entry(TextureHandle t) {
        if (t.id <= 0 || t.id > static_cast<int>(textures.size())) return nullptr;
        TextureEntry& e = textures[static_cast<size_t>(t.id - 1)];
        return e.live ? &e : nullptr;
    }

    SDL_Texture* sdlTexture(TextureHandle t, Blend blend) {
        TextureEntry* e = entry(t);
        if (!e) return nullptr;
        if (blend == Blend::Alpha) return e->alpha;
        if (!e->add && e->pixels) {
            e->add = SDL_CreateTextureFromSurface(sdl, e->pixels);
            if (e->add) SDL_SetTextureBlendMode(e->add, SDL_BLENDMODE_ADD);
        }
        return e->add;
    }

    void makeShapeAtlas() {
        // 128 x 64: a soft round dot on the left half, a solid white block on the right.
        const int w = 128, h = 64;
        std::vector<uint8_t> px(static_cast<size_t>(w * h * 4), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = &px[static_cast<size_t>((y * w + x) * 4)];
                p[0] = p[1] = p[2] = 255;
                if (x < 64) {
                    float dx = (static_cast<float>(x) + 0.5f - 32) / 32,
                          dy = (static_cast<float>(y) + 0.5f - 32) / 32;
                    float d = std::sqrt(dx * dx + dy * dy);
                    float a = Clamp01(1 - d);
                    a = a * a * (3 - 2 * a);  // smooth falloff
                    p[3] = ToByte(a);
                } else {
                    p[3] = 255;
                }
            }
        atlas = fromRgba(w, h, px.data(), "#shapes");
        solid = {96.0f / w, 32.0f / h};
        dot = {0.5f / w, 0.5f / h, 63.0f / w, 63.0f / h};
    }

    // ---- Painter::Backend ----
    void submit(TextureHandle texture, Blend blend, const Vertex* v, int nv, const int* idx,
                int ni) override {
        if (!sdl) return;
        if (texture == glyphAtlas && glyphDirty) uploadGlyphs();
        SDL_Texture* tex = sdlTexture(texture, blend);
        // Plain shapes take the renderer's own blend mode.
        if (!tex)
            SDL_SetRenderDrawBlendMode(
                sdl, blend == Blend::Add ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
        sdlVerts.resize(static_cast<size_t>(nv));
        for (int i = 0; i < nv; ++i) {
            SDL_Vertex& o = sdlVerts[static_cast<size_t>(i)];
            o.position = {v[i].position.x, v[i].position.y};
            o.color = {ToByte(v[i].color.r), ToByte(v[i].color.g), ToByte(v[i].color.b),
                       ToByte(v[i].color.a)};
            o.tex_coord = {v[i].uv.x, v[i].uv.y};
        }
        if (SDL_RenderGeometry(sdl, tex, sdlVerts.data(), nv, idx, ni) != 0) {
            static bool logged = false;
            if (!logged) Log::Warning(std::string("Renderer: geometry failed: ") + SDL_GetError());
            logged = true;
        }
    }

    void setClip(const Rect* r) override {
        if (!sdl) return;
        if (!r) {
            SDL_RenderSetClipRect(sdl, nullptr);
            return;
        }
        SDL_Rect c{static_cast<int>(std::floor(r->x)), static_cast<int>(std::floor(r->y)),
                   static_cast<int>(std::ceil(r->w)), static_cast<int>(std::ceil(r->h))};
        SDL_RenderSetClipRect(sdl, &c);
    }

    SDL_Texture* layer = nullptr;
    int layerW = 0, layerH = 0;

    bool beginLayer() override {
        if (!sdl) return false;
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(sdl, &w, &h);
        if (!layer || layerW != w || layerH != h) {
            if (layer) SDL_DestroyTexture(layer);
            layer = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
            layerW = w;
            layerH = h;
            if (!layer) return false;
            SDL_SetTextureBlendMode(layer, SDL_BLENDMODE_BLEND);
        }
        SDL_Rect clip;
        bool clipped = SDL_RenderIsClipEnabled(sdl);
        if (clipped) SDL_RenderGetClipRect(sdl, &clip);
        if (SDL_SetRenderTarget(sdl, layer) != 0) return false;
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 0);
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
        SDL_RenderClear(sdl);
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
        if (clipped) SDL_RenderSetClipRect(sdl, &clip);
        return true;
    }

    void endLayer(float opacity) override {
        if (!sdl || !layer) return;
        SDL_Rect clip;
        bool clipped = SDL_RenderIsClipEnabled(sdl);
        if (clipped) SDL_RenderGetClipRect(sdl, &clip);
        SDL_SetRenderTarget(sdl, nullptr);
        if (clipped) SDL_RenderSetClipRect(sdl, &clip);
        SDL_SetTextureAlphaMod(layer, ToByte(opacity));
        SDL_RenderCopy(sdl, layer, nullptr, nullptr);
    }

    TextureHandle endLayerAsTexture() override {
        if (!sdl || !layer) return {};
        SDL_Rect clip;
        bool clipped = SDL_RenderIsClipEnabled(sdl);
        if (clipped) SDL_RenderGetClipRect(sdl, &clip);
        SDL_SetRenderTarget(sdl, nullptr);
        if (clipped) SDL_RenderSetClipRect(sdl, &clip);
        TextureEntry e;
        e.alpha = layer;
        e.live = true;
        layer = nullptr;  // the next layer makes a new one
        for (size_t i = 0; i < textures.size(); ++i)
            if (!textures[i].live) {
                textures[i] = e;
                return {static_cast<int>(i) + 1};
            }
        textures.push_back(e);
        return {static_cast<int>(textures.size())};
    }

    TextureHandle shapeAtlas() const override { return atlas; }
    Vec2 solidUv() const override { return solid; }
    Rect dotUv() const override { return dot; }

    bool ensureFontPath() {
        if (!fontSearched) {
            fontSearched = true;
            fontPath = FindFontFile(settings.fontPath);
            if (fontPath.empty() && !fontMissingLogged) {
                Log::Warning("Renderer: no font found (set LATCHWORKS_FONT); text is not drawn");
                fontMissingLogged = true;
            }
        }
        return ttfInit && !fontPath.empty();
    }

    bool hasFont() const override { return const_cast<Impl*>(this)->ensureFontPath(); }

    int fontBucket(float px) const override {
        for (int b : kFontBuckets)
            if (static_cast<float>(b) >= px * 0.95f) return b;
        return kFontBuckets[kBucketCount - 1];
    }

    TTF_Font* font(int bucket) {
        if (!ensureFontPath()) return nullptr;
        for (int i = 0; i < kBucketCount; ++i)
            if (kFontBuckets[i] == bucket) {
                if (!fonts[i]) {
                    fonts[i] = TTF_OpenFont(fontPath.c_str(), bucket);
                    if (!fonts[i]) {
                        Log::Warning("Renderer: cannot open font " + fontPath);
                        fontPath.clear();
                        return nullptr;
                    }
                }
                return fonts[i];
            }
        return nullptr;
    }

    float lineHeight(int bucket) const override {
        TTF_Font* f = const_cast<Impl*>(this)->font(bucket);
        return f ? static_cast<float>(TTF_FontLineSkip(f)) : static_cast<float>(bucket);
    }

    const Glyph& glyph(uint32_t cp, int bucket) override {
        uint64_t key = (static_cast<uint64_t>(bucket) << 32) | cp;
        auto it = glyphs.find(key);
        if (it != glyphs.end()) return it->second;
        Glyph g;
        TTF_Font* f = font(bucket);
        if (f && sdl) {
            if (!glyphSurface) {
                glyphSurface = SDL_CreateRGBSurfaceWithFormat(0, kGlyphAtlasSize, kGlyphAtlasSize,
                                                              32, SDL_PIXELFORMAT_RGBA32);
                if (glyphSurface) {
                    SDL_FillRect(glyphSurface, nullptr, 0);
                    SDL_Texture* t =
                        SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                          kGlyphAtlasSize, kGlyphAtlasSize);
                    if (t) {
                        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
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
            if (TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &advance) != 0) {
                cp = '?';
                TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &advance);
            }
            g.advance = static_cast<float>(advance);
            SDL_Surface* gs = nullptr;
            if (cp != ' ' && cp != '\t')
                gs = TTF_RenderGlyph32_Blended(f, cp, SDL_Color{255, 255, 255, 255});
            if (gs && glyphSurface && glyphAtlas) {
                if (shelfX + gs->w + 1 > kGlyphAtlasSize) {
                    shelfX = 0;
                    shelfY += shelfH + 1;
                    shelfH = 0;
                }
                if (shelfY + gs->h <= kGlyphAtlasSize) {
                    SDL_Rect dst{shelfX, shelfY, gs->w, gs->h};
                    SDL_SetSurfaceBlendMode(gs, SDL_BLENDMODE_NONE);
                    SDL_BlitSurface(gs, nullptr, glyphSurface, &dst);
                    const float k = 1.0f / kGlyphAtlasSize;
                    g.texture = glyphAtlas;
                    g.uv = {shelfX * k, shelfY * k, gs->w * k, gs->h * k};
                    g.width = static_cast<float>(gs->w);
                    g.height = static_cast<float>(gs->h);
                    g.valid = true;
                    shelfX += gs->w + 1;
                    shelfH = std::max(shelfH, gs->h);
                    glyphDirty = true;
                }
            }
            if (gs) SDL_FreeSurface(gs);
        }
        return glyphs.emplace(key, g).first->second;
    }

    void uploadGlyphs() {
        TextureEntry* e = entry(glyphAtlas);
        if (e && glyphSurface)
            SDL_UpdateTexture(e->alpha, nullptr, glyphSurface->pixels, glyphSurface->pitch);
        glyphDirty = false;
    }

    // ---- frame ----
    void render() {
        if (!open && !openOutput(settings)) return;
        syncCamera();
        SDL_SetRenderTarget(sdl, nullptr);
        SDL_RenderSetClipRect(sdl, nullptr);
        SDL_SetRenderDrawColor(sdl, 12, 8, 6, 255);
        SDL_RenderClear(sdl);
        painter.beginFrame(this, &app.camera());
        bool sceneDrawn = false;
        auto drawSceneNow = [&] {
            if (sceneDrawn) return;
            sceneDrawn = true;
            if (drawScene) scene.Draw(painter, app, showHelpers, *owner);
        };
        for (auto& p : passes) {
            if (p.order >= Renderer::kWorldPass) drawSceneNow();
            if (p.draw) p.draw(painter);
            painter.flush();
        }
        drawSceneNow();
        painter.endFrame();
        lastCalls = painter.drawCalls();
        lastTris = painter.triangles();
        drawnFrame = app.frameCount();
        drawnOnce = true;
        presented = false;
    }

    // A frame to read from: drawn for the current app frame and not yet handed to the screen
    // (after presenting, the device's picture is undefined).
    void ensureCurrent() {
        if (!drawnOnce || drawnFrame != app.frameCount() || (presented && !headless)) render();
    }

    bool presented = false;

    // Shows the last drawn frame once; a second call for the same frame does nothing.
    void present() {
        if (!sdl || headless || presented || !drawnOnce) return;
        presented = true;
        SDL_RenderPresent(sdl);
        const Uint64 freq = SDL_GetPerformanceFrequency();
        const Uint64 slot = freq / 60;
        Uint64 now = SDL_GetPerformanceCounter();
        if (!vsyncActive && now - lastPresent < slot) {
            Uint32 ms = static_cast<Uint32>((slot - (now - lastPresent)) * 1000 / freq);
            if (ms > 0) SDL_Delay(ms);
            now = SDL_GetPerformanceCounter();
        }
        lastPresent = now;
    }
};

Renderer::Renderer(App& app) : app_(app), impl_(std::make_unique<Impl>(app)) {
    impl_->owner = this;
}

Renderer::~Renderer() = default;

bool Renderer::Open(const RenderSettings& settings) {
    return impl_->openOutput(settings);
}
void Renderer::Close() {
    impl_->shutdown();
}
bool Renderer::isOpen() const {
    return impl_->open;
}
bool Renderer::isHeadless() const {
    return impl_->headless;
}
std::string Renderer::backendName() const {
    return impl_->backend;
}
int Renderer::width() const {
    return app_.camera().windowWidth();
}
int Renderer::height() const {
    return app_.camera().windowHeight();
}

void Renderer::Resize(int w, int h) {
    if (!impl_->headless) return;
    RenderSettings s = impl_->settings;
    s.width = w;
    s.height = h;
    impl_->openOutput(s);
}

int Renderer::addPass(int order, std::function<void(Painter&)> draw) {
    int id = impl_->nextPass++;
    // Kept in drawing order: after every pass of the same or a lower order.
    auto& p = impl_->passes;
    auto at = std::upper_bound(p.begin(), p.end(), order,
                               [](int o, const Impl::Pass& x) { return o < x.order; });
    p.insert(at, {id, order, std::move(draw)});
    return id;
}

void Renderer::removePass(int id) {
    auto& p = impl_->passes;
    p.erase(std::remove_if(p.begin(), p.end(), [id](const Impl::Pass& x) { return x.id == id; }),
            p.end());
}

void Renderer::setDrawScene(bool on) {
    impl_->drawScene = on;
}
void Renderer::setShowHelpers(bool on) {
    impl_->showHelpers = on;
}
bool Renderer::showHelpers() const {
    return impl_->showHelpers;
}
void Renderer::setAutoRender(bool on) {
    impl_->autoRender = on ? 1 : 0;
}

void Renderer::Render() {
    impl_->render();
}

bool Renderer::SaveScreenshot(const std::string& path) {
    impl_->ensureCurrent();
    if (!impl_->open) return false;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(impl_->sdl, &w, &h);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    bool ok =
        SDL_RenderReadPixels(impl_->sdl, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) == 0;
    std::string why = ok ? "" : SDL_GetError();
    if (ok) {
        std::error_code ec;
        auto parent = std::filesystem::path(path).parent_path();
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
        ok = WritePng(path, static_cast<const uint8_t*>(s->pixels), w, h, s->pitch, &why);
    }
    if (!ok) Log::Error("Renderer: cannot write screenshot " + path + ": " + why);
    SDL_FreeSurface(s);
    return ok;
}

Color Renderer::ReadPixel(int x, int y) {
    impl_->ensureCurrent();
    if (!impl_->open) return Color::Clear();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(impl_->sdl, &w, &h);
    if (x < 0 || y < 0 || x >= w || y >= h) return Color::Clear();
    Uint8 px[4] = {};
    if (impl_->headless && impl_->target) {
        SDL_Surface* t = impl_->target;
        Uint32 v =
            *reinterpret_cast<Uint32*>(static_cast<uint8_t*>(t->pixels) + y * t->pitch + x * 4);
        SDL_GetRGBA(v, t->format, &px[0], &px[1], &px[2], &px[3]);
    } else {
        SDL_Rect r{x, y, 1, 1};
        if (SDL_RenderReadPixels(impl_->sdl, &r, SDL_PIXELFORMAT_RGBA32, px, 4) != 0)
            return Color::Clear();
    }
    return {px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f, 1.0f};
}

int Renderer::lastDrawCalls() const {
    return impl_->lastCalls;
}
int Renderer::lastTriangles() const {
    return impl_->lastTris;
}

bool Renderer::PumpEvents() {
    if (!impl_->open || impl_->headless) return !impl_->quit;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                impl_->quit = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) impl_->syncCamera();
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.button != SDL_BUTTON_LEFT) break;
                // Mouse coordinates are in window points; the camera works in output pixels.
                int ww = 1, wh = 1, ow = 1, oh = 1;
                SDL_GetWindowSize(impl_->window, &ww, &wh);
                SDL_GetRendererOutputSize(impl_->sdl, &ow, &oh);
                Vec2 p{e.button.x * static_cast<float>(ow) / static_cast<float>(std::max(ww, 1)),
                       e.button.y * static_cast<float>(oh) / static_cast<float>(std::max(wh, 1))};
                if (e.type == SDL_MOUSEBUTTONDOWN)
                    app_.PointerDown(p);
                else
                    app_.PointerUp(p);
                break;
            }
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)
                    impl_->quit = true;
                break;
            default:
                break;
        }
    }
    return !impl_->quit;
}

bool Renderer::quitRequested() const {
    return impl_->quit;
}
void Renderer::Present() {
    impl_->present();
}

TextureHandle Renderer::CreateTexture(int w, int h, const uint8_t* rgba) {
    if (!impl_->open && !impl_->openOutput(impl_->settings)) return {};
    return impl_->fromRgba(w, h, rgba, "");
}

TextureHandle Renderer::LoadTexture(const std::string& path) {
    if (!impl_->open && !impl_->openOutput(impl_->settings)) return {};
    auto it = impl_->byKey.find(path);
    if (it != impl_->byKey.end() && impl_->entry({it->second})) return {it->second};
    std::filesystem::path p(path);
    if (p.is_relative()) p = std::filesystem::path(app_.contentRoot()) / p;
    SDL_Surface* raw = IMG_Load(p.string().c_str());
    if (!raw) {
        Log::Warning("Renderer: cannot read picture " + p.string() + ": " + IMG_GetError());
        return {};
    }
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    return impl_->addSurface(s, path);
}

TextureHandle Renderer::NamedTexture(const std::string& name) {
    if (name.empty()) return {};
    if (!impl_->open && !impl_->openOutput(impl_->settings)) return {};
    auto it = impl_->byKey.find(name);
    if (it != impl_->byKey.end() && impl_->entry({it->second})) return {it->second};
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    if (MakeProceduralTexture(name, w, h, px)) return impl_->fromRgba(w, h, px.data(), name);
    if (name.size() > 4 && name.substr(name.size() - 4) == ".png") return LoadTexture(name);
    if (impl_->unknownNames.insert(name).second)
        Log::Warning("Renderer: no texture named \"" + name + "\"; drawn plain");
    return {};
}

void Renderer::DestroyTexture(TextureHandle t) {
    TextureEntry* e = impl_->entry(t);
    if (!e || t == impl_->atlas || t == impl_->glyphAtlas) return;
    if (!e->key.empty()) impl_->byKey.erase(e->key);
    Impl::releaseTexture(*e);
}

Vec2 Renderer::textureSize(TextureHandle t) const {
    TextureEntry* e = impl_->entry(t);
    if (!e || !e->alpha) return {};
    int w = 0, h = 0;
    SDL_QueryTexture(e->alpha, nullptr, nullptr, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void Renderer::LateFrame(float) {
    bool every = impl_->autoRender < 0 ? !impl_->headless : impl_->autoRender > 0;
    if (!every) return;
    impl_->render();
    if (!impl_->headless) impl_->present();
}

Painter& Renderer::painter() {
    return impl_->painter;
}

}  // namespace eng
