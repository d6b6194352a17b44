/*
 * Draws the scene from back to front: a cached background, then looks, lines and particle systems
 * merged into one sorted list, then captions. Components are held in RenderRegistry through
 * references that turn empty when their component goes, and SceneDraw::Draw clears those out
 * before using the rest. FillInstance flattens a visible look into a LookInstance; an item holds
 * the sort values and an index into the list for its type. These lists are refilled by each Draw
 * and point into live components, so nothing in them may be used after those components are gone.
 */
#include "engine/render/SceneDraw.h"

#include <algorithm>

#include "engine/physics/ParticleSystem.h"
#include "engine/render/LevelBounds.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Look.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

namespace eng {

namespace {
// Fills the gap with the last entry, so removal is quick but the order of the list changes. Raw
// pointers are compared, which also finds an entry whose reference no longer resolves.
template <class T>
void RemoveFrom(std::vector<Ref<T>>& v, T* item) {
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].raw() == item) {
            v[i] = v.back();
            v.pop_back();
            return;
        }
}
// Adding a registered component again does nothing. An entry with the same address but an empty
// reference does not count, because a new component may have been given the memory of a dead one.
template <class T>
void AddTo(std::vector<Ref<T>>& v, T* item) {
    for (auto& r : v)
        if (r.raw() == item && r.get()) return;
    v.emplace_back(item);
}
}  // namespace

void RenderRegistry::add(Look* l) {
    AddTo(looks_, l);
}
void RenderRegistry::remove(Look* l) {
    RemoveFrom(looks_, l);
}
void RenderRegistry::add(LineRenderer* l) {
    AddTo(lines_, l);
}
void RenderRegistry::remove(LineRenderer* l) {
    RemoveFrom(lines_, l);
}

// One view asking for helpers turns them on for the whole scene.
bool RenderRegistry::helpersWanted() const {
    for (const auto& v : views)
        if (v && v->showHelpers) return true;
    return false;
}

// Copies what drawing needs out of the look and its transform, so that the draw functions work
// from plain values.
void FillInstance(const Look& look, LookInstance& d, float time, bool helpers) {
    const Transform& t = look.transform();
    Vec3 pos = t.position();
    Vec3 scale = t.lossyScale();
    d.kind = look.kind;
    d.position = pos.xy();
    Quat q = t.rotation();
    d.angleDeg = q.eulerAngles().z;
    d.scale = {scale.x, scale.y};
    // The local axes in the view plane. An axis turned towards the viewer would vanish; it is
    // then taken square to the other one, keeping its side (a figure turned to face the viewer
    // still shows, facing its last way).
    Vec3 x3 = q * Vec3{1, 0, 0}, y3 = q * Vec3{0, 1, 0};
    Vec2 x2 = x3.xy(), y2 = y3.xy();
    // Below 0.35 the axis is tilted about 70 degrees or more out of the view plane. The other axis
    // turned a quarter replaces it: (1, 0) gives (0, 1). Both cannot be this short at once, since
    // the two are square to each other in space.
    if (y2.length() < 0.35f) y2 = Vec2{-x2.y, x2.x}.normalized();
    if (x2.length() < 0.35f) {
        Vec2 side = Vec2{y2.y, -y2.x}.normalized();
        // Turned 100 degrees about the vertical, x3.x is -0.17, so the figure is drawn facing
        // left. Exactly edge-on, rounding noise within 0.001 counts as facing right.
        x2 = x3.x < 0 && std::fabs(x3.x) > 1e-3f ? -side : side;
    }
    // Unit length again, so that tilt does not shrink the look and the scale alone sets its size.
    x2 = x2.normalized();
    y2 = y2.normalized();
    bool flip = false;
    // The flip comes from a SpriteRenderer on the same object and mirrors the x axis alone; with
    // several, the last one decides.
    for (auto& c : look.object().components())
        if (auto* sprite = dynamic_cast<SpriteRenderer*>(c.get())) flip = sprite->flipX;
    d.axes = true;
    d.axisX = x2 * (flip ? -scale.x : scale.x);
    d.axisY = y2 * scale.y;
    d.size = look.size;
    d.color = look.resolvedColor(Color::Clear());
    d.color2 = look.color2;
    d.costume = look.currentCostume();
    d.variant = look.variant;
    d.picture = look.picture;
    d.direction = look.direction;
    bool figure = look.kind.info().figure;
    float poseTime = 0;
    // Figures take their pose and its clock from currentPose; other looks use the pose set on
    // them, timed by activeTime.
    d.pose = figure ? look.currentPose(&poseTime) : look.pose;
    d.poseTime = figure ? poseTime : look.activeTime();
    d.activeTime = look.activeTime();
    d.time = time;
    d.param = look.param;
    // Points at the look's own string, so the instance must not outlive the look.
    d.text = &look.text;
    d.outline = look.outline;
    d.shadow = look.shadow;
    d.helpers = helpers;
    d.seed = look.seed();
}

