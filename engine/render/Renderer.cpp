// The renderer's output: the window or headless picture, passes, frames drawn and presented,
// screenshots and events.
#include "engine/render/Renderer.h"

#include "engine/render/PngWriter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <unordered_map>
#include <utility>

#include "engine/core/ContentFile.h"
#include "engine/core/Log.h"
#include "engine/core/SdlLibrary.h"
#include "engine/render/Backend.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/ImageLibrary.h"
#include "engine/render/SceneDraw.h"
#include "engine/render/Textures.h"

#include "engine/render/RendererImpl.h"

namespace eng {

// Returns the output to its unopened state but leaves the video system, the fonts and textures
// that still hold their pixels, so openOutput() can build a new output from there. It is also the
// clean-up after a failed open, so each handle is checked before it is freed and set to null
// afterwards.
void Renderer::Impl::releaseDevice() {
    scene.forgetTextures();
    if (layer) Sdl().SDL_DestroyTexture(layer);
    layer = nullptr;
    layerW = layerH = 0;
    glyphs.clear();
    if (glyphSurface) Sdl().SDL_FreeSurface(glyphSurface);
    glyphSurface = nullptr;
    shelfX = shelfY = shelfH = 0;
    glyphDirty = false;
    glyphAtlas = {};
    // Both device copies of a texture belong to the renderer about to go, so they are destroyed
    // while it still exists. SDL frees a renderer's remaining textures with it, and freeing them
    // later would touch dead memory.
    for (auto& t : textures) {
        if (t.alpha) Sdl().SDL_DestroyTexture(t.alpha);
        if (t.add) Sdl().SDL_DestroyTexture(t.add);
        t.alpha = t.add = nullptr;
        // Without pixels there is nothing left to upload again, so the entry is emptied and its
        // key forgotten. The slot itself stays, which keeps the positions of the others unchanged.
        if (!t.pixels && t.live) {
            if (!t.key.empty()) byKey.erase(t.key);
            t = {};
        }
    }
    // The renderer goes before the window or surface it draws into.
    if (sdl) Sdl().SDL_DestroyRenderer(sdl);
    sdl = nullptr;
    if (window) Sdl().SDL_DestroyWindow(window);
    window = nullptr;
    if (target) Sdl().SDL_FreeSurface(target);
    target = nullptr;
    open = false;
}

// Full teardown: the device first, then the texture entries that releaseDevice() keeps, then the
// fonts and SDL's subsystems. The settings survive, so a later render() finds the output closed
// and opens it again with them.
void Renderer::Impl::shutdown() {
    releaseDevice();
    for (auto& t : textures)
        releaseTexture(t);
    textures.clear();
    byKey.clear();
    atlas = {};
    // Taken by reference so that the null lands in the list itself and a second shutdown closes no
    // font twice. Fonts must be closed before TTF_Quit ends the library they belong to.
    for (auto*& f : fonts)
        if (f) {
            Ttf().TTF_CloseFont(f);
            f = nullptr;
        }
    if (ttfInit) Ttf().TTF_Quit();
    ttfInit = ttfTried = false;
    if (videoInit) Sdl().SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoInit = false;
    if (dummyHint) Sdl().SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    dummyHint = false;
}

// Starts SDL video with a driver that suits the output, or keeps the one already running. The
// hints have to be set before SDL_InitSubSystem, since SDL picks the driver there.
bool Renderer::Impl::initVideo(bool wantHeadless) {
    if (!SdlLibrary::Load()) {
        static bool told = false;  // asked again each frame where a picture is wanted
        if (!std::exchange(told, true)) Log::Error("Renderer: no video (SDL is missing)");
        return false;
    }
    if (videoInit) {
        const char* driver = Sdl().SDL_GetCurrentVideoDriver();
        bool isDummy = driver && std::string(driver) == "dummy";
        // A headless output draws into memory and can live with whichever driver is running. The
        // one case that goes on from here is a window wanted while the dummy driver runs.
        if (isDummy == wantHeadless || wantHeadless) return true;
        // A window needs a real driver: start the video system again without the dummy.
        Sdl().SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoInit = false;
    }
    // The dummy driver is asked for just when nobody has started video yet; otherwise
    // SDL_InitSubSystem joins the driver already running and the hint would change nothing.
    if (wantHeadless && !Sdl().SDL_WasInit(SDL_INIT_VIDEO)) {
        Sdl().SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        dummyHint = true;
    } else if (!wantHeadless && dummyHint) {
        // The hint left by an earlier headless run would give the window the dummy driver again.
        Sdl().SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        dummyHint = false;
    }
    // The program handles SIGINT and SIGTERM itself; SDL would turn them into a quit event
    // that a headless run never reads.
    Sdl().SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (Sdl().SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error(std::string("Renderer: no video: ") + Sdl().SDL_GetError());
        return false;
    }
    // Set after success alone, so shutdown() quits the subsystem just when this renderer started
    // it.
    videoInit = true;
    return true;
}

namespace {

// SDL falls back to these where no real display answers (a stale DISPLAY): nothing would show.
bool IsInvisibleDriver(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// Portrait 9:16 at nine tenths of the usable screen's height (or width, on a narrow screen).
void FitToScreen(int& w, int& h) {
    // The preset size counts if neither bounds call answers, and gives 486 x 864. A usable area of
    // 1920 x 1040 gives h = 936 and w = 526. One of 600 x 1200 first gives 607 x 1080, which is
    // wider than 540, so it becomes 540 x 960.
    SDL_Rect usable{0, 0, 540, 960};
    if (Sdl().SDL_GetDisplayUsableBounds(0, &usable) != 0) Sdl().SDL_GetDisplayBounds(0, &usable);
    h = usable.h * 9 / 10;
    w = h * 9 / 16;
    if (w > usable.w * 9 / 10) {
        w = usable.w * 9 / 10;
        h = w * 16 / 9;
    }
}

constexpr int kMinWindowW = 270, kMinWindowH = 480;

// The icon is a nicety: a missing image library or an unreadable picture leaves the window without
// one and reports nothing.
void SetWindowIcon(SDL_Window* window, const std::string& contentRoot) {
    const ImageLibrary* image = ImageLibrary::Load();
    if (!image) return;
    // The final 1 hands the stream to IMG_Load_RW, which closes it, so there is nothing to close
    // here.
    SDL_Surface* icon =
        image->IMG_Load_RW(OpenContentStream(contentRoot + "/icons/latchworks.svg"), 1);
    if (!icon) return;
    Sdl().SDL_SetWindowIcon(window, icon);
    // SDL keeps its own copy of the icon, so the surface can go at once.
    Sdl().SDL_FreeSurface(icon);
}

}  // namespace

// Replaces the current output with one made from `s`. `open` becomes true near the end, after a
// device renderer exists; the failures before that return false with the output closed, and the
// next render() tries again. `s` may be the `settings` member itself, as it is when render()
// calls.
bool Renderer::Impl::openOutput(const RenderSettings& s) {
    // The old window and renderer must be gone before initVideo(), which may stop the video system
    // to change drivers.
    releaseDevice();
    settings = s;
    headless = !s.window;
    if (!initVideo(headless)) return false;
    // SDL can report success with a driver that shows nothing, so a wanted window is refused here
    // instead of opening unseen.
    if (!headless && IsInvisibleDriver(Sdl().SDL_GetCurrentVideoDriver())) {
        Log::Error(std::string("Renderer: no display (only the ") +
                   Sdl().SDL_GetCurrentVideoDriver() + " video driver answers)");
        return false;
    }
    int w = std::max(1, s.width), h = std::max(1, s.height);
    // One missing dimension is enough to have both chosen from the screen. A headless output has
    // no screen to fit and keeps the size from the line above, at least 1 x 1.
    if (!headless && (s.width <= 0 || s.height <= 0)) FitToScreen(w, h);
    if (headless) {
        // Headless frames are drawn in software into this surface, which ReadPixel() later reads
        // directly. If it cannot be made, `sdl` stays null and the check below reports it.
        target = Sdl().SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        if (target) sdl = Sdl().SDL_CreateSoftwareRenderer(target);
    } else {
        window =
            Sdl().SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   w, h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window) {
            Log::Error(std::string("Renderer: no window: ") + Sdl().SDL_GetError());
            releaseDevice();
            return false;
        }
        // The minimum is capped by the opening size: a window asked for at 200 x 400 gets a
        // minimum of 200 x 400, not 270 x 480.
        Sdl().SDL_SetWindowMinimumSize(window, std::min(kMinWindowW, w), std::min(kMinWindowH, h));
        SetWindowIcon(window, app.contentRoot());
        // The wish for fullscreen is kept outside the settings, so it survives a reopening and can
        // be set before there is a window.
        if (fullscreen) Sdl().SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        if (s.accelerated) {
            Uint32 flags = SDL_RENDERER_ACCELERATED | (s.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
            sdl = Sdl().SDL_CreateRenderer(window, -1, flags);
        }
        // Reached both when acceleration was not asked for and when no accelerated renderer could
        // be made.
        if (!sdl) sdl = Sdl().SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!sdl) {
        Log::Error(std::string("Renderer: no device renderer: ") + Sdl().SDL_GetError());
        releaseDevice();
        return false;
    }
    SDL_RendererInfo info{};
    Sdl().SDL_GetRendererInfo(sdl, &info);
    backend = info.name ? info.name : "";
    // Records what the driver reports, which may differ from what was asked; present() paces
    // frames without relying on it.
    vsyncActive = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    Sdl().SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    open = true;
    // Textures are uploaded again first, and the shape atlas is drawn anew just when entry() no
    // longer finds it.
    restoreTextures();
    if (!entry(atlas)) makeShapeAtlas();
    syncCamera();
    lastPresent = Sdl().SDL_GetPerformanceCounter();
    return true;
}

// Brings the camera to the output's size in pixels, which on a high-density display is larger than
// the window's size in points. The camera is told of changes alone, and a size of zero is ignored,
// so it keeps the last usable one.
void Renderer::Impl::syncCamera() {
    int w = 0, h = 0;
    if (headless && target) {
        w = target->w;
        h = target->h;
    } else if (sdl) {
        Sdl().SDL_GetRendererOutputSize(sdl, &w, &h);
    }
    if (w > 0 && h > 0 && (w != app.camera().windowWidth() || h != app.camera().windowHeight()))
        app.camera().setWindowSize(w, h);
}

// Draws one frame without showing it; present() does that. A closed output is opened first, and if
// that fails the frame is skipped and `drawnFrame` stays as it was.
void Renderer::Impl::render() {
    if (!open && !openOutput(settings)) return;
    const auto started = std::chrono::steady_clock::now();
    syncCamera();
    // SDL keeps the render target and clip from one frame to the next, so both are reset before
    // drawing starts.
    Sdl().SDL_SetRenderTarget(sdl, nullptr);
    Sdl().SDL_RenderSetClipRect(sdl, nullptr);
    Sdl().SDL_SetRenderDrawColor(sdl, 12, 8, 6, 255);
    Sdl().SDL_RenderClear(sdl);
    painter.beginFrame(this, &app.camera());
    bool sceneDrawn = false;
    // The scene goes in once, before the first pass whose order reaches kWorldPass. With passes at
    // kWorldPass - 1, kWorldPass and kWorldPass + 5, the first is drawn beneath the scene and the
    // other two over it.
    auto drawSceneNow = [&] {
        if (sceneDrawn) return;
        sceneDrawn = true;
        if (drawScene) scene.Draw(painter, app, *owner);
    };
    for (auto& p : passes) {
        if (p.order >= Renderer::kWorldPass) drawSceneNow();
        if (p.draw) p.draw(painter);
        painter.flush();
    }
    // Draws the scene if no pass reached kWorldPass; otherwise it does nothing.
    drawSceneNow();
    // Last, so that notices and questions cover the passes. Headless pictures leave them out.
    if (!headless) drawOverlays();
    painter.endFrame();
    lastCalls = painter.drawCalls();
    lastTris = painter.triangles();
    // ensureCurrent() compares this with the app's frame count, and clearing `presented` lets
    // present() show the new picture.
    drawnFrame = app.frameCount();
    drawnOnce = true;
    presented = false;
    phaseTimes.drawing +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

// Draws again when nothing was drawn yet, when the app has moved to another frame, or when a
// window's picture was already presented, because SDL leaves the back buffer undefined after that.
// The headless surface keeps its picture.
void Renderer::Impl::ensureCurrent() {
    if (!drawnOnce || drawnFrame != app.frameCount() || (presented && !headless)) render();
}

// Shows the drawn frame once, then holds the caller until its time slot is over. A second call
// without a render() in between returns at once.
void Renderer::Impl::present() {
    if (!sdl || headless || presented || !drawnOnce) return;
    presented = true;
    const auto started = std::chrono::steady_clock::now();
    Sdl().SDL_RenderPresent(sdl);
    // At most 60 frames a second, whether or not vsync is reported (a 144 Hz display, or a
    // driver that claims vsync and does not wait): each frame gets its own 1/60 s slot.
    const Uint64 freq = Sdl().SDL_GetPerformanceFrequency();
    // In counter ticks: at 1,000,000,000 ticks a second a slot is 16,666,666 ticks.
    const Uint64 slot = freq / 60;
    const Uint64 next = lastPresent + slot;
    Uint64 now = Sdl().SDL_GetPerformanceCounter();
    if (now < next) {
        // Sleeps for the whole milliseconds and spins through the rest, since SDL_Delay is too
        // coarse for the end: with 10.7 ms left it sleeps 10 and spins for about 0.7.
        Uint32 ms = static_cast<Uint32>((next - now) * 1000 / freq);
        if (ms > 0) Sdl().SDL_Delay(ms);
        while (Sdl().SDL_GetPerformanceCounter() < next) {
        }
        now = Sdl().SDL_GetPerformanceCounter();
    }
    // A late frame starts a new schedule instead of rushing the next ones.
    lastPresent = now - next < slot ? next : now;
    // The wait for the slot counts as presenting time, so this is not the cost of
    // SDL_RenderPresent alone.
    phaseTimes.presenting +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

// Dims the whole output and draws the question, or the notice if no question is up; with both set,
// the notice waits. Sizes are multiples of `unit`, so the panel grows with the play area: 1080
// pixels wide makes `unit` 2.
void Renderer::Impl::drawOverlays() {
    if (notice.empty() && !question) return;
    int ow = 1, oh = 1;
    Sdl().SDL_GetRendererOutputSize(sdl, &ow, &oh);
    const Rect area = app.camera().viewport();
    const float unit = std::max(area.w, 1.0f) / 540.0f;  // 1 at a 540-pixel-wide play area
    painter.rect({0, 0, static_cast<float>(ow), static_cast<float>(oh)}, {0, 0, 0, 0.45f});
    const Vec2 mid = area.center();
    if (question) {
        // For a 540-pixel area the panel is 453.6 x 190, as 84% of the width is below the 460
        // limit.
        const float w = std::min(area.w * 0.84f, 460 * unit), h = 190 * unit;
        Rect panel{mid.x - w / 2, mid.y - h / 2, w, h};
        painter.roundedRect(panel, 22 * unit, {0.13f, 0.09f, 0.07f, 0.97f});
        painter.roundedRectOutline(panel, 22 * unit, 3 * unit, {0.95f, 0.72f, 0.25f, 1});
        painter.text(question->text, {mid.x, panel.y + 34 * unit}, 34 * unit, Color::White(),
                     TextAlign::Center);
        // The 60 units are three gaps of 20: left, middle and right. In a panel 453.6 wide each
        // button is 196.8 wide, and its top lies 190 - 58 - 28 = 104 below the panel's.
        const float bw = (w - 60 * unit) / 2, bh = 58 * unit, by = panel.y + h - bh - 28 * unit;
        // The boxes are stored in the question because HandleEvent() tests clicks against them.
        // Both sides use output pixels.
        question->yesBox = {panel.x + 20 * unit, by, bw, bh};
        question->noBox = {panel.x + w - 20 * unit - bw, by, bw, bh};
        painter.roundedRect(question->yesBox, 14 * unit, {0.78f, 0.24f, 0.16f, 1});
        painter.roundedRect(question->noBox, 14 * unit, {0.22f, 0.55f, 0.26f, 1});
        const float ty = by + (bh - 26 * unit) / 2 - 2 * unit;
        painter.text(question->yes, {question->yesBox.center().x, ty}, 26 * unit, Color::White(),
                     TextAlign::Center);
        painter.text(question->no, {question->noBox.center().x, ty}, 26 * unit, Color::White(),
                     TextAlign::Center);
    } else {
        const float w = std::min(area.w * 0.6f, 300 * unit), h = 84 * unit;
        Rect band{mid.x - w / 2, mid.y - h / 2, w, h};
        painter.roundedRect(band, 20 * unit, {0.13f, 0.09f, 0.07f, 0.92f});
        painter.text(notice, {mid.x, band.y + 20 * unit}, 40 * unit, Color::White(),
                     TextAlign::Center);
    }
    painter.flush();
}

// Ends the question, then tells whoever asked. The callback is moved out and the question cleared
// before the call, so a reply that calls Ask() again does not have its new question wiped out.
void Renderer::Impl::answer(bool yes) {
    if (!question) return;
    auto reply = std::move(question->answer);
    question.reset();
    if (reply) reply(yes);
}

Renderer::Renderer(App& app) : app_(app), impl_(std::make_unique<Impl>(app)) {
    impl_->owner = this;
}

// Defined here, where Impl is a complete type, as the unique_ptr needs in order to delete it.
Renderer::~Renderer() = default;

bool Renderer::Open(const RenderSettings& settings) {
    return impl_->openOutput(settings);
}
void Renderer::Close() {
    impl_->shutdown();
}
bool Renderer::isHeadless() const {
    return impl_->headless;
}
std::string Renderer::backendName() const {
    return impl_->backend;
}
// Taken from the camera, so it is the real output size in pixels as of the last syncCamera(), not
// the size asked for in the settings.
int Renderer::width() const {
    return app_.camera().windowWidth();
}
int Renderer::height() const {
    return app_.camera().windowHeight();
}

// For headless outputs alone; a window keeps its own size. The whole output is rebuilt, since the
// surface cannot change size in place.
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
    // With orders 0, 10, 10 and 20 present, a new 10 goes just before the 20. render() relies on
    // this order to place the scene, and it walks the same container, so passes are to be added or
    // removed between frames.
    auto at = std::upper_bound(p.begin(), p.end(), order,
                               [](int o, const Impl::Pass& x) { return o < x.order; });
    p.insert(at, {id, order, std::move(draw)});
    return id;
}

// An id that is not in the list changes nothing.
void Renderer::removePass(int id) {
    auto& p = impl_->passes;
    p.erase(std::remove_if(p.begin(), p.end(), [id](const Impl::Pass& x) { return x.id == id; }),
            p.end());
}

void Renderer::setDrawScene(bool on) {
    impl_->drawScene = on;
}

void Renderer::Render() {
    impl_->render();
}

// Saves the current frame, drawing it first if need be. It returns false without a log line of its
// own if no output could be opened or no surface made; later failures are logged with their
// reason.
bool Renderer::SaveScreenshot(const std::string& path) {
    impl_->ensureCurrent();
    if (!impl_->open) return false;
    int w = 0, h = 0;
    Sdl().SDL_GetRendererOutputSize(impl_->sdl, &w, &h);
    SDL_Surface* s = Sdl().SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    // RGBA32 means the bytes lie in memory as R, G, B, A on any machine, the order WritePng()
    // reads.
    bool ok = Sdl().SDL_RenderReadPixels(impl_->sdl, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels,
                                         s->pitch) == 0;
    // Fetched at once, before another SDL call can replace the message.
    std::string why = ok ? "" : Sdl().SDL_GetError();
    if (ok) {
        std::error_code ec;
        auto parent = std::filesystem::path(path).parent_path();
        // With the error code passed in, a folder that cannot be made does not throw. It shows up
        // just below, when WritePng() cannot open its file there.
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
        ok = WritePng(path, static_cast<const uint8_t*>(s->pixels), w, h, s->pitch, &why);
    }
    if (!ok) Log::Error("Renderer: cannot write screenshot " + path + ": " + why);
    Sdl().SDL_FreeSurface(s);
    return ok;
}

// Gives the colour of one output pixel in the current frame, with alpha fixed at 1. A closed
// output, a position outside the picture or a failed read gives Color::Clear().
Color Renderer::ReadPixel(int x, int y) {
    impl_->ensureCurrent();
    if (!impl_->open) return Color::Clear();
    int w = 0, h = 0;
    Sdl().SDL_GetRendererOutputSize(impl_->sdl, &w, &h);
    if (x < 0 || y < 0 || x >= w || y >= h) return Color::Clear();
    Uint8 px[4] = {};
    if (impl_->headless && impl_->target) {
        SDL_Surface* t = impl_->target;
        // Rows are `pitch` bytes apart and pixels 4: with a pitch of 400, pixel (3, 2) is at byte
        // 2 * 400 + 3 * 4 = 812. SDL_GetRGBA then sorts the channels by the surface's format.
        Uint32 v =
            *reinterpret_cast<Uint32*>(static_cast<uint8_t*>(t->pixels) + y * t->pitch + x * 4);
        Sdl().SDL_GetRGBA(v, t->format, &px[0], &px[1], &px[2], &px[3]);
    } else {
        SDL_Rect r{x, y, 1, 1};
        if (Sdl().SDL_RenderReadPixels(impl_->sdl, &r, SDL_PIXELFORMAT_RGBA32, px, 4) != 0)
            return Color::Clear();
    }
    return {px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f, 1.0f};
}

// Hands over the sums gathered since the previous call and sets them back to zero.
Renderer::PhaseTimes Renderer::takePhaseTimes() {
    return std::exchange(impl_->phaseTimes, {});
}

int Renderer::lastDrawCalls() const {
    return impl_->lastCalls;
}
int Renderer::lastTriangles() const {
    return impl_->lastTris;
}

namespace {

// The one place where SDL events change the renderer's state, reached from both PumpEvents() and
// WaitForEvents(). Focus, minimizing and background each have their own flag, so regaining one
// does not end a suspension caused by another.
void HandleEvent(Renderer& self, Renderer::Impl& m, const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            m.quit = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            m.background = true;
            break;
        case SDL_APP_WILLENTERFOREGROUND:
        case SDL_APP_DIDENTERFOREGROUND:
            m.background = false;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    m.syncCamera();
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    m.focusLost = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    m.focusLost = false;
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    m.minimized = true;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    m.minimized = false;
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Without a window there are no window points to convert, so headless runs ignore the
            // mouse.
            if (e.button.button != SDL_BUTTON_LEFT || !m.window) break;
            // Mouse coordinates are in window points; the camera works in output pixels.
            int ww = 1, wh = 1, ow = 1, oh = 1;
            Sdl().SDL_GetWindowSize(m.window, &ww, &wh);
            Sdl().SDL_GetRendererOutputSize(m.sdl, &ow, &oh);
            // In a window 540 points wide with 1080 output pixels, a click at x = 100 becomes 200.
            Vec2 p{e.button.x * static_cast<float>(ow) / static_cast<float>(std::max(ww, 1)),
                   e.button.y * static_cast<float>(oh) / static_cast<float>(std::max(wh, 1))};
            if (m.question) {
                // Only the answers take the pointer while a question is up.
                if (e.type == SDL_MOUSEBUTTONUP) {
                    // The release decides, not the press. One outside both boxes leaves the
                    // question up, and the app does not hear of it.
                    if (m.question->yesBox.contains(p))
                        m.answer(true);
                    else if (m.question->noBox.contains(p))
                        m.answer(false);
                }
                break;
            }
            if (e.type == SDL_MOUSEBUTTONDOWN)
                m.app.PointerDown(p);
            else
                m.app.PointerUp(p);
            break;
        }
        case SDL_KEYDOWN: {
            const SDL_Keycode key = e.key.keysym.sym;
            const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
            // Tested before the question, so fullscreen can be switched while one is up and
            // Alt+Enter does not count as a yes. Repeats are dropped, or holding the key would
            // flip the window back and forth.
            if (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER))) {
                if (!e.key.repeat) self.setFullscreen(!m.fullscreen);
                break;
            }
            const bool back = key == SDLK_ESCAPE || key == SDLK_AC_BACK;
            if (m.question) {
                if (back || key == SDLK_n)
                    m.answer(false);
                else if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_y)
                    m.answer(true);
                // Other keys end here too, so the key listener gets nothing while a question is
                // up.
                break;
            }
            if (e.key.repeat) break;
            std::optional<Renderer::Key> k;
            if (back)
                k = Renderer::Key::Back;
            else if (key == SDLK_p || key == SDLK_PAUSE)
                k = Renderer::Key::Pause;
            else if (key == SDLK_m)
                k = Renderer::Key::Mute;
            else if (key == SDLK_F3)
                k = Renderer::Key::FrameTimes;
            if (!k) break;
            // A listener takes over the meaning of Back too: the program then quits by that key
            // just if the listener arranges it.
            if (m.keyListener)
                m.keyListener(*k);
            else if (*k == Renderer::Key::Back)
                m.quit = true;  // nobody to ask: Escape quits
            break;
        }
        default:
            break;
    }
}

}  // namespace

