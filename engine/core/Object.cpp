/*
 * Implements the scene graph: components run their lifecycle handlers according to the state of
 * their object, transforms cache world poses, and objects pass activity down the tree. A change of
 * active flag, parent or scene ends in refreshActive, which wakes or disables components and then
 * recurses into the children. Handlers run in the middle of these walks and may change the same
 * flags, so flags are set before a handler is called and read again after it. Pose setters only
 * mark a subtree stale; the next read recomputes it from the parent down. Scheduling, routines and
 * destruction are handed to the current App.
 */
#include "engine/core/Object.h"

#include <algorithm>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace eng {

// ---------------- Component ----------------

Transform& Component::transform() const {
    return object_->transform();
}

std::string Component::typeName() const {
    return type_ ? type_->name : "Component";
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && object_ && object_->activeInHierarchy();
}

// The flag is stored even when nothing else can happen yet. On an inactive or not yet awoken
// component, activateComponents or attach reads it later and runs OnEnable then.
void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (!object_ || !object_->activeInHierarchy() || !awoken_) return;
    App& app = App::current();
    if (on && !enableCalled_) {
        enableCalled_ = true;
        OnEnable();
        // OnEnable may have disabled the component or its object, which clears enableCalled_ and
        // runs OnDisable. Registering it after that would leave a disabled component receiving
        // updates.
        if (enableCalled_) {
            app.registerComponent(this);
            if (!started_) app.queueStart(this);
        }
    } else if (!on && enableCalled_) {
        enableCalled_ = false;
        app.unregisterComponent(this);
        OnDisable();
    }
}

void Component::Invoke(const std::string& method, float delaySeconds) {
    App::current().scheduleInvoke(this, method, delaySeconds);
}
void Component::CancelInvoke(const std::string& method) {
    App::current().cancelInvoke(this, &method);
}
// The null name stands for no particular method, unlike the overload above, which passes the
// address of one.
void Component::CancelInvoke() {
    App::current().cancelInvoke(this, nullptr);
}
bool Component::IsInvoking(const std::string& method) const {
    return App::current().isInvoking(this, method);
}
RoutineHandle Component::StartRoutine(Routine routine) {
    return App::current().startRoutine(this, std::move(routine));
}
void Component::StopRoutine(RoutineHandle h) {
    App::current().stopRoutine(this, h);
}
void Component::StopAllRoutines() {
    App::current().stopAllRoutines(this);
}

// ---------------- Transform ----------------

static uint64_t g_poseCounter = 1;

// Versions come from one counter shared by all transforms, so a new version is higher than any
// handed out before, whichever transform got it.
void Transform::touch() {
    version_ = ++g_poseCounter;
    markStale();
}

void Transform::markStale() const {
    if (stale_) return;  // and so is everything below
    stale_ = true;
    for (Transform* child : children_)
        child->markStale();
}

void Transform::refreshWorld() const {
    if (!parent_) {
        world_ = {localPosition_, localRotation_, localScale_};
        worldVersion_ = version_;
    } else {
        // Calling worldPose() on the parent refreshes stale ancestors first. A fresh transform
        // therefore has only fresh ancestors, which is what lets markStale stop early.
        const Pose& pp = parent_->worldPose();
        world_.position = pp.TransformPoint(localPosition_);
        world_.rotation = (pp.rotation * localRotation_).normalized();
        // Scales multiply per axis without regard to rotation, so a rotated child under an
        // unevenly scaled parent gets only an approximate world scale.
        world_.scale = pp.scale.scaled(localScale_);
        // The newer of the two versions wins: with 5 here and 9 on the parent the result is 9, and
        // a later move of this transform draws a number above both.
        worldVersion_ = std::max(version_, parent_->worldVersion_);
    }
    stale_ = false;
}

uint64_t Transform::poseVersion() const {
    if (stale_) refreshWorld();
    return worldVersion_;
}

void Transform::setLocalPosition(Vec3 p) {
    localPosition_ = p;
    touch();
}
void Transform::setLocalRotation(Quat q) {
    localRotation_ = q.normalized();
    touch();
}
void Transform::setLocalScale(Vec3 s) {
    localScale_ = s;
    touch();
}

const Pose& Transform::worldPose() const {
    if (stale_) refreshWorld();
    return world_;
}

