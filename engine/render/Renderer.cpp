// The renderer's output: the window or headless picture, passes, frames drawn and presented,
// screenshots and events.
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

#include "engine/render/RendererImpl.h"

namespace eng {

void Renderer::Impl::releaseDevice() {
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

void Renderer::Impl::shutdown() {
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

bool Renderer::Impl::initVideo(bool wantHeadless) {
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
    // The program handles SIGINT and SIGTERM itself; SDL would turn them into a quit event
    // that a headless run never reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error(std::string("Renderer: no video: ") + SDL_GetError());
        return false;
    }
    videoInit = true;
    return true;
}

bool Renderer::Impl::openOutput(const RenderSettings& s) {
    releaseDevice();
    settings = s;
    headless = !s.window;
    if (!initVideo(headless)) return false;
    int w = std::max(1, s.width), h = std::max(1, s.height);
    if (headless) {
        target = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        if (target) sdl = SDL_CreateSoftwareRenderer(target);
    } else {
        window = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  w, h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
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

void Renderer::Impl::syncCamera() {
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

void Renderer::Impl::render() {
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

void Renderer::Impl::ensureCurrent() {
    if (!drawnOnce || drawnFrame != app.frameCount() || (presented && !headless)) render();
}

void Renderer::Impl::present() {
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
