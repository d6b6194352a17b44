#pragma once
// Play in a window, one frame at a time: events, then a frame of real time unless the game is
// held. Focus lost, minimised or sent to the background: game time, sound and physics stop and
// the loop waits for events until the window returns. P pauses the same way with the frame
// still shown. Escape (Android Back) closes the open page, or on the bare level asks before
// quitting. F11 and Alt+Enter toggle fullscreen (the renderer does that). F3 shows the frame
// times over the picture.
#include <chrono>
#include <functional>

#include "engine/core/App.h"
#include "engine/ui/FrameMeter.h"

namespace eng {

class Renderer;

class WindowPlay {
public:
    explicit WindowPlay(App& app);
    ~WindowPlay();
    WindowPlay(const WindowPlay&) = delete;

    // One turn of the loop. False once the player has quit.
    bool Tick();

    bool held() const;  // no game time passes: suspended or paused
    bool paused() const { return paused_; }
    void setPaused(bool on);

    // M: the program decides what muting means (and where it is kept).
    std::function<void()> onMute;
    // A held game wakes for events, or after this long at the latest.
    int heldWaitMs = 250;

    // Times every frame that runs (held turns are not frames); its onFrame sees each one.
    FrameMeter& frameMeter() { return meter_; }

private:
    void back();
    void holdSound(bool hold);

    App& app_;
    Renderer& renderer_;
    FrameMeter meter_;
    bool paused_ = false;
    bool soundHeld_ = false;
    std::chrono::steady_clock::time_point last_;
};

}  // namespace eng