Vec3 Transform::position() const {
    return worldPose().position;
}
Quat Transform::rotation() const {
    return worldPose().rotation;
}
Vec3 Transform::lossyScale() const {
    return worldPose().scale;
}
void Transform::setPosition(Vec3 p) {
    setLocalPosition(parent_ ? parent_->worldPose().InverseTransformPoint(p) : p);
}
// Solves parent * local = q for the local rotation, so the world rotation read back is q.
void Transform::setRotation(Quat q) {
    setLocalRotation(parent_ ? parent_->rotation().inverse() * q : q);
}
void Transform::setPositionAndRotation(Vec3 p, Quat q) {
    setPosition(p);
    setRotation(q);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // IsChildOf climbs from the new parent to its root. Finding this transform on the way means
    // the link would close a loop, and every walk up the parents would then never end.
    if (newParent && (newParent == this || newParent->IsChildOf(this))) {
        Log::Error("SetParent: " + object().name() +
                   " cannot become a child of its own descendant");
        return;
    }
    // Taken before the links change, since afterwards worldPose() would be computed under the new
    // parent. It also leaves this transform fresh, so the touch() below reaches the descendants.
    Pose world = worldPose();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        if (parent_) {
            Pose pp = parent_->worldPose();
            localPosition_ = pp.InverseTransformPoint(world.position);
            localRotation_ = (pp.rotation.inverse() * world.rotation).normalized();
            Vec3 ps = pp.scale;
            // Divides the parent's scale out per axis: world 6 under parent 2 gives local 3. A
            // parent axis of 0 cannot be divided out, so the world value is kept as the local one.
            localScale_ = {ps.x != 0 ? world.scale.x / ps.x : world.scale.x,
                           ps.y != 0 ? world.scale.y / ps.y : world.scale.y,
                           ps.z != 0 ? world.scale.z / ps.z : world.scale.z};
        } else {
            localPosition_ = world.position;
            localRotation_ = world.rotation;
            localScale_ = world.scale;
        }
    }
    // The local fields were written directly, so the version and stale marks are updated once
    // here, before refreshActive can run handlers that read the pose.
    touch();
    object().refreshActive(parent_ ? parent_->object().activeInHierarchy() : true);
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

// Walks one name at a time and takes the first child that matches, active or not. Empty parts are
// skipped, so "A//B" equals "A/B" and an empty path returns this transform. Each object searched
// reads its deferred content first, because its children may not exist before that.
Transform* Transform::Find(const std::string& path) const {
    const Transform* cur = this;
    size_t start = 0;
    while (start <= path.size()) {
        cur->object().loadDeferred();
        size_t slash = path.find('/', start);
        std::string part =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!part.empty()) {
            const Transform* next = nullptr;
            for (Transform* ch : cur->children_)
                if (ch->object().name() == part) {
                    next = ch;
                    break;
                }
            if (!next) return nullptr;
            cur = next;
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Transform*>(cur);
}

// The climb starts at this transform itself, so a transform counts as its own child here.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* p = this; p; p = p->parent_)
        if (p == ancestor) return true;
    return false;
}

// ---------------- Object ----------------

static uint64_t g_objectSeq = 0;

// The transform is built by hand instead of through attach, and is marked awoken and started so
// that activation neither calls its Awake nor queues its Start. It goes in first, so it precedes
// other components in every search.
Object::Object(std::string name) : name_(std::move(name)), seq_(++g_objectSeq) {
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    t->object_ = this;
    t->type_ = TypeRegistry::Of<Transform>();
    t->awoken_ = true;
    t->started_ = true;
    components_.push_back(std::move(t));
}

Object::~Object() {
    // Components die with the object; their Refs read as empty from here on.
    for (auto& c : components_)
        c->markDead();
    markDead();
}

Object* Object::parentObject() const {
    return transform_->parent() ? &transform_->parent()->object() : nullptr;
}

std::string Object::path() const {
    std::string p = name_;
    for (Object* o = parentObject(); o; o = o->parentObject())
        p = o->name_ + "/" + p;
    return p;
}

Object* Object::FindChild(const std::string& path) const {
    Transform* t = transform_->Find(path);
    return t ? &t->object() : nullptr;
}

Component* Object::FindComponentByType(const std::string& typeName) const {
    for (auto& c : components_)
        if (c->type_ && c->type_->isA(typeName)) return c.get();
    return nullptr;
}

Component* Object::AddComponent(const TypeInfo& type) {
    auto c = type.create();
    Component* raw = c.get();
    // Type and hooks must be set before attach, which merges the contact hooks into the object and
    // may run Awake at once.
    c->type_ = &type;
    c->hooks_ = type.hooks;
    c->contactHooks_ = type.contactHooks;
    attach(std::move(c));
    return raw;
}

// On an active object the component wakes immediately; on an inactive one it is only stored, and
// activateComponents wakes it later.
void Object::attach(std::unique_ptr<Component> c) {
    c->object_ = this;
    contactHooks_ |= c->contactHooks_;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    if (activeInHierarchy_ && !destroyPending_) {
        App& app = App::current();
        raw->awoken_ = true;
        raw->Awake();
        // Awake may have disabled the component, switched the object off, or toggled enabled so
        // that OnEnable already ran; each case is ruled out here.
        if (raw->enabled_ && activeInHierarchy_ && !raw->enableCalled_) {
            raw->enableCalled_ = true;
            raw->OnEnable();
            if (raw->enableCalled_) {
                app.registerComponent(raw);
                app.queueStart(raw);
            }
        }
    }
}

void Object::loadDeferred() {
    if (!deferred_) return;
    // Moved out before filling, so a nested call made during fill() returns at once, and content
    // that failed to load is not tried again.
    std::unique_ptr<DeferredContent> d = std::move(deferred_);
    try {
        d->fill(*this);
    } catch (const std::exception& e) {
        Log::Error(std::string("object \"") + path() + "\" not fully read: " + e.what());
    }
}

