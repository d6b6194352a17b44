// The app: the one running instance, its systems and scenes, and the frame loop.
#include "engine/core/App.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/AppTiming.h"
#include "engine/core/RandomDraw.h"
#include "engine/core/Static.h"

namespace eng {

namespace {
App* g_app = nullptr;
}  // namespace

// ---------------- statics reached without an app reference ----------------

double CurrentGameTime() {
    return g_app ? g_app->time() : 0.0;
}

void MarkSuspended(Routine::promise_type& p, WaitKind kind) {
    p.wait = kind;
    p.suspendFrame = g_app ? g_app->frameCount() : 0;
    p.suspendFixedTick = g_app ? g_app->fixedTick() : 0;
}

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("routine ended by an exception: ") + e.what());
    } catch (...) {
        Log::Error("routine ended by an unknown exception");
    }
}

float Time::deltaTime() {
    return g_app ? g_app->deltaTime() : 0.0f;
}
double Time::time() {
    return g_app ? g_app->time() : 0.0;
}
int Time::frameCount() {
    return g_app ? g_app->frameCount() : 0;
}
bool Time::inFixedStep() {
    return g_app && g_app->inFixedStep();
}

float Random::value() {
    return Range(0.0f, 1.0f);
}
float Random::Range(float min, float max) {
    return min + (max - min) * random_draw::UnitFloat(App::current().rng()());
}
int Random::Range(int min, int maxExclusive) {
    auto& rng = App::current().rng();
    return random_draw::IntInRange(min, maxExclusive, [&rng] { return rng(); });
}
Vec3 Random::insideUnitSphere() {
    while (true) {
        Vec3 v{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (v.dot(v) <= 1.0f) return v;
    }
}
Vec2 Random::insideUnitCircle() {
    while (true) {
        Vec2 v{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (v.dot(v) <= 1.0f) return v;
    }
}

// ---------------- app ----------------

App::App(AppOptions options) : options_(std::move(options)), scenes_(*this) {
    if (g_app) throw std::logic_error("only one eng::App may run at a time");
    g_app = this;
    StaticRegistry::ResetAll();
    Log::Clear();
    Log::SetEcho(options_.echoLog);
    store_ = options_.store ? std::move(options_.store) : MakeMemoryStore();
    rng_.seed(options_.seed);
    TypeRegistry::Find("");
}

App::~App() {
    closing_ = true;
    // Objects first (their handlers may still reach services), then the services.
    for (Object* root : scenes_.activeScene().roots())
        destroyNow(root);
    for (Object* root : scenes_.persistentScene().roots())
        destroyNow(root);
    for (auto& r : routines_)
        if (!r.dead && r.handle) r.handle.destroy();
    routines_.clear();
    invokes_.clear();
    systems_.clear();
    pickers_.clear();
    // A service's destructor may look others up (a pass removed from the renderer): it finds
    // the ones made before it, and never reads the table while it is being emptied.
    for (auto key = serviceOrder_.rbegin(); key != serviceOrder_.rend(); ++key) {
        auto it = services_.find(*key);
        if (it == services_.end()) continue;
        std::shared_ptr<void> service = std::move(it->second);
        services_.erase(it);
        service.reset();
    }
    services_.clear();
    g_app = nullptr;
}

App& App::current() {
    if (!g_app) throw std::logic_error("no eng::App is running");
    return *g_app;
}
bool App::exists() {
    return g_app != nullptr;
}

// The systems as they stand, copied into a buffer kept between frames, so that a system added or
// removed by a handler does not disturb the phase being run (and nothing is allocated per frame).
const std::vector<System*>& App::snapshotSystems() {
    systemsSnapshot_.assign(systems_.begin(), systems_.end());
    return systemsSnapshot_;
}

void App::addSystem(System* s) {
    systems_.push_back(s);
    std::stable_sort(systems_.begin(), systems_.end(),
                     [](System* a, System* b) { return a->order() < b->order(); });
}
void App::removeSystem(System* s) {
    systems_.erase(std::remove(systems_.begin(), systems_.end(), s), systems_.end());
}
void App::addPicker(PointerPicker* p) {
    pickers_.push_back(p);
    std::stable_sort(pickers_.begin(), pickers_.end(), [](PointerPicker* a, PointerPicker* b) {
        return a->priority() < b->priority();
    });
}
void App::removePicker(PointerPicker* p) {
    pickers_.erase(std::remove(pickers_.begin(), pickers_.end(), p), pickers_.end());
}

void App::beforeSceneUnload() {
    auto systems = systems_;
    for (System* s : systems)
        s->BeforeSceneUnload();
}
void App::afterSceneLoad() {
    auto systems = systems_;
    for (System* s : systems)
        s->AfterSceneLoad();
}
void App::purgeScene(Scene& s) {
    while (!s.objects().empty())
        s.release(s.objects().back().get());
}

// ---------------- frame ----------------

void App::Advance(float seconds, float frameDt) {
    double end = time_ + seconds - kTimeEpsilon;
    while (time_ < end)
        RunFrame(frameDt);
}

void App::setWorldRoot(Object* root) {
    worldRoot_ = root;
}

bool App::standsStill(const Object& o) const {
    if (!worldPaused_) return false;
    const Object* root = worldRoot_.get();
    if (!root) return false;
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (&t->object() == root) return true;
    return false;
}

void App::updateWorldPause() {
    bool paused = worldRoot_.get() && pauseQuery_ && pauseQuery_();
    if (paused == worldPaused_) return;
    worldPaused_ = paused;
}

void App::RunFrame(float dt) {
    ++frame_;
    scenes_.processPending(dt);
    dt_ = dt;
    time_ += dt;

    updateWorldPause();

    // 1. pending first-frame calls
    runPendingStarts();

    // 2. fixed-step loop
    fixedAccumulator_ += dt;
    while (fixedAccumulator_ >= Time::kFixedDeltaTime - 1e-5f) {
        fixedAccumulator_ -= Time::kFixedDeltaTime;
        inFixed_ = true;
        dt_ = Time::kFixedDeltaTime;
        size_t n = fixedUpdates_.size();
        for (size_t i = 0; i < n; ++i) {
            Component* c = fixedUpdates_[i];
            if (c && c->started_ && !componentStandsStill(c)) c->FixedUpdate();
        }
        // The physics worlds hold only the level's bodies: a paused world does not step.
        if (!worldPaused_) {
            const auto& systems = snapshotSystems();
            for (System* s : systems)
                s->FixedStep(Time::kFixedDeltaTime);
            for (System* s : systems)
                s->AfterFixedStep();
        }
        ++fixedTick_;
        resumeRoutines(WaitKind::FixedStep);
        inFixed_ = false;
        dt_ = dt;
    }
    if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;

    // 3. per-frame calls (pointer input first, as the event system does)
    deliverPointer();
    {
        size_t n = updates_.size();
        for (size_t i = 0; i < n; ++i) {
            Component* c = updates_[i];
            if (c && c->started_ && !componentStandsStill(c)) c->Update();
        }
    }
    {
        const auto& systems = snapshotSystems();
        for (System* s : systems)
            s->Frame(dt);
    }

    // 4. scheduled calls, then routines on the next frame or elapsed time
    runInvokes();
    resumeRoutines(WaitKind::NextFrame);

    // 5. late per-frame calls, first-frame calls of objects made this frame, drawing
    {
        size_t n = lateUpdates_.size();
        for (size_t i = 0; i < n; ++i) {
            Component* c = lateUpdates_[i];
            if (c && c->started_ && !componentStandsStill(c)) c->LateUpdate();
        }
    }
    runPendingStarts();
    {
        const auto& systems = snapshotSystems();
        for (System* s : systems)
            s->LateFrame(dt);
    }

    // 6. deferred destruction
    runDestroys();

    if (updatesDirty_) {
        auto compact = [](std::vector<Component*>& v, int Component::*slot) {
            size_t w = 0;
            for (size_t r = 0; r < v.size(); ++r)
                if (v[r]) {
                    v[w] = v[r];
                    v[w]->*slot = static_cast<int>(w);
                    ++w;
                }
            v.resize(w);
        };
        compact(updates_, &Component::updateSlot_);
        compact(fixedUpdates_, &Component::fixedSlot_);
        compact(lateUpdates_, &Component::lateSlot_);
        updatesDirty_ = false;
    }
}

}  // namespace eng
