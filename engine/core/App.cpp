#include "engine/core/App.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Static.h"

namespace eng {

namespace {
App* g_app = nullptr;
constexpr double kTimeEpsilon = 1e-6;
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
    std::uniform_real_distribution<float> d(0.0f, 1.0f);
    return min + (max - min) * d(App::current().rng());
}
int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    std::uniform_int_distribution<int> d(min, maxExclusive - 1);
    return d(App::current().rng());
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

void App::RunFrame(float dt) {
    ++frame_;
    scenes_.processPending(dt);
    dt_ = dt;
    time_ += dt;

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
            if (c && c->started_) c->FixedUpdate();
        }
        const auto& systems = snapshotSystems();
        for (System* s : systems)
            s->FixedStep(Time::kFixedDeltaTime);
        for (System* s : systems)
            s->AfterFixedStep();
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
            if (c && c->started_) c->Update();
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
            if (c && c->started_) c->LateUpdate();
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

void App::registerComponent(Component* c) {
    if ((c->hooks_ & kHookUpdate) && c->updateSlot_ < 0) {
        c->updateSlot_ = static_cast<int>(updates_.size());
        updates_.push_back(c);
    }
    if ((c->hooks_ & kHookFixedUpdate) && c->fixedSlot_ < 0) {
        c->fixedSlot_ = static_cast<int>(fixedUpdates_.size());
        fixedUpdates_.push_back(c);
    }
    if ((c->hooks_ & kHookLateUpdate) && c->lateSlot_ < 0) {
        c->lateSlot_ = static_cast<int>(lateUpdates_.size());
        lateUpdates_.push_back(c);
    }
}

void App::unregisterComponent(Component* c) {
    if (c->updateSlot_ >= 0) {
        updates_[static_cast<size_t>(c->updateSlot_)] = nullptr;
        c->updateSlot_ = -1;
        updatesDirty_ = true;
    }
    if (c->fixedSlot_ >= 0) {
        fixedUpdates_[static_cast<size_t>(c->fixedSlot_)] = nullptr;
        c->fixedSlot_ = -1;
        updatesDirty_ = true;
    }
    if (c->lateSlot_ >= 0) {
        lateUpdates_[static_cast<size_t>(c->lateSlot_)] = nullptr;
        c->lateSlot_ = -1;
        updatesDirty_ = true;
    }
}

void App::queueStart(Component* c) {
    if (c->started_ || c->startQueued_) return;
    c->startQueued_ = true;
    pendingStarts_.push_back(c);
}

void App::runPendingStarts() {
    while (!pendingStarts_.empty()) {
        std::vector<Ref<Component>> batch;
        batch.swap(pendingStarts_);
        for (auto& r : batch) {
            Component* c = r.get();
            if (!c) continue;
            c->startQueued_ = false;
            if (c->started_ || !c->enableCalled_) continue;  // re-queued when enabled again
            c->started_ = true;
            if (c->hooks_ & kHookStart) c->Start();
        }
    }
}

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

// ---------------- destruction ----------------

void App::destroyLater(Object* obj, float delay) {
    if (delay <= 0)
        destroyQueue_.push_back(Ref<Object>(obj));
    else
        delayedDestroys_.push_back({time_ + delay, Ref<Object>(obj)});
}

void App::destroyComponentLater(Component* c) {
    if (dynamic_cast<Transform*>(c)) {
        Log::Error("Destroy: a Transform cannot be destroyed; destroy its object");
        return;
    }
    componentDestroyQueue_.push_back(Ref<Component>(c));
}

void App::runDestroys() {
    for (size_t i = 0; i < delayedDestroys_.size();) {
        if (delayedDestroys_[i].due <= time_ + kTimeEpsilon) {
            destroyQueue_.push_back(delayedDestroys_[i].obj);
            delayedDestroys_[i] = delayedDestroys_.back();
            delayedDestroys_.pop_back();
        } else {
            ++i;
        }
    }
    while (!componentDestroyQueue_.empty()) {
        auto queue = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (auto& r : queue) {
            Component* c = r.get();
            if (!c) continue;
            Object& o = c->object();
            if (c->enableCalled_) {
                c->enableCalled_ = false;
                unregisterComponent(c);
                c->OnDisable();
            }
            if (c->awoken_) c->OnDestroy();
            cancelInvoke(c, nullptr);
            stopAllRoutines(c);
            unregisterComponent(c);
            c->markDead();
            auto& comps = o.components_;
            for (size_t k = 0; k < comps.size(); ++k)
                if (comps[k].get() == c) {
                    comps.erase(comps.begin() + static_cast<long>(k));
                    break;
                }
        }
    }
    while (!destroyQueue_.empty()) {
        auto queue = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& r : queue)
            if (Object* o = r.get()) destroyNow(o);
    }
}

