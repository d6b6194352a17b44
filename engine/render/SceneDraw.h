#pragma once
// Engine-internal: draws the running scene's looks, lines and particles, back to front.
#include <vector>

#include "engine/core/App.h"
#include "engine/render/LookDraw.h"

namespace eng {

class Renderer;
class Look;
class LineRenderer;
class ParticleSystem;
class ViewSettings;

// Every active look and line of the app, kept by their components as they turn on and off.
class RenderRegistry {
public:
    explicit RenderRegistry(App&) {}
    void add(Look* l);
    void remove(Look* l);
    void add(LineRenderer* l);
    void remove(LineRenderer* l);
    std::vector<Ref<Look>>& looks() { return looks_; }
    std::vector<Ref<LineRenderer>>& lines() { return lines_; }
    uint32_t nextSeed() { return ++seed_; }
    // Active view settings; any asking for helpers turns them on.
    std::vector<Ref<ViewSettings>> views;
    bool helpersWanted() const;

private:
    std::vector<Ref<Look>> looks_;
    std::vector<Ref<LineRenderer>> lines_;
    uint32_t seed_ = 0;
};

class SceneDraw {
public:
    void Draw(Painter& p, App& app, Renderer& renderer);
    // The device textures are gone (the output was reopened).
    void forgetTextures() { background_ = {}; }

private:
    struct Item {
        float z;
        int rank;
        int order;
        int index;  // into looks_ / lines_ / systems_ by type
        int type;   // 0 look, 1 line, 2 particles
    };
    std::vector<Item> items_;
    std::vector<LookInstance> instances_;
    std::vector<LookInstance> run_;
    std::vector<LineRenderer*> lines_;
    std::vector<ParticleSystem*> systems_;
    using ParticleDrawFn = void (*)(Painter&, const ParticleSystem&, float);
    std::vector<ParticleDrawFn> styles_;  // per system: the style of a look on it, or none
    // The cave behind the level, kept as a picture until the camera changes.
    TextureHandle background_;
    Rect backgroundViewport_;
    Vec2 backgroundCenter_, backgroundSize_;
};

// Fills a look's drawing data from its component.
void FillInstance(const Look& look, LookInstance& out, float time, bool helpers);

}  // namespace eng
