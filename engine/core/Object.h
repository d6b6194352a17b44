#pragma once
// Objects, components and transforms: the scene graph every behaviour lives on.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Events.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"

namespace eng {

class Object;
class Scene;
class Transform;
class App;

// Which per-frame hooks a class overrides, found at compile time so the engine only calls
// components that have work to do.
enum HookBits : uint8_t {
    kHookStart = 1,
    kHookUpdate = 2,
    kHookFixedUpdate = 4,
    kHookLateUpdate = 8,
};

// Which contact and trigger handlers a class overrides, also found at compile time: the physics
// worlds deliver an event only to components that handle it, and keep no pair whose objects
// handle nothing of their world.
enum ContactHookBits : uint16_t {
    kOnCollisionEnter = 1 << 0,
    kOnCollisionStay = 1 << 1,
    kOnCollisionExit = 1 << 2,
    kOnTriggerEnter = 1 << 3,
    kOnTriggerStay = 1 << 4,
    kOnTriggerExit = 1 << 5,
    kOnCollisionEnter2D = 1 << 6,
    kOnCollisionStay2D = 1 << 7,
    kOnCollisionExit2D = 1 << 8,
    kOnTriggerEnter2D = 1 << 9,
    kOnTriggerStay2D = 1 << 10,
    kOnTriggerExit2D = 1 << 11,
    kContactHooks3D = 0x3f,
    kContactHooks2D = 0xfc0,
};

class Component : public Referenceable {
public:
    Component() = default;
    ~Component() override = default;

    Object& object() const { return *object_; }
    Object* gameObject() const { return object_; }
    Transform& transform() const;
    const TypeInfo* type() const { return type_; }
    uint16_t contactHooks() const { return contactHooks_; }
    std::string typeName() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled and on an object active in the hierarchy.
    bool isActiveAndEnabled() const;

    // ---- lifecycle (see the engine rules for the order) ----
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // ---- physics events (delivered also to disabled components) ----
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerEnter(const Collision&) {}
    virtual void OnTriggerStay(const Collision&) {}
    virtual void OnTriggerExit(const Collision&) {}
    virtual void OnCollisionEnter2D(const Collision&) {}
    virtual void OnCollisionStay2D(const Collision&) {}
    virtual void OnCollisionExit2D(const Collision&) {}
    virtual void OnTriggerEnter2D(const Collision&) {}
    virtual void OnTriggerStay2D(const Collision&) {}
    virtual void OnTriggerExit2D(const Collision&) {}
    // A particle of the system on `other` hit this object, or a particle of this object's system
    // hit `other`.
    virtual void OnParticleCollision(Object& /*other*/) {}

    // ---- pointer ----
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}

    // ---- scheduled calls by name (run on this component) ----
    void Invoke(const std::string& method, float delaySeconds);
    void CancelInvoke(const std::string& method);
    void CancelInvoke();
    bool IsInvoking(const std::string& method) const;

    // ---- timed routines hosted by this component ----
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle h);
    void StopAllRoutines();

    // ---- component access on the own object ----
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;

private:
    friend class Object;
    friend class Scene;
    friend class SceneReader;
    friend class App;
    Object* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
    uint8_t hooks_ = 0;
    uint16_t contactHooks_ = 0;  // ContactHookBits of the class
    int updateSlot_ = -1, fixedSlot_ = -1, lateSlot_ = -1;
    int hostedRoutines_ = 0;

public:
    static void Reflect(TypeBuilder<Component>&) {}
};

template <class T>
constexpr uint8_t HooksOf() {
    uint8_t h = 0;
    if constexpr (!std::is_same_v<decltype(&T::Start), void (Component::*)()>) h |= kHookStart;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) h |= kHookUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>)
        h |= kHookFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>)
        h |= kHookLateUpdate;
    return h;
}

template <class T>
constexpr uint16_t ContactHooksOf() {
    using Handler = void (Component::*)(const Collision&);
    uint16_t h = 0;
#define ENG_CONTACT_HOOK(name) \
    if constexpr (!std::is_same_v<decltype(&T::name), Handler>) h |= k##name;
    ENG_CONTACT_HOOK(OnCollisionEnter)
    ENG_CONTACT_HOOK(OnCollisionStay)
    ENG_CONTACT_HOOK(OnCollisionExit)
    ENG_CONTACT_HOOK(OnTriggerEnter)
    ENG_CONTACT_HOOK(OnTriggerStay)
    ENG_CONTACT_HOOK(OnTriggerExit)
    ENG_CONTACT_HOOK(OnCollisionEnter2D)
    ENG_CONTACT_HOOK(OnCollisionStay2D)
    ENG_CONTACT_HOOK(OnCollisionExit2D)
    ENG_CONTACT_HOOK(OnTriggerEnter2D)
    ENG_CONTACT_HOOK(OnTriggerStay2D)
    ENG_CONTACT_HOOK(OnTriggerExit2D)
#undef ENG_CONTACT_HOOK
    return h;
}

class Transform : public Component {
public:
    static void Reflect(TypeBuilder<Transform>&) {}

    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void setLocalPosition(Vec3 p);
    void setLocalRotation(Quat q);
    void setLocalEulerAngles(Vec3 deg) { setLocalRotation(Quat::Euler(deg)); }
    void setLocalScale(Vec3 s);

    Vec3 position() const;
    Quat rotation() const;
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    Vec3 lossyScale() const;
    const Pose& worldPose() const;
    void setPosition(Vec3 p);
    void setRotation(Quat q);
    void setEulerAngles(Vec3 deg) { setRotation(Quat::Euler(deg)); }
    void setPositionAndRotation(Vec3 p, Quat q);
    Vec3 TransformPoint(Vec3 local) const { return worldPose().TransformPoint(local); }
    Vec3 InverseTransformPoint(Vec3 world) const {
        return worldPose().InverseTransformPoint(world);
    }

