// Lifetime of components and objects: registration, first starts, destruction (now and later)
// and copies of templates.
#include "engine/core/App.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/AppTiming.h"
#include "engine/core/Static.h"

namespace eng {

// Appends the component to one list for each per-frame hook its class has. A slot of -1 means not
// listed, so a repeated call adds nothing. RunFrame fixes the list length before each pass, so a
// component added during a pass is first called in the next one.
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

// Clears the list entries to null instead of erasing them, because RunFrame may be walking these
// lists by index and other components hold their own slot numbers. RunFrame closes the gaps at the
// end of the frame when updatesDirty_ is set. A second call finds -1 and does nothing.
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
    // Start handlers may queue more components; the loop takes new batches until none are left, so
    // those start in the same call.
    while (!pendingStarts_.empty()) {
        std::vector<Ref<Component>> batch;
        batch.swap(pendingStarts_);
        for (auto& r : batch) {
            Component* c = r.get();
            if (!c) continue;
            // Cleared before the enabled check, so a component skipped while disabled can be
            // queued again.
            c->startQueued_ = false;
            if (c->started_ || !c->enableCalled_) continue;  // re-queued when enabled again
            // Set before Start runs, so queueStart ignores the component from inside its own
            // handler.
            c->started_ = true;
            if (c->hooks_ & kHookStart) c->Start();
        }
    }
}

// ---------------- destruction ----------------

void App::destroyLater(Object* obj, float delay) {
    // A delay of zero or less still waits for runDestroys at the end of the frame. With time_ at
    // 2.0, a delay of 0.5 is due at 2.5.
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
        // While the object stands still, its due time moves along with the clock: due 5.0 at time
        // 4.0 becomes 5.1 at 4.1 after a 0.1 s frame, so 1.0 s still remains.
        if (Object* o = delayedDestroys_[i].obj.get(); o && worldPaused_ && standsStill(*o))
            delayedDestroys_[i].due += dt_;
        if (delayedDestroys_[i].due <= time_ + kTimeEpsilon) {
            destroyQueue_.push_back(delayedDestroys_[i].obj);
            // The last entry fills the gap and i stays put, so the moved entry is checked next.
            // Order is not kept.
            delayedDestroys_[i] = delayedDestroys_.back();
            delayedDestroys_.pop_back();
        } else {
            ++i;
        }
    }
    // Handlers may request more destruction, so each round takes the whole queue and the loop
    // repeats until it is empty. Components go before objects; a component queued by an object's
    // teardown below waits for the next frame.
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
                    // The object's owning pointer is dropped last, because the steps above still
                    // use c.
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

// Runs the closing handlers and marks the subtree dead, but frees nothing. An object is
// deactivated before its children are torn down, and its own OnDestroy calls come after theirs.
void App::teardown(Object* obj) {
    obj->destroyPending_ = true;
    if (obj->activeInHierarchy_) {
        obj->activeInHierarchy_ = false;
        obj->deactivateComponents();
    }
    // A copy of the child list, so handlers that change the hierarchy do not disturb the loop.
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
    // An object queued twice, or already torn down with its parent, is skipped here.
    if (!obj || !obj->alive()) return;
    teardown(obj);
    // Free the tree, children first.
    std::vector<Object*> tree{obj};
    // Parents enter the list before their children: A with children B and C, and D under B, gives
    // A, B, C, D, which is freed as D, C, B, A.
    for (size_t i = 0; i < tree.size(); ++i)
        for (Transform* ch : tree[i]->transform().children())
            tree.push_back(&ch->object());
    // The surviving parent must forget this child before it is freed, or its list would keep a
    // dangling pointer.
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
// A template object and its copy, listed parent before children.
struct ClonePair {
    const Object* src;
    Object* dst;
};
}  // namespace

// First pass of a copy: builds objects and components without field values, and records each
// original with its copy in remap.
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
    // Starts at 1 because the transform is copied separately above.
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
    // A copy holds everything the template holds, read or not yet read.
    std::vector<Object*> unread{const_cast<Object*>(&original)};
    // The list grows while it is walked; deferred content is loaded before the children are read,
    // so children that loading adds are included.
    for (size_t i = 0; i < unread.size(); ++i) {
        unread[i]->loadDeferred();
        for (Transform* ch : unread[i]->transform().children())
            unread.push_back(&ch->object());
    }
    RefRemap remap;
    std::vector<ClonePair> pairs;
    Object* root = CloneTree(original, scene, remap, pairs);
    // Field values, with references into the copied tree pointing at the copies.
    for (auto& p : pairs) {
        // Fields are copied only once the whole tree exists, so a reference to an object later in
        // the tree finds its copy.
        auto& sc = p.src->components();
        auto& dc = p.dst->components();
        size_t d = 1;
        for (size_t i = 1; i < sc.size() && d < dc.size(); ++i) {
            const Component* s = sc[i].get();
            // Must match the skip test in CloneTree to keep both lists in step: with components 1,
            // 2, 3 and 2 unregistered, source 3 pairs with copy 2.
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
    // Set after parenting, so the world pose holds under the final parent.
    if (worldPose)
        root->transform().setPositionAndRotation(worldPose->position, worldPose->rotation);
    root->activeSelf_ = rootActive;
    root->refreshFromParent();
    return root;
}

}  // namespace eng
