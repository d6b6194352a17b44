#pragma once
// The running app: frame driver, game time, random source, scheduled calls, routines, scenes,
// pointer routing and the services of other engine areas. One app runs at a time; starting one
// resets every class-level value.
#include <cstdint>
#include <functional>
#include <memory>
#include <queue>
#include <random>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Camera.h"
#include "engine/core/Events.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Static.h"
#include "engine/core/Store.h"

namespace eng {

class Time {
public:
    static constexpr float kFixedDeltaTime = 0.02f;
    static float deltaTime();  // the current frame's delta (the fixed step inside it)
    static float fixedDeltaTime() { return kFixedDeltaTime; }
    static double time();  // game seconds since the app started
    static int frameCount();
    static bool inFixedStep();
};

// One seeded random source per app.
class Random {
public:
    static float value();                      // [0, 1]
    static float Range(float min, float max);  // [min, max]
    static int Range(int min, int maxExclusive);
    static Vec3 insideUnitSphere();
    static Vec2 insideUnitCircle();
};

// Another engine area hooked into the frame (physics, drawing, tweens, sound...).
class System {
public:
    virtual ~System() = default;
    virtual void FixedStep(float /*dt*/) {}  // after per-step calls: the physics step
    virtual void AfterFixedStep() {}         // contact and trigger delivery
    virtual void Frame(float /*dt*/) {}      // after per-frame calls (tweens, animators)
    virtual void LateFrame(float /*dt*/) {}  // after late per-frame calls (drawing)
    virtual void BeforeSceneUnload() {}
    virtual void AfterSceneLoad() {}
    // Lower runs first within each phase.
    virtual int order() const { return 0; }
};

// Finds what lies under the pointer. Interface pickers have a lower layer value than world ones.
class PointerPicker {
public:
    virtual ~PointerPicker() = default;
    // The object under `screen`, and its distance from the viewer (smaller is nearer).
    virtual Object* Pick(Vec2 screen, float& depth) = 0;
    virtual int priority() const = 0;  // 0 interface, 1 world
};

struct AppOptions {
    std::string contentRoot = "content";
    // Scene files are read from here when set, else from the content's scenes/ folder; what
    // they include still comes from the content (tests keep their own scenes this way).
    std::string sceneFolder;
    uint64_t seed = 1;
    std::unique_ptr<KeyValueStore> store;  // memory store when empty
    bool echoLog = true;
};

class App {
public:
    explicit App(AppOptions options = {});
    ~App();
    App(const App&) = delete;
    static App& current();
    static bool exists();

    // One frame in the engine's fixed order (see the engine rules).
    void RunFrame(float dt);
    // Runs frames of `frameDt` until `seconds` of game time have passed.
    void Advance(float seconds, float frameDt = 1.0f / 60.0f);

    SceneManager& scenes() { return scenes_; }
    Scene& scene() { return scenes_.activeScene(); }
    KeyValueStore& store() { return *store_; }
    Camera& camera() { return camera_; }
    const std::string& contentRoot() const { return options_.contentRoot; }
    const std::string& sceneFolder() const { return options_.sceneFolder; }
    std::mt19937_64& rng() { return rng_; }

