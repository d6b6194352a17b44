#pragma once
// The drawing service: `app.Get<eng::Renderer>()`. It owns the window (or, headless, an
// off-screen picture drawn by the software renderer), draws the running scene every frame in
// LateFrame and then the registered passes in order: the world at order 0, the interface at 100.
//
// Headless is the default (tests, command-line runs): nothing shows, screenshots can be saved.
// A window is opened by `Open({.window = true})`; it is resizable and keeps a portrait 9:16 play
// area letterboxed inside it, paced at no more than 60 frames a second (vsync or not). Without a
// size it fits the usable screen. Where SDL offers only its offscreen or dummy video driver
// there is no display: Open fails and the program runs headless.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/render/Painter.h"

namespace eng {

struct RenderSettings {
    bool window = false;  // false: off-screen, software renderer, dummy video driver
    int width = 540;      // window or picture size in pixels; a window of 0 x 0 fits the screen
    int height = 960;
    std::string title = "Latchworks";
    bool vsync = true;
    bool accelerated = true;  // try the device's accelerated renderer first (window only)
    std::string fontPath;     // empty: as FindFontFile finds it
};

// The font file text is drawn with: `configured` when it names a file, else LATCHWORKS_FONT,
// else DejaVu Sans from the content's fonts/ folder, from fonts/ beside the program (the build
// copies it there), or from the usual system folders; empty when none is there.
std::string FindFontFile(const std::string& configured = {});

class Renderer : public System {
public:
    static constexpr int kWorldPass = 0;
    static constexpr int kInterfacePass = 100;

    explicit Renderer(App& app);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;

    // Opens (or reopens) the output. Returns false, with a log line, when no output could be
    // made; a renderer that is not open draws nothing. The first draw opens headless defaults.
    // Textures made from pixels or files keep their handles across a reopen.
    bool Open(const RenderSettings& settings = {});
    // Closes the window or picture; textures keep their handles for the next Open.
    void Close();
    bool isHeadless() const;
    // "software", "opengl", ... of the device renderer in use.
    std::string backendName() const;
    int width() const;
    int height() const;
    // Headless only: changes the picture size (the camera follows).
    void Resize(int width, int height);

    // ---- passes drawn after the scene, lowest order first (world 0, interface 100) ----
    int addPass(int order, std::function<void(Painter&)> draw);
    void removePass(int id);

    // Draw the scene's looks as the world pass (on by default).
    void setDrawScene(bool on);
    // A window draws in LateFrame of every frame; a headless renderer draws on demand (Render,
    // SaveScreenshot, ReadPixel of a frame not drawn yet). Helpers that are invisible in play
    // (path switches, bounds) show, faintly, where a ViewSettings asks for them.

    // Draws one frame now (scene and passes) without presenting it.
    void Render();
    // Writes the last drawn frame as PNG (draws one first if none has been drawn). Returns false
    // with a log line when the file cannot be written.
    bool SaveScreenshot(const std::string& path);
    // Colour of a pixel of the last drawn frame (window pixels); transparent outside.
    Color ReadPixel(int x, int y);

    // Wall time spent drawing frames (Render, the frame drawn in LateFrame) and presenting them
    // (the wait for the next 1/60 s slot included) since the last call, in seconds.
    struct PhaseTimes {
        double drawing = 0, presenting = 0;
    };
    PhaseTimes takePhaseTimes();

    // Device calls and triangles of the last drawn frame.
    int lastDrawCalls() const;
    int lastTriangles() const;

    // ---- windowed play ----
    // Handles window and input events: resizes, quit, mouse and touch as app pointer input,
    // F11 / Alt+Enter (fullscreen), focus, minimising and the app's trips to the background.
    // Keys for the game go to the key listener. Returns false once the user asked to quit.
    bool PumpEvents();
    bool quitRequested() const;
    void RequestQuit();
    enum class Key { Back, Pause, Mute, FrameTimes };  // Escape or Android Back; P; M; F3
    void setKeyListener(std::function<void(Key)> listener);
    // The window has lost focus or is minimised, or the app is in the background.
    bool suspended() const;
    // Puts the platform's event for `signal` on SDL's queue, handled by the next PumpEvents as
    // if it came from the system (headless too).
    enum class Signal {
        FocusLost,
        FocusGained,
        Minimized,
        Restored,
        WillEnterBackground,
        DidEnterForeground,
        KeyBack,
        KeyConfirm,
        KeyPause,
        KeyMute,
        KeyFullscreen,
        KeyFrameTimes,
    };
    void Post(Signal signal);
    // Sleeps until an event arrives or `timeoutMs` passes.
    void WaitForEvents(int timeoutMs);
    void setFullscreen(bool on);
    bool fullscreen() const;
    // A small question drawn over the picture with two answers (Enter or a tap on `yes`; Escape
    // or a tap on `no`). Pointer input goes to the answers only until one is given.
    void Ask(const std::string& question, const std::string& yes, const std::string& no,
             std::function<void(bool yes)> answer);
    bool asking() const;
    // One line shown over the picture ("Paused"); empty hides it.
    void setNotice(const std::string& text);
    // Shows the drawn frame and waits for the next 1/60 s slot when vsync is not available. A
    // window already presents in LateFrame; calling this again for the same frame does nothing.
    void Present();

    // ---- textures ----
    // From 8-bit RGBA rows (width * 4 bytes each).
    TextureHandle CreateTexture(int width, int height, const uint8_t* rgba);
    // A PNG file; paths are relative to the content folder unless absolute. Cached by path.
    TextureHandle LoadTexture(const std::string& path);
    // A procedural texture by name ("CaveRock", "Laser", "Beam", "Beam0".."Beam3", "Rope",
    // "Chain"), or a PNG file (a name ending in ".png"). Empty handle for unknown names.
    TextureHandle NamedTexture(const std::string& name);
    void DestroyTexture(TextureHandle texture);
    Vec2 textureSize(TextureHandle texture) const;

    // ---- System ----
    void LateFrame(float dt) override;
    int order() const override { return 1000; }

    // The painter of the frame being drawn (valid inside passes).
    Painter& painter();

    struct Impl;

private:
    App& app_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