// Empties SDL's queue without waiting. False means a quit was requested; a closed output is not a
// reason to stop.
bool Renderer::PumpEvents() {
    // A headless renderer has no window events but still takes the app's own (tests send focus
    // and background events through the dummy driver).
    if (!impl_->open || !impl_->videoInit) return !impl_->quit;
    SDL_Event e;
    while (Sdl().SDL_PollEvent(&e))
        HandleEvent(*this, *impl_, e);
    return !impl_->quit;
}

bool Renderer::quitRequested() const {
    return impl_->quit;
}
void Renderer::RequestQuit() {
    impl_->quit = true;
}
void Renderer::setKeyListener(std::function<void(Key)> listener) {
    impl_->keyListener = std::move(listener);
}
bool Renderer::suspended() const {
    return impl_->focusLost || impl_->minimized || impl_->background;
}
// Queues a made-up event that takes the same path as a real one, so it has no effect until the
// next PumpEvents() or WaitForEvents(). Without video started it is dropped.
void Renderer::Post(Signal signal) {
    if (!impl_->videoInit) return;
    // Zeroed, so that a posted key carries no modifier and does not look like a repeat, which
    // HandleEvent() would skip.
    SDL_Event e{};
    auto window = [&](SDL_WindowEventID id) {
        e.type = SDL_WINDOWEVENT;
        e.window.event = static_cast<Uint8>(id);
        e.window.windowID = impl_->window ? Sdl().SDL_GetWindowID(impl_->window) : 0;
    };
    auto key = [&](SDL_Keycode k) {
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = k;
    };
    switch (signal) {
        case Signal::FocusLost:
            window(SDL_WINDOWEVENT_FOCUS_LOST);
            break;
        case Signal::FocusGained:
            window(SDL_WINDOWEVENT_FOCUS_GAINED);
            break;
        case Signal::Minimized:
            window(SDL_WINDOWEVENT_MINIMIZED);
            break;
        case Signal::Restored:
            window(SDL_WINDOWEVENT_RESTORED);
            break;
        case Signal::WillEnterBackground:
            e.type = SDL_APP_WILLENTERBACKGROUND;
            break;
        case Signal::DidEnterForeground:
            e.type = SDL_APP_DIDENTERFOREGROUND;
            break;
        case Signal::KeyBack:
            key(SDLK_ESCAPE);
            break;
        case Signal::KeyConfirm:
            // Return has no Renderer::Key of its own, so this has an effect just while a question
            // is up.
            key(SDLK_RETURN);
            break;
        case Signal::KeyPause:
            key(SDLK_p);
            break;
        case Signal::KeyMute:
            key(SDLK_m);
            break;
        case Signal::KeyFullscreen:
            key(SDLK_F11);
            break;
        case Signal::KeyFrameTimes:
            key(SDLK_F3);
            break;
    }
    Sdl().SDL_PushEvent(&e);
}

