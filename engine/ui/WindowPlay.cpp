#include "engine/ui/WindowPlay.h"

#include <algorithm>

#include "engine/audio/Audio.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Pages.h"

namespace eng {

namespace {
constexpr float kMinStep = 0.001f;  // seconds of game time per frame, at least and at most
constexpr float kMaxStep = 0.1f;
}  // namespace

WindowPlay::WindowPlay(App& app) : app_(app), renderer_(app.Get<Renderer>()), meter_(app) {
    last_ = std::chrono::steady_clock::now();
    renderer_.setKeyListener([this](Renderer::Key key) {
        switch (key) {
            case Renderer::Key::Back:
                back();
                break;
            case Renderer::Key::Pause:
                setPaused(!paused_);
                break;
            case Renderer::Key::Mute:
                if (onMute) onMute();
                break;
            case Renderer::Key::FrameTimes:
                meter_.setOverlay(!meter_.overlay());
                break;
        }
    });
}

WindowPlay::~WindowPlay() {
    renderer_.setKeyListener(nullptr);
    holdSound(false);
}

bool WindowPlay::held() const {
    return paused_ || renderer_.suspended();
}

void WindowPlay::setPaused(bool on) {
    paused_ = on;
    renderer_.setNotice(on ? "Paused" : "");
}

void WindowPlay::back() {
    if (CloseTopPage(app_)) return;
    renderer_.Ask("Quit Latchworks?", "Quit", "Keep playing", [this](bool quit) {
        if (quit) renderer_.RequestQuit();
    });
}

void WindowPlay::holdSound(bool hold) {
    if (hold == soundHeld_) return;
    soundHeld_ = hold;
    if (auto* audio = app_.Find<AudioSystem>()) audio->setPaused(hold);
}

bool WindowPlay::Tick() {
    if (!renderer_.PumpEvents()) return false;
    bool hold = held() || renderer_.asking();
    holdSound(hold);
    if (hold) {
        // Nothing moves: show the frame (with the notice or question) where it can be seen, then
        // sleep until something happens. The time held does not count as game time.
        if (!renderer_.suspended()) {
            renderer_.Render();
            renderer_.Present();
        }
        renderer_.takePhaseTimes();  // a held turn is no frame of the game
        renderer_.WaitForEvents(heldWaitMs);
        last_ = std::chrono::steady_clock::now();
        return true;
    }
    auto now = std::chrono::steady_clock::now();
    float dt = std::chrono::duration<float>(now - last_).count();
    last_ = now;
    meter_.beginFrame();
    app_.RunFrame(std::clamp(dt, kMinStep, kMaxStep));
    renderer_.Present();
    meter_.endFrame();
    return true;
}

}  // namespace eng
