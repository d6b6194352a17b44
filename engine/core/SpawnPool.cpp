/*
 * Reuses copies by a linear search of one list, in which an entry pairs a template with a copy and
 * an `out` flag. Spawn sets the flag and Despawn clears it, so a second Despawn of an idle copy
 * returns false.
 */
#include "engine/core/SpawnPool.h"

#include <algorithm>

namespace eng {

SpawnPool::SpawnPool(App&) {}

void SpawnPool::Notify(Object& obj, bool spawned) {
    for (auto* c : obj.GetComponentsInChildren<Component>(true))
        if (auto* p = dynamic_cast<Poolable*>(c)) spawned ? p->OnSpawned() : p->OnDespawned();
}

Object* SpawnPool::Spawn(const Object& prefab, Vec3 position, Quat rotation, Transform* parent) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [](const Entry& e) { return !e.copy || !e.prefab; }),
                   entries_.end());
    Object* copy = nullptr;
    for (auto& e : entries_)
        if (!e.out && e.prefab.get() == &prefab) {
            copy = e.copy.get();
            e.out = true;
            // The copy is placed while still inactive, so activation and OnSpawned find it at its
            // new position.
            copy->transform().SetParent(parent, true);
            copy->transform().setPositionAndRotation(position, rotation);
            break;
        }
    if (!copy) {
        copy = Instantiate(prefab, position, rotation, parent);
        entries_.push_back({Ref<Object>(const_cast<Object*>(&prefab)), Ref<Object>(copy), true});
    }
    copy->SetActive(true);
    Notify(*copy, true);
    return copy;
}

bool SpawnPool::Despawn(Object& spawned) {
    for (auto& e : entries_)
        if (e.copy.get() == &spawned && e.out) {
            e.out = false;
            // `e` must not be used after this call: a handler that calls Spawn may grow `entries_`
            // and move it.
            Notify(spawned, false);
            spawned.SetActive(false);
            return true;
        }
    return false;
}

int SpawnPool::copiesOf(const Object& prefab) const {
    int n = 0;
    for (auto& e : entries_)
        if (e.copy && e.prefab.get() == &prefab) ++n;
    return n;
}

}  // namespace eng
