// Scheduled calls (`Invoke`) and routines: when they run within a frame and how they stop.
#include "engine/core/App.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/AppTiming.h"
#include "engine/core/Static.h"

namespace eng {

// ---------------- scheduled calls ----------------

void App::scheduleInvoke(Component* target, const std::string& method, float delay) {
    const MethodInfo* m = target->type_ ? target->type_->findMethod(method) : nullptr;
    if (!m) {
        std::string key = target->typeName() + "." + method;
        if (std::find(unknownMethodsLogged_.begin(), unknownMethodsLogged_.end(), key) ==
            unknownMethodsLogged_.end()) {
            unknownMethodsLogged_.push_back(key);
            Log::Error("Invoke: " + target->typeName() + " has no method \"" + method +
                       "\" callable by name");
        }
        return;
    }
    InvokeEntry e{time_ + std::max(0.0f, delay), ++invokeSeq_, Ref<Component>(target), m};
    invokes_.push_back(std::move(e));
    std::push_heap(invokes_.begin(), invokes_.end(), InvokeLater{});
}

void App::cancelInvoke(Component* target, const std::string* method) {
    for (auto& e : invokes_)
        if (e.target.raw() == target && (!method || e.method->name == *method)) e.cancelled = true;
}

bool App::isInvoking(const Component* target, const std::string& method) const {
    for (auto& e : invokes_)
        if (!e.cancelled && e.target.raw() == target && e.target.get() && e.method->name == method)
            return true;
    return false;
}

void App::runInvokes() {
    // Calls scheduled while this runs wait for the next processing, even with delay 0.
    uint64_t limit = invokeSeq_;
    if (worldPaused_) {
        // The calls of a standing world wait: their due time moves on with the clock.
        bool moved = false;
        for (auto& e : invokes_)
            if (componentStandsStill(e.target.get())) {
                e.due += dt_;
                moved = true;
            }
        if (moved) std::make_heap(invokes_.begin(), invokes_.end(), InvokeLater{});
    }
    std::vector<InvokeEntry> later;
    while (!invokes_.empty()) {
        const InvokeEntry& top = invokes_.front();
        if (top.due > time_ + kTimeEpsilon) break;
        std::pop_heap(invokes_.begin(), invokes_.end(), InvokeLater{});
        InvokeEntry e = std::move(invokes_.back());
        invokes_.pop_back();
        if (e.seq > limit) {
            later.push_back(std::move(e));
            continue;
        }
        if (e.cancelled) continue;
        if (Component* c = e.target.get()) e.method->call(*c, MethodArg{});
    }
    for (auto& e : later) {
        invokes_.push_back(std::move(e));
        std::push_heap(invokes_.begin(), invokes_.end(), InvokeLater{});
    }
}

// ---------------- routines ----------------

RoutineHandle App::startRoutine(Component* host, Routine routine) {
    if (!routine.valid()) return {};
    if (!host->object_ || !host->object_->activeInHierarchy()) {
        Log::Warning("StartRoutine: " + host->typeName() + " on inactive object \"" +
                     (host->object_ ? host->object_->name() : std::string("?")) +
                     "\": the routine does not run");
        return {};
    }
    Routine::Handle h = routine.release();
    uint64_t id = ++routineSeq_;
    ++host->hostedRoutines_;
    routines_.push_back({id, h, host, host->lifetime()});
    // The first segment runs now, inside this call.
    runSegment(routines_.size() - 1);
    return {id};
}

void App::killRoutine(RunningRoutine& r) {
    if (r.dead) return;
    r.dead = true;
    if (r.hostLife->alive && r.host->hostedRoutines_ > 0) --r.host->hostedRoutines_;
    // A routine stopped from inside its own segment is destroyed when the segment returns.
    if (r.handle && r.id != executingRoutine_) {
        r.handle.destroy();
        r.handle = {};
    }
}

void App::stopRoutine(Component* host, RoutineHandle h) {
    for (auto& r : routines_)
        if (r.id == h.id && r.host == host && !r.dead) {
            killRoutine(r);
            break;
        }
    if (routineDepth_ == 0) compactRoutines();
}

void App::stopAllRoutines(Component* host) {
    for (auto& r : routines_)
        if (r.host == host && !r.dead) killRoutine(r);
    if (routineDepth_ == 0) compactRoutines();
}

void App::compactRoutines() {
    size_t w = 0;
    for (size_t i = 0; i < routines_.size(); ++i) {
        RunningRoutine& r = routines_[i];
        if (r.dead) {
            if (r.handle) r.handle.destroy();
            continue;
        }
        routines_[w++] = r;
    }
    routines_.resize(w);
}

// Resumes routine `index` once and settles what became of it. `routines_` may grow meanwhile,
// so the slot is looked up again by index afterwards.
void App::runSegment(size_t index) {
    Routine::Handle h = routines_[index].handle;
    uint64_t id = routines_[index].id;
    ++routineDepth_;
    uint64_t outer = executingRoutine_;
    executingRoutine_ = id;
    h.resume();
    executingRoutine_ = outer;
    --routineDepth_;
    RunningRoutine& r = routines_[index];
    bool hostGone = !r.hostLife->alive || !r.host->object_->activeInHierarchy();
    if (!r.dead && (h.done() || hostGone)) killRoutine(r);
    if (r.dead && r.handle) {
        r.handle.destroy();
        r.handle = {};
    }
    if (routineDepth_ == 0) compactRoutines();
}

void App::resumeRoutines(WaitKind phase) {
    size_t n = routines_.size();
    ++routineDepth_;
    for (size_t i = 0; i < n; ++i) {
        if (routines_[i].dead) continue;
        RunningRoutine& r = routines_[i];
        if (!r.hostLife->alive || !r.host->object_->activeInHierarchy()) {
            killRoutine(r);
            continue;
        }
        Routine::promise_type& p = r.handle.promise();
        // A routine whose defining component is gone is dropped instead of resumed.
        if (p.definer && !p.definer->alive) {
            killRoutine(r);
            continue;
        }
        if (componentStandsStill(r.host)) {
            // Waits in seconds are held once a frame, so the routine resumes as late as the
            // world stood still.
            if (phase != WaitKind::FixedStep && p.wait == WaitKind::Seconds) p.resumeAt += dt_;
            continue;
        }
        bool due = false;
        if (phase == WaitKind::FixedStep) {
            due = p.wait == WaitKind::FixedStep && p.suspendFixedTick < fixedTick_;
        } else if (p.wait != WaitKind::FixedStep && p.suspendFrame < frame_) {
            if (p.wait == WaitKind::NextFrame || p.wait == WaitKind::None)
                due = true;
            else if (p.wait == WaitKind::Seconds)
                due = time_ + kTimeEpsilon >= p.resumeAt;
            else if (p.wait == WaitKind::Until)
                due = !p.until || p.until();
        }
        if (due) runSegment(i);
    }
    --routineDepth_;
    if (routineDepth_ == 0) compactRoutines();
}

}  // namespace eng
