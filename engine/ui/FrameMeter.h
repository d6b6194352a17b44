#pragma once
// What each frame of a running app costs in wall time: simulating (the frame's game logic and
// physics), drawing and presenting (the wait for the next 1/60 s slot included), measured with
// the steady clock around the frame. F3 in a window shows a small overlay on top of everything:
// the smoothed frame time, frames per second, the phases, and the drops (awake / all dynamic
// bodies of the 2D world).
#include <chrono>
#include <functional>
#include <string>

#include "engine/core/App.h"

namespace eng {

class Renderer;

struct FrameTiming {
    long long frame = 0;  // the app's frame count after the frame
    double simulationMs = 0, drawingMs = 0, presentMs = 0;
};

class FrameMeter {
public:
    explicit FrameMeter(App& app);
    ~FrameMeter();
    FrameMeter(const FrameMeter&) = delete;

    // Around one frame: what the renderer did in between belongs to the frame it ends. Drawing
    // done between frames (a screenshot) counts towards the next frame's drawing.
    void beginFrame();
    FrameTiming endFrame();

    void setOverlay(bool on);
    bool overlay() const { return overlayPass_ != 0; }

    // Every measured frame, as it ends.
    std::function<void(const FrameTiming&)> onFrame;

    // Smoothed over the last few dozen frames.
    double framesPerSecond() const { return frameMs_ > 0 ? 1000.0 / frameMs_ : 0; }

private:
    using Clock = std::chrono::steady_clock;
    void drawOverlay(class Painter& painter);

    App& app_;
    Renderer& renderer_;
    Clock::time_point started_, lastEnd_;
    bool hasLastEnd_ = false;
    double carriedDrawing_ = 0, carriedPresent_ = 0;
    double frameMs_ = 0, simulationMs_ = 0, drawingMs_ = 0, presentMs_ = 0;
    int overlayPass_ = 0;
    std::string overlayText_;  // refreshed a few times a second so it can be read
    Clock::time_point overlayRefreshed_;
};

}  // namespace eng
