#pragma once
// A small pool of copies of templates for effects. Spawn hands out an idle copy (or makes one),
// places and activates it and tells its components that implement Poolable; Despawn tells them,
// deactivates the copy and keeps it for the next Spawn of the same template.
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Object.h"

namespace eng {

// Mixed into a component that wants to hear when the pool hands its object out or takes it back.
class Poolable {
public:
    virtual ~Poolable() = default;
    virtual void OnSpawned() {}
    virtual void OnDespawned() {}
};

class SpawnPool : public System {
public:
    explicit SpawnPool(App& app);

    Object* Spawn(const Object& prefab, Vec3 position, Quat rotation, Transform* parent = nullptr);
    // False when the object was not handed out by this pool (it is left alone).
    bool Despawn(Object& spawned);
    // Copies made of `prefab` that are still alive, handed out or idle.
    int copiesOf(const Object& prefab) const;

    void BeforeSceneUnload() override { entries_.clear(); }

private:
    struct Entry {
        Ref<Object> prefab;
        Ref<Object> copy;
        bool out = false;
    };
    static void Notify(Object& obj, bool spawned);
    std::vector<Entry> entries_;
};

}  // namespace eng
