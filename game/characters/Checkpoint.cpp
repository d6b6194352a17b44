/*
 * Gathers a segment's waypoints from its child objects, as two lists that share one index.
 */
#include "game/characters/Checkpoint.h"

void Checkpoint::CollectWaypoints(std::vector<eng::Vec3>& points,
                                  std::vector<eng::Quat>& rotations) const {
    points.clear();
    rotations.clear();
    // Only the object's own flag is read, not its parents'; when it is off, both lists come back
    // empty.
    const bool ownActive = object().activeSelf();
    for (eng::Transform* child : transform().children()) {
        if (!ownActive || !child->object().activeSelf()) continue;
        points.push_back(child->position());
        rotations.push_back(child->rotation());
    }
}

void Checkpoint::Reflect(eng::TypeBuilder<Checkpoint>& t) {
    t.field("Assignspeedtoplayer", &Checkpoint::Assignspeedtoplayer);
}

ENG_COMPONENT(Checkpoint)
