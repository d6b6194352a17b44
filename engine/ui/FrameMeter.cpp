/*
 * Splits the wall time of a frame into simulation, drawing and presenting, keeps running averages
 * and can draw them over the game. beginFrame and endFrame must bracket each frame in turn: the
 * first sets aside the renderer time spent since the previous frame, the second adds it to this
 * one's figures. The overlay is a renderer pass, and its id doubles as the on/off state.
 */
#include "engine/ui/FrameMeter.h"

#include <algorithm>
#include <cstdio>

#include "engine/physics/Physics2D.h"
#include "engine/render/Renderer.h"

namespace eng {

namespace {
constexpr double kSmoothing = 0.05;    // weight of the newest frame in the running averages
constexpr int kOverlayPass = 1 << 20;  // after every pass of the game
constexpr auto kOverlayRefresh = std::chrono::milliseconds(250);

void Smooth(double& average, double sample, bool first) {
    // The first sample seeds the average, so it does not climb slowly from 0. Later ones move it
    // by a twentieth: 16 followed by 36 gives 17.
    average = first ? sample : average + (sample - average) * kSmoothing;
}
}  // namespace

FrameMeter::FrameMeter(App& app) : app_(app), renderer_(app.Get<Renderer>()) {}

FrameMeter::~FrameMeter() {
    // The pass holds a pointer to this meter, so it has to go first; the renderer must still exist
    // here.
    setOverlay(false);
}

void FrameMeter::beginFrame() {
    // Taken before the clock starts: this time lies outside the measured total and must not be
    // subtracted from the simulation.
    Renderer::PhaseTimes before = renderer_.takePhaseTimes();
    carriedDrawing_ = before.drawing;
    carriedPresent_ = before.presenting;
    started_ = Clock::now();
}

FrameTiming FrameMeter::endFrame() {
    const Clock::time_point now = Clock::now();
    Renderer::PhaseTimes inside = renderer_.takePhaseTimes();
    const double total = std::chrono::duration<double>(now - started_).count();
    FrameTiming t;
    t.frame = app_.frameCount();
    // Simulation is what remains: 16 ms in total with 4 drawing and 9 presenting leaves 3. The
    // floor at 0 absorbs small differences between the separate measurements.
    t.simulationMs = std::max(0.0, total - inside.drawing - inside.presenting) * 1000;
    t.drawingMs = (inside.drawing + carriedDrawing_) * 1000;
    t.presentMs = (inside.presenting + carriedPresent_) * 1000;

    // The frame time is the interval between frames (what the player sees); the first frame
    // has only its own cost.
    const bool first = !hasLastEnd_;
    const double interval =
        first ? total * 1000 : std::chrono::duration<double, std::milli>(now - lastEnd_).count();
    lastEnd_ = now;
    hasLastEnd_ = true;
    Smooth(frameMs_, interval, first);
    Smooth(simulationMs_, t.simulationMs, first);
    Smooth(drawingMs_, t.drawingMs, first);
    Smooth(presentMs_, t.presentMs, first);
    // Runs after the averages are updated, so a callback reading them sees this frame included.
    if (onFrame) onFrame(t);
    return t;
}

void FrameMeter::setOverlay(bool on) {
    // Without this check a second switch-on would add another pass and lose the id of the first.
    if (on == overlay()) return;
    if (!on) {
        renderer_.removePass(overlayPass_);
        overlayPass_ = 0;
        return;
    }
    // Empty text makes drawOverlay format new figures at once instead of showing those from before
    // it was switched off.
    overlayText_.clear();
    overlayPass_ = renderer_.addPass(kOverlayPass, [this](Painter& p) { drawOverlay(p); });
}

void FrameMeter::drawOverlay(Painter& painter) {
    const Clock::time_point now = Clock::now();
    if (overlayText_.empty() || now - overlayRefreshed_ >= kOverlayRefresh) {
        overlayRefreshed_ = now;
        // Both stay 0 when the app has no 2D physics world.
        int awake = 0, drops = 0;
        if (auto* world = app_.Find<PhysicsWorld2D>()) drops = world->dynamicBodyCount(&awake);
        char buf[192];
        std::snprintf(buf, sizeof buf,
                      "%.1f ms  %.0f fps\nsim %.2f  draw %.2f  present %.2f ms\ndrops %d awake / "
                      "%d",
                      frameMs_, framesPerSecond(), simulationMs_, drawingMs_, presentMs_, awake,
                      drops);
        overlayText_ = buf;
    }
    const Rect area = app_.camera().viewport();
    // A play area 1080 pixels wide gives 2, hence 34-pixel text; the floor of 1 keeps the sizes
    // above zero.
    const float unit = std::max(area.w, 1.0f) / 540.0f;  // 1 at a 540-pixel-wide play area
    const float size = 17 * unit, pad = 8 * unit;
    const Vec2 extent = painter.measureText(overlayText_, size);
    const Rect panel{area.x + pad, area.y + pad, extent.x + 2 * pad, extent.y + 2 * pad};
    painter.roundedRect(panel, 6 * unit, {0, 0, 0, 0.62f});
    painter.text(overlayText_, {panel.x + pad, panel.y + pad}, size, {0.75f, 1.0f, 0.7f, 1});
}

}  // namespace eng
