#pragma once
// Repeating timers for visual effects, by id: a callback every `interval` seconds of game time,
// `count` times, then the timer ends by itself. Each timer belongs to a component; a destroyed
// owner ends its timers silently. Ticks run in the frame phase after the per-frame calls.
#include <functional>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Object.h"

namespace eng {

class EffectTimers : public System {
public:
    explicit EffectTimers(App& app);

    // Returns the timer's id (never -1). A count below 1 makes a timer that never ticks.
    int Add(Component& owner, float interval, int count, std::function<void()> tick);
    // False when no timer has that id any more.
    bool Remove(int id);
    bool IsRunning(int id) const;
    size_t runningCount() const { return timers_.size(); }

    void Frame(float dt) override;
    void BeforeSceneUnload() override { timers_.clear(); }

private:
    struct Timer {
        int id;
        Ref<Component> owner;
        float interval;
        double due;  // game time of the next tick
        int left;
        std::function<void()> tick;
    };
    App& app_;
    std::vector<Timer> timers_;
    std::vector<Timer> added_;  // made during a tick; joined after it
    int nextId_ = 1;
    bool ticking_ = false;
};

}  // namespace eng