void SceneDraw::Draw(Painter& p, App& app, Renderer& renderer) {
    float time = static_cast<float>(app.time());
    const Camera& cam = app.camera();
    const Rect& vp = cam.viewport();
    // The background is redrawn when the viewport, the camera or the window size changes. The size
    // test also catches a texture that has been lost, since textureSize then reports 0 x 0.
    bool same = background_ && vp.x == backgroundViewport_.x && vp.y == backgroundViewport_.y &&
                vp.w == backgroundViewport_.w && vp.h == backgroundViewport_.h &&
                cam.worldCenter() == backgroundCenter_ && cam.worldSize() == backgroundSize_ &&
                renderer.textureSize(background_) == Vec2(static_cast<float>(cam.windowWidth()),
                                                          static_cast<float>(cam.windowHeight()));
    if (!same) {
        if (background_) renderer.DestroyTexture(background_);
        background_ = {};
        p.beginLayer();
        // Drawn at time 0 because the stored picture stands still until the next change of view.
        if (auto backdrop = LookKinds::Backdrop()) backdrop(p, renderer, 0);
        background_ = p.endLayerAsTexture();
        backgroundViewport_ = vp;
        backgroundCenter_ = cam.worldCenter();
        backgroundSize_ = cam.worldSize();
    }
    // If no texture could be made, the backdrop is drawn directly on each frame, with the running
    // time.
    if (background_)
        p.image(background_, {0, 0, static_cast<float>(cam.windowWidth()),
                              static_cast<float>(cam.windowHeight())});
    else if (auto backdrop = LookKinds::Backdrop())
        backdrop(p, renderer, time);

    // Clearing keeps the storage, so a steady scene does not allocate these lists anew on every
    // frame.
    items_.clear();
    instances_.clear();
    lines_.clear();
    systems_.clear();
    styles_.clear();

    auto& reg = app.Get<RenderRegistry>();
    bool helpers = reg.helpersWanted();
    auto& looks = reg.looks();
    // Drop entries whose component is gone.
    looks.erase(std::remove_if(looks.begin(), looks.end(), [](const Ref<Look>& r) { return !r; }),
                looks.end());
    for (auto& ref : looks) {
        Look* l = ref.get();
        if (!l->isActiveAndEnabled() || !l->visible()) continue;
        const LookKindInfo& info = l->kind.info();
        if (!info.draw && !info.drawRun) continue;  // draws nothing, or styles its particles
        LookInstance d;
        FillInstance(*l, d, time, helpers);
        int idx = static_cast<int>(instances_.size());
        instances_.push_back(d);
        // The last value is the item's type: 0 for a look, 1 for a line, 2 for a particle system.
        // The index counts within that type's own list.
        items_.push_back({l->transform().position().z, info.layer, l->order, idx, 0});
    }
    auto& lines = reg.lines();
    lines.erase(
        std::remove_if(lines.begin(), lines.end(), [](const Ref<LineRenderer>& r) { return !r; }),
        lines.end());
    for (auto& ref : lines) {
        LineRenderer* l = ref.get();
        if (!l->isActiveAndEnabled() || l->positionCount() < 2) continue;
        // The first point gives the depth of the whole line.
        float z = l->worldPoint(0).z;
        items_.push_back({z, kLineLayer, 0, static_cast<int>(lines_.size()), 1});
        lines_.push_back(l);
    }
    if (auto* ps = app.Find<ParticleSystems>()) {
        for (ParticleSystem* s : ps->all()) {
            if (!s || !s->isActiveAndEnabled() || s->particleCount() == 0) continue;
            ParticleDrawFn style = nullptr;
            // A look on the same object may supply the particles' drawing; the last such look
            // wins, and without one DrawParticles is used.
            for (auto& c : s->object().components())  // no list made per system each frame
                if (auto* l = dynamic_cast<Look*>(c.get()); l && l->kind.info().drawParticles)
                    style = l->kind.info().drawParticles;
            items_.push_back({s->transform().position().z, kParticleLayer, 0,
                              static_cast<int>(systems_.size()), 2});
            systems_.push_back(s);
            styles_.push_back(style);
        }
    }
    // Smaller z is drawn first and ends up behind. At z 0, rank 2 still comes before rank 0 at z
    // 1. Ties keep the order of collection, so equal items do not swap places between frames while
    // the registry is unchanged.
    std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        if (a.z != b.z) return a.z < b.z;
        if (a.rank != b.rank) return a.rank < b.rank;
        return a.order < b.order;
    });

    // The index is advanced inside the branches, because a run uses up several items at once.
    for (size_t i = 0; i < items_.size();) {
        const Item& it = items_[i];
        if (it.type == 1) {
            DrawLine(p, renderer, *lines_[static_cast<size_t>(it.index)]);
            ++i;
            continue;
        }
        if (it.type == 2) {
            const ParticleSystem& system = *systems_[static_cast<size_t>(it.index)];
            if (ParticleDrawFn style = styles_[static_cast<size_t>(it.index)])
                style(p, system, time);
            else
                DrawParticles(p, system);
            ++i;
            continue;
        }
        const LookInstance& d = instances_[static_cast<size_t>(it.index)];
        const LookKindInfo& info = d.kind.info();
        if (info.drawRun) {
            // Every look of this kind that follows at this depth together.
            run_.clear();
            // Starting at i itself makes the run at least one long, so the loop moves on. Three
            // looks of one kind followed by another at the same depth give a run of three. A
            // different item in between splits the run, which keeps the sorted order.
            size_t j = i;
            while (j < items_.size() && items_[j].type == 0 && items_[j].z == it.z &&
                   instances_[static_cast<size_t>(items_[j].index)].kind == d.kind) {
                run_.push_back(instances_[static_cast<size_t>(items_[j].index)]);
                ++j;
            }
            info.drawRun(p, run_.data(), static_cast<int>(run_.size()));
            i = j;
            continue;
        }
        // Set for certain here: looks with neither draw nor drawRun were left out when collecting,
        // and drawRun was handled above.
        info.draw(p, d);
        ++i;
    }
    // Captions last, so they read over everything.
    for (const LookInstance& d : instances_)
        if (d.text && !d.text->empty() && d.kind.info().caption) DrawCaption(p, d, *d.text);
}

}  // namespace eng
