/*
 * Runs counted, repeating callbacks against the app's game time. Add and Remove edit the timer
 * list directly between frames; while Frame is ticking, additions go to a second list and removals
 * only zero the remaining count. Frame then sweeps ended and ownerless timers and merges the
 * additions.
 */
#include "engine/core/EffectTimers.h"

#include <algorithm>

namespace eng {

EffectTimers::EffectTimers(App& app) : app_(app) {}

int EffectTimers::Add(Component& owner, float interval, int count, std::function<void()> tick) {
    const int id = nextId_++;
    Timer t{id,
            Ref<Component>(&owner),
            std::max(interval, 0.0f),
            app_.time() + std::max(interval, 0.0f),
            count,
            std::move(tick)};
    (ticking_ ? added_ : timers_).push_back(std::move(t));
    return id;
}

bool EffectTimers::Remove(int id) {
    for (auto* list : {&timers_, &added_})
        for (auto& t : *list)
            if (t.id == id && t.left > 0) {
                t.left = 0;  // swept after the tick loop, so removing inside a tick is safe
                if (!ticking_)
                    list->erase(std::remove_if(list->begin(), list->end(),
                                               [](const Timer& x) { return x.left <= 0; }),
                                list->end());
                // Returning at once matters, because the erase above invalidates the iterators of
                // both the loop and t.
                return true;
            }
    return false;
}

bool EffectTimers::IsRunning(int id) const {
    for (auto* list : {&timers_, &added_})
        for (auto& t : *list)
            if (t.id == id) return t.left > 0 && t.owner;
    // A timer whose owner is gone counts as stopped even before Frame sweeps it.
    return false;
}

void EffectTimers::Frame(float dt) {
    const double now = app_.time();
    ticking_ = true;
    for (size_t i = 0; i < timers_.size(); ++i) {
        if (Component* owner = timers_[i].owner.get();
            owner && owner->gameObject() && app_.standsStill(*owner->gameObject())) {
            timers_[i].due += dt;  // a standing world's effects wait
            continue;
        }
        // Index access: a tick may add timers (kept aside) but never moves this list.
        while (timers_[i].left > 0 && timers_[i].owner && timers_[i].due <= now + 1e-9) {
            timers_[i].left -= 1;
            timers_[i].due += timers_[i].interval > 0 ? timers_[i].interval : 1e9;
            auto tick = timers_[i].tick;  // the callback may remove its own timer
            if (tick) tick();
        }
    }
    ticking_ = false;
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                 [](const Timer& t) { return t.left <= 0 || !t.owner; }),
                  timers_.end());
    // A timer added and removed within the same tick phase has no count left and is dropped here.
    for (auto& t : added_)
        if (t.left > 0) timers_.push_back(std::move(t));
    added_.clear();
}

}  // namespace eng