void App::teardown(Object* obj) {
    obj->destroyPending_ = true;
    if (obj->activeInHierarchy_) {
        obj->activeInHierarchy_ = false;
        obj->deactivateComponents();
    }
    auto kids = obj->transform().children();
    for (Transform* ch : kids)
        teardown(&ch->object());
    for (auto& cp : obj->components_) {
        Component* c = cp.get();
        if (c->awoken_ && obj->everActive_) c->OnDestroy();
        cancelInvoke(c, nullptr);
        if (c->hostedRoutines_ > 0) stopAllRoutines(c);
        unregisterComponent(c);
        c->markDead();
    }
    obj->markDead();
}

void App::destroyNow(Object* obj) {
    if (!obj || !obj->alive()) return;
    teardown(obj);
    // Free the tree, children first.
    std::vector<Object*> tree{obj};
    for (size_t i = 0; i < tree.size(); ++i)
        for (Transform* ch : tree[i]->transform().children())
            tree.push_back(&ch->object());
    if (Transform* p = obj->transform().parent()) {
        auto& sib = p->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), &obj->transform()), sib.end());
        obj->transform().parent_ = nullptr;
    }
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        Object* o = *it;
        if (Scene* s = o->scene()) {
            auto owned = s->release(o);
            owned.reset();
        }
    }
}

// ---------------- copies of templates ----------------

namespace {
struct ClonePair {
    const Object* src;
    Object* dst;
};
}  // namespace

static Object* CloneTree(const Object& src, Scene& scene, RefRemap& remap,
                         std::vector<ClonePair>& pairs) {
    Object* o = scene.adopt(std::make_unique<Object>(src.name()));
    o->setTag(src.tag());
    o->setLayer(src.layer());
    Transform& t = o->transform();
    const Transform& st = src.transform();
    t.setLocalPosition(st.localPosition());
    t.setLocalRotation(st.localRotation());
    t.setLocalScale(st.localScale());
    remap.map[&src] = o;
    remap.map[&st] = &t;
    pairs.push_back({&src, o});
    for (size_t i = 1; i < src.components().size(); ++i) {
        const Component* sc = src.components()[i].get();
        if (!sc->type() || !sc->type()->create) {
            Log::Error("Instantiate: component of an unregistered class on \"" + src.name() +
                       "\" is not copied");
            continue;
        }
        Component* c = o->AddComponent(*sc->type());
        c->setEnabled(sc->enabled());
        remap.map[sc] = c;
    }
    for (Transform* ch : st.children()) {
        Object* copy = CloneTree(ch->object(), scene, remap, pairs);
        copy->transform().SetParent(&t, false);
    }
    return o;
}

Object* App::instantiate(const Object& original, Transform* parent, const Pose* worldPose) {
    Scene& scene = parent ? *parent->object().scene() : scenes_.activeScene();
    RefRemap remap;
    std::vector<ClonePair> pairs;
    Object* root = CloneTree(original, scene, remap, pairs);
    // Field values, with references into the copied tree pointing at the copies.
    for (auto& p : pairs) {
        auto& sc = p.src->components();
        auto& dc = p.dst->components();
        size_t d = 1;
        for (size_t i = 1; i < sc.size() && d < dc.size(); ++i) {
            const Component* s = sc[i].get();
            if (!s->type() || !s->type()->create) continue;
            Component* c = dc[d++].get();
            s->type()->forEachField([&](const FieldInfo& f) { f.copy(*c, *s, remap); });
        }
    }
    // Own active flags as in the template; activation (and creation handlers) happen now.
    for (auto& p : pairs)
        p.dst->activeSelf_ = p.src->activeSelf();
    root->setName(original.name() + "(Clone)");
    // Parent and place while the root is held inactive, then activate once.
    bool rootActive = root->activeSelf_;
    root->activeSelf_ = false;
    if (parent) root->transform().SetParent(parent, false);
    if (worldPose)
        root->transform().setPositionAndRotation(worldPose->position, worldPose->rotation);
    root->activeSelf_ = rootActive;
    root->refreshFromParent();
    return root;
}

// ---------------- pointer ----------------

void App::PointerDown(Vec2 screen) {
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
    pressedObject_ = obj;
    if (!obj || !obj->activeInHierarchy()) return;
    Vec2 screen = camera_.WorldToScreen(obj->transform().position());
    PointerEvent e = MakeEvent(*this, screen, obj);
    ForEachEnabled(obj, [&](Component* c) { c->OnPointerDown(e); });
}

void App::ReleasePointer() {
    Object* obj = pressedObject_.get();
    pressedObject_ = nullptr;
    if (!obj) return;
    Vec2 screen = camera_.WorldToScreen(obj->transform().position());
    PointerEvent e = MakeEvent(*this, screen, obj);
    ForEachEnabled(obj, [&](Component* c) { c->OnPointerUp(e); });
    if (obj->activeInHierarchy()) ForEachEnabled(obj, [&](Component* c) { c->OnPointerClick(e); });
}

void App::deliverPointer() {
    auto queue = std::move(pointerQueue_);
    pointerQueue_.clear();
    for (auto& a : queue) {
        if (a.down) {
            Object* o = PickAt(a.screen);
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
            if (o->activeInHierarchy() && PickAt(a.screen) == o)
                ForEachEnabled(o, [&](Component* c) { c->OnPointerClick(e); });
        }
    }
}

}  // namespace eng