void Object::SetActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    // An object waiting for destruction records the flag but does not wake again.
    if (destroyPending_ && on) return;
    Object* p = parentObject();
    refreshActive(p ? p->activeInHierarchy_ : (scene_ != nullptr));
}

void Object::refreshFromParent() {
    Object* p = parentObject();
    refreshActive(p ? p->activeInHierarchy_ : scene_ != nullptr);
}

// Returning when the state is unchanged also skips the subtree. An object needs an active parent,
// its own flag and a scene, so one outside any scene stays inactive.
void Object::refreshActive(bool parentActive) {
    bool now = parentActive && activeSelf_ && scene_ != nullptr;
    if (now == activeInHierarchy_) return;
    // Read while still inactive, so that its objects are made before any of them wakes.
    if (now && deferred_) loadDeferred();
    activeInHierarchy_ = now;
    if (now) {
        everActive_ = true;
        activateComponents();
        if (!activeInHierarchy_) return;  // a handler switched it off again
        // A copy, because handlers may reparent children while the loop runs. Those that have
        // moved away are skipped, and the current flag is passed on in case a child's handler
        // switched this object off.
        auto kids = transform_->children();
        for (Transform* ch : kids)
            if (ch->parent() == transform_) ch->object().refreshActive(activeInHierarchy_);
    } else {
        deactivateComponents();
        auto kids = transform_->children();
        for (Transform* ch : kids)
            if (ch->parent() == transform_) ch->object().refreshActive(false);
    }
}

void Object::activateComponents() {
    App& app = App::current();
    // Components may be added by handlers; index loop on purpose.
    for (size_t i = 0; i < components_.size(); ++i) {
        // Components not reached when a handler switches the object off keep awoken_ false and get
        // their Awake at the next activation.
        if (!activeInHierarchy_) return;
        Component* c = components_[i].get();
        if (!c->awoken_) {
            c->awoken_ = true;
            c->Awake();
        }
        if (c->enabled_ && activeInHierarchy_ && !c->enableCalled_) {
            c->enableCalled_ = true;
            c->OnEnable();
            if (c->enableCalled_) {
                app.registerComponent(c);
                // A component that has already started is registered again but does not get a
                // second Start.
                if (!c->started_) app.queueStart(c);
            }
        }
    }
}

void Object::deactivateComponents() {
    App& app = App::current();
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->enableCalled_) {
            c->enableCalled_ = false;
            app.unregisterComponent(c);
            c->OnDisable();
        }
        // Routines stop when the object goes inactive, even on components that were already
        // disabled; setEnabled has no such step.
        if (c->hostedRoutines_ > 0) app.stopAllRoutines(c);
    }
}

// ---------------- free helpers ----------------

Object* Instantiate(const Object& original, Transform* parent) {
    return App::current().instantiate(original, parent);
}

Object* Instantiate(const Object& original, Vec3 position, Quat rotation, Transform* parent) {
    // Placed before activation, so that creation handlers see the final pose.
    Pose pose{position, rotation, {1, 1, 1}};
    return App::current().instantiate(original, parent, &pose);
}

void Destroy(Object* obj, float delaySeconds) {
    if (obj) App::current().destroyLater(obj, delaySeconds);
}
void Destroy(Component* c) {
    if (c) App::current().destroyComponentLater(c);
}
void DontDestroyOnLoad(Object* obj) {
    if (!obj) return;
    Object* root = obj;
    while (root->parentObject())
        root = root->parentObject();
    App& app = App::current();
    Scene& persistent = app.scenes().persistentScene();
    if (root->scene() == &persistent) return;
    // Move the whole tree into the scene that survives loads.
    std::vector<Object*> tree{root};
    // The list grows while it is walked, so it is indexed rather than iterated; parents come
    // before their children.
    for (size_t i = 0; i < tree.size(); ++i)
        for (Transform* ch : tree[i]->transform().children())
            tree.push_back(&ch->object());
    for (Object* o : tree) {
        Scene* from = o->scene();
        // Ownership passes from the old scene to the persistent one through this pointer, and the
        // parent links inside the tree stay untouched.
        auto owned = from->release(o);
        o->setDontDestroyOnLoad();
        persistent.adopt(std::move(owned));
    }
}

Object* CreateObject(const std::string& name, Transform* parent) {
    App& app = App::current();
    // A child joins its parent's scene, so the parent must already belong to one.
    Scene& s = parent ? *parent->object().scene() : app.scene();
    // Adopted before parenting, because refreshActive keeps an object without a scene inactive.
    Object* o = s.adopt(std::make_unique<Object>(name));
    if (parent) {
        o->transform().SetParent(parent, false);
    } else {
        o->refreshFromParent();
    }
    return o;
}

Object* FindObject(const std::string& path) {
    App& app = App::current();
    // The running scene is searched first, so its object wins when the persistent scene holds the
    // same path.
    if (Object* o = app.scene().Find(path)) return o;
    return app.scenes().persistentScene().Find(path);
}

}  // namespace eng
