/*
 * Awake climbs to the top of its tree, looks for a kept root of the same name, and then either
 * removes its own tree or moves it to the persistent scene.
 */
#include "game/services/PersistentObject.h"

ENG_COMPONENT(PersistentObject)

void PersistentObject::Reflect(eng::TypeBuilder<PersistentObject>&) {}

void PersistentObject::Awake() {
    eng::Object* root = gameObject();
    while (root->parentObject())
        root = root->parentObject();
    eng::Scene& kept = eng::App::current().scenes().persistentScene();
    // Already kept, for instance through another PersistentObject in the same tree.
    if (root->scene() == &kept) return;
    for (eng::Object* other : kept.roots()) {
        if (other == root || other->destroyed() || other->name() != root->name()) continue;
        // The name alone is not enough: an unrelated kept object may share it.
        if (!other->GetComponentInChildren<PersistentObject>(true)) continue;
        eng::Log::Info("PersistentObject: \"" + root->name() +
                       "\" is kept already; the copy of the loaded scene removes itself");
        root->SetActive(false);
        eng::Destroy(root);
        return;
    }
    eng::DontDestroyOnLoad(root);
}