void Renderer::WaitForEvents(int timeoutMs) {
    // The event that ends the wait is handled here: waiting without taking it would leave SDL's
    // end-of-poll marker ahead of it, and the next PumpEvents would miss it.
    SDL_Event e;
    // Handles at most one event; others stay queued for PumpEvents(). Without video it returns at
    // once, not after the timeout.
    if (impl_->videoInit && Sdl().SDL_WaitEventTimeout(&e, timeoutMs))
        HandleEvent(*this, *impl_, e);
}
void Renderer::setFullscreen(bool on) {
    // Remembered even with no window, for openOutput() to apply later.
    impl_->fullscreen = on;
    if (impl_->window)
        Sdl().SDL_SetWindowFullscreen(impl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // Takes up the new size now instead of waiting for the resize event.
    impl_->syncCamera();
}
bool Renderer::fullscreen() const {
    return impl_->fullscreen;
}
void Renderer::Ask(const std::string& question, const std::string& yes, const std::string& no,
                   std::function<void(bool)> answer) {
    // Replaces a question that is still up, whose callback is then dropped uncalled. The two empty
    // boxes are filled in when drawOverlays() first draws the panel.
    impl_->question = Impl::Question{question, yes, no, std::move(answer), {}, {}};
}
bool Renderer::asking() const {
    return impl_->question.has_value();
}
void Renderer::setNotice(const std::string& text) {
    // An empty text takes the notice away.
    impl_->notice = text;
}
void Renderer::Present() {
    impl_->present();
}

void Renderer::LateFrame(float) {
    // Headless frames are drawn on demand, when a screenshot or pixel is asked for or Render() is
    // called.
    if (impl_->headless) return;
    impl_->render();
    impl_->present();
}

Painter& Renderer::painter() {
    return impl_->painter;
}

}  // namespace eng