    // Services of other engine areas, created on first use. A service that is a System joins
    // the frame. They are destroyed in the reverse order of their making, each one after it has
    // left the table, so a service going away still finds the ones it was made with.
    template <class T>
    T& Get() {
        auto key = std::type_index(typeid(T));
        auto it = services_.find(key);
        if (it != services_.end()) return *static_cast<T*>(it->second.get());
        auto holder = std::make_shared<T>(*this);
        T* raw = holder.get();
        services_[key] = holder;
        serviceOrder_.push_back(key);
        if constexpr (std::is_base_of_v<System, T>) addSystem(raw);
        return *raw;
    }
    template <class T>
    T* Find() {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    void addSystem(System* s);
    void removeSystem(System* s);
    void addPicker(PointerPicker* p);
    void removePicker(PointerPicker* p);

    // ---- pointer input (window pixels); delivered at the next frame's per-frame phase ----
    void PointerDown(Vec2 screen);
    void PointerUp(Vec2 screen);
    // Direct delivery to an object, as if the pointer pressed/released on it.
    void PressObject(Object* obj);
    void ReleasePointer();
    Object* PickAt(Vec2 screen);

    // ---- the world pause ----
    // While the pause query answers true (asked once at the start of every frame), the objects
    // under the world root stand still: no per-frame or per-step calls, no physics step, and
    // their scheduled calls, routines, tweens, timers and delayed destruction wait (their clocks
    // stop). Everything else, the interface above all, goes on. Without a root nothing pauses.
    void setWorldRoot(Object* root);
    void setWorldPauseQuery(std::function<bool()> query) { pauseQuery_ = std::move(query); }
    bool worldPaused() const { return worldPaused_; }
    // True while the world is paused and `o` is the world root or under it.
    bool standsStill(const Object& o) const;

    // ---- engine bookkeeping used by objects and components ----
    void registerComponent(Component* c);    // became active and enabled
    void unregisterComponent(Component* c);  // no longer active and enabled
    void queueStart(Component* c);
    void scheduleInvoke(Component* target, const std::string& method, float delay);
    void cancelInvoke(Component* target, const std::string* method);
    bool isInvoking(const Component* target, const std::string& method) const;
    RoutineHandle startRoutine(Component* host, Routine routine);
    void stopRoutine(Component* host, RoutineHandle h);
    void stopAllRoutines(Component* host);
    void destroyLater(Object* obj, float delay);
    void destroyComponentLater(Component* c);
    void destroyNow(Object* obj);  // immediate teardown (scene unload)
    // With `worldPose`, the copy is placed there before its creation handlers run.
    Object* instantiate(const Object& original, Transform* parent, const Pose* worldPose = nullptr);
    void beforeSceneUnload();
    void afterSceneLoad();
    void purgeScene(Scene& s);  // frees objects already torn down
    double time() const { return time_; }
    float deltaTime() const { return dt_; }
    bool inFixedStep() const { return inFixed_; }
    // The app is being destroyed: its objects are torn down, then its services.
    bool closing() const { return closing_; }
    uint64_t fixedTick() const { return fixedTick_; }
    int frameCount() const { return frame_; }
    size_t pendingInvokeCount() const { return invokes_.size(); }
    size_t routineCount() const { return routines_.size(); }

private:
    struct InvokeEntry {
        double due;
        uint64_t seq;
        Ref<Component> target;
        const MethodInfo* method;  // names the call too (registered once per class)
        bool cancelled = false;
    };
    struct InvokeLater {  // heap order: earliest due first, then first scheduled
        bool operator()(const InvokeEntry& a, const InvokeEntry& b) const {
            return a.due != b.due ? a.due > b.due : a.seq > b.seq;
        }
    };
    struct RunningRoutine {
        uint64_t id;
        Routine::Handle handle;
        Component* host;
        LifetimeHandle hostLife;
        bool dead = false;
    };
    struct DelayedDestroy {
        double due;
        Ref<Object> obj;
    };

    void runPendingStarts();
    void runInvokes();
    void resumeRoutines(WaitKind phase);
    void runSegment(size_t index);
    void runDestroys();
    void deliverPointer();
    void teardown(Object* obj);

    bool componentStandsStill(const Component* c) const {
        return worldPaused_ && c && c->gameObject() && standsStill(*c->gameObject());
    }
    void updateWorldPause();

    Ref<Object> worldRoot_;
    std::function<bool()> pauseQuery_;
    bool worldPaused_ = false;

    AppOptions options_;
    std::unique_ptr<KeyValueStore> store_;
    SceneManager scenes_;
    Camera camera_;
    std::mt19937_64 rng_;
    double time_ = 0;
    float dt_ = 0;
    float fixedAccumulator_ = 0;
    bool inFixed_ = false;
    bool closing_ = false;
    int frame_ = 0;

    std::vector<Component*> updates_, fixedUpdates_, lateUpdates_;
    bool updatesDirty_ = false;
    std::vector<Ref<Component>> pendingStarts_;

    std::vector<InvokeEntry> invokes_;  // a heap ordered by InvokeLater
    uint64_t invokeSeq_ = 0;
    std::vector<std::string> unknownMethodsLogged_;

    std::vector<RunningRoutine> routines_;
    uint64_t routineSeq_ = 0;
    uint64_t executingRoutine_ = 0;
    int routineDepth_ = 0;
    uint64_t fixedTick_ = 0;
    void compactRoutines();
    void killRoutine(RunningRoutine& r);

    std::vector<Ref<Object>> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    std::vector<DelayedDestroy> delayedDestroys_;

    std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
    std::vector<std::type_index> serviceOrder_;  // the order services were made in
    std::vector<System*> systems_;
    std::vector<System*> systemsSnapshot_;
    const std::vector<System*>& snapshotSystems();
    std::vector<PointerPicker*> pickers_;
    struct PointerAction {
        bool down;
        Vec2 screen;
    };
    std::vector<PointerAction> pointerQueue_;
    Ref<Object> pressedObject_;

    friend class SceneManager;
    friend class Time;
};

}  // namespace eng
