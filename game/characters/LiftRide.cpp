/*
 * Finds lifts that can carry riders, tells whether a rider is still on one, and puts riders back
 * under their level.
 */
#include "game/characters/LiftRide.h"

#include "engine/render/LevelBounds.h"
#include "game/Conventions.h"

LiftController* LiftRide::Carrier(eng::Object& other) {
    if (!other.CompareTag(conventions::kTagLift)) return nullptr;
    auto* lift = other.GetComponent<LiftController>();
    return lift && lift->Pin ? lift : nullptr;
}

void LiftRide::HoldRider(eng::Animator* anim, eng::Rigidbody* body) {
    if (body) body->setKinematic(true);
    if (anim) anim->setEnabled(true);
}

bool LiftRide::Aboard(const eng::Transform& rider) const {
    if (!lift_ || !lift_->Pin) return false;
    const eng::Transform& platform = lift_->Pin->transform();
    // With the platform at y 2, a child at y 2.5 counts as aboard and one at y 1.8 does not.
    return rider.parent() == &platform && rider.position().y > platform.position().y;
}

void LiftRide::GetOff(eng::Object& rider) {
    eng::LevelBounds::DetachToLevel(rider);
    // Aboard now answers false until the next Board.
    lift_ = nullptr;
}
