// The pointer: presses and releases picked against the scene and delivered as events.
#include "engine/core/App.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/AppTiming.h"
#include "engine/core/Static.h"

namespace eng {

// ---------------- pointer ----------------

void App::PointerDown(Vec2 screen) {
    // Only queued here: picking waits for deliverPointer, so the press is tested against the scene
    // as it stands then.
    pointerQueue_.push_back({true, screen});
}
void App::PointerUp(Vec2 screen) {
    pointerQueue_.push_back({false, screen});
}

Object* App::PickAt(Vec2 screen) {
    int bestPriority = 1 << 30;
    float bestDepth = 0;
    Object* best = nullptr;
    for (PointerPicker* p : pickers_) {
        // The early exit needs pickers_ in ascending priority order. After a hit, only pickers of
        // equal priority still compete, by smaller depth; on equal depth the earlier one stays.
        if (best && p->priority() > bestPriority) break;
        float depth = 0;
        Object* o = p->Pick(screen, depth);
        if (o && (!best || depth < bestDepth)) {
            best = o;
            bestDepth = depth;
            bestPriority = p->priority();
        }
    }
    return best;
}

static PointerEvent MakeEvent(App& app, Vec2 screen, Object* pressed) {
    PointerEvent e;
    e.screen = screen;
    e.reference = app.camera().ScreenToReference(screen);
    e.world = app.camera().ScreenToWorld(screen);
    e.pressed = pressed;
    return e;
}

// Handlers may add or destroy components, so the loop runs over a copied list of Refs. The enabled
// check comes just before each call, so a component disabled by an earlier handler is skipped.
template <class Fn>
static void ForEachEnabled(Object* o, Fn fn) {
    std::vector<Ref<Component>> comps;
    for (auto& c : o->components())
        comps.emplace_back(c.get());
    for (auto& r : comps)
        if (Component* c = r.get())
            if (c->isActiveAndEnabled()) fn(c);
}

void App::PressObject(Object* obj) {
    // Stored even when the object is inactive and gets no event, so a later ReleasePointer still
    // finds it.
    pressedObject_ = obj;
    if (!obj || !obj->activeInHierarchy()) return;
    Vec2 screen = camera_.WorldToScreen(obj->transform().position());
    PointerEvent e = MakeEvent(*this, screen, obj);
    ForEachEnabled(obj, [&](Component* c) { c->OnPointerDown(e); });
}

void App::ReleasePointer() {
    Object* obj = pressedObject_.get();
    // Cleared before the handlers run, so a press made inside one is not wiped afterwards.
    pressedObject_ = nullptr;
    if (!obj) return;
    Vec2 screen = camera_.WorldToScreen(obj->transform().position());
    PointerEvent e = MakeEvent(*this, screen, obj);
    ForEachEnabled(obj, [&](Component* c) { c->OnPointerUp(e); });
    if (obj->activeInHierarchy()) ForEachEnabled(obj, [&](Component* c) { c->OnPointerClick(e); });
}

void App::deliverPointer() {
    // Taking the queue first means events queued by a handler wait for the next delivery.
    auto queue = std::move(pointerQueue_);
    pointerQueue_.clear();
    for (auto& a : queue) {
        if (a.down) {
            Object* o = PickAt(a.screen);
            // A press on nothing stores null, which makes the matching release do nothing.
            pressedObject_ = o;
            if (!o) continue;
            PointerEvent e = MakeEvent(*this, a.screen, o);
            ForEachEnabled(o, [&](Component* c) { c->OnPointerDown(e); });
        } else {
            Object* o = pressedObject_.get();
            pressedObject_ = nullptr;
            if (!o) continue;
            PointerEvent e = MakeEvent(*this, a.screen, o);
            ForEachEnabled(o, [&](Component* c) { c->OnPointerUp(e); });
            // Pressing A and releasing over B gives A its OnPointerUp but no click.
            if (o->activeInHierarchy() && PickAt(a.screen) == o)
                ForEachEnabled(o, [&](Component* c) { c->OnPointerClick(e); });
        }
    }
}

}  // namespace eng