    Transform* parent() const { return parent_; }
    // Null detaches. With worldPositionStays the world pose is kept, otherwise the local one.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const { return children_[static_cast<size_t>(i)]; }
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    // Path of child names separated by '/', relative to this transform.
    Transform* Find(const std::string& path) const;
    bool IsChildOf(const Transform* ancestor) const;

    // Bumped on every change of this transform or an ancestor; physics uses it to follow.
    uint64_t poseVersion() const;

private:
    friend class Object;
    friend class Scene;
    friend class App;
    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    uint64_t version_ = 1;
    // The world pose and pose version, kept until this transform or an ancestor changes, so
    // reading them does not walk the parent chain. Invariant: a stale transform's descendants
    // are all stale, so marking a subtree stops at the first one that already is.
    mutable Pose world_;
    mutable uint64_t worldVersion_ = 1;
    mutable bool stale_ = true;
    void touch();
    void markStale() const;
    void refreshWorld() const;
};

// The content of an object that is read the first time it is needed (see Object::loadDeferred).
class DeferredContent {
public:
    virtual ~DeferredContent() = default;
    // Reads the components and children into `o`, which is not yet active. Throws on bad content.
    virtual void fill(Object& o) = 0;
};

class Object : public Referenceable {
public:
    explicit Object(std::string name = "Object");
    ~Object() override;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(const std::string& t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void setLayer(int l) { layer_ = l & 31; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool on);

    Transform& transform() { return *transform_; }
    const Transform& transform() const { return *transform_; }
    Scene* scene() const { return scene_; }
    Object* parentObject() const;
    // Path of names from the scene root, e.g. "Canvas/Pages/LevelFail".
    std::string path() const;
    Object* FindChild(const std::string& path) const;

    template <class T>
    T* AddComponent() {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>();
        T* raw = c.get();
        c->type_ = TypeRegistry::Of<T>();
        c->hooks_ = HooksOf<T>();
        c->contactHooks_ = ContactHooksOf<T>();
        attach(std::move(c));
        return raw;
    }
    Component* AddComponent(const TypeInfo& type);

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* p = dynamic_cast<T*>(c.get())) return p;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* p = dynamic_cast<T*>(c.get())) out.push_back(p);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* p = GetComponent<T>()) return p;
        for (Transform* ch : transform_->children())
            if (auto* p = ch->object().GetComponentInChildren<T>(includeInactive)) return p;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // The contact and trigger handlers of all its components (ContactHookBits).
    uint16_t contactHooks() const { return contactHooks_; }
    Component* FindComponentByType(const std::string& typeName) const;

    // An object whose content a scene file left to be read later (a level of many) reads it now:
    // the first time it becomes active in the hierarchy, is looked into by path or is copied.
    // Bad content is logged and leaves the object as far as it was read.
    void loadDeferred();
    bool hasDeferred() const { return deferred_ != nullptr; }
    void setDeferred(std::unique_ptr<DeferredContent> d) { deferred_ = std::move(d); }

    bool dontDestroyOnLoad() const { return dontDestroyOnLoad_; }
    bool destroyed() const { return destroyPending_; }

    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& c : components_)
            if (auto* p = dynamic_cast<T*>(c.get())) out.push_back(p);
        for (Transform* ch : transform_->children())
            ch->object().collectInChildren<T>(out, includeInactive);
    }

private:
    friend class Scene;
    friend class SceneManager;
    friend class SceneReader;
    friend class Transform;
    friend class App;
    friend class Component;
    void attach(std::unique_ptr<Component> c);
    // Recomputes active-in-hierarchy below and at this object and runs the handlers.
    void refreshActive(bool parentActive);
    void activateComponents();
    void deactivateComponents();

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool everActive_ = false;
    bool destroyPending_ = false;
    bool dontDestroyOnLoad_ = false;
    Scene* scene_ = nullptr;
    size_t sceneIndex_ = 0;
    uint64_t seq_ = 0;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    uint16_t contactHooks_ = 0;
    std::unique_ptr<DeferredContent> deferred_;

public:
    // Engine bookkeeping.
    void setScene(Scene* s) { scene_ = s; }
    uint64_t creationSeq() const { return seq_; }
    // Recomputes active-in-hierarchy from the parent (or the scene, for a root).
    void refreshFromParent();
    void setDontDestroyOnLoad() { dontDestroyOnLoad_ = true; }
};

template <class T>
T* Component::GetComponent() const {
    return object_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return object_->GetComponentInChildren<T>(includeInactive);
}

// ---- scene-wide helpers on the running app ----
// Copies a template with its children and components; references inside the copied tree point
// to the copies. The copy keeps the template's active flag and is placed under `parent`
// (keeping the template's local pose), or at the root.
Object* Instantiate(const Object& original, Transform* parent = nullptr);
Object* Instantiate(const Object& original, Vec3 position, Quat rotation,
                    Transform* parent = nullptr);
// Destroys at the end of the frame, or once `delaySeconds` of game time have passed.
void Destroy(Object* obj, float delaySeconds = 0);
void Destroy(Component* c);
void DontDestroyOnLoad(Object* obj);
// Creates an empty active object at the root of the running scene.
Object* CreateObject(const std::string& name, Transform* parent = nullptr);
// Object by path from a scene root ("Canvas/Pages/LevelFail"); objects surviving loads included.
Object* FindObject(const std::string& path);

}  // namespace eng
