/*
 * Ties a lift's lock to this object's active state: OnEnable unlocks the lift and OnDisable locks
 * it, so whoever switches the object works the lock without calling the lift.
 */
#include "game/puzzle/LockAndUnlockTheLift.h"

#include "engine/core/Log.h"
#include "game/puzzle/LiftController.h"

void LockAndUnlockTheLift::Awake() {
    if (!LiftReff)
        eng::Log::Warning("LockAndUnlockTheLift on " + object().path() +
                          ": LiftReff is not set; the lock does nothing");
}

void LockAndUnlockTheLift::Start() {
    // Deactivating the object here brings on OnDisable, so with Disableit set the lift ends up
    // locked once this object has started.
    if (Disableit) object().SetActive(false);
}

void LockAndUnlockTheLift::OnEnable() {
    if (!LiftReff) return;
    LiftReff->UnlockTheLift();
    eng::Log::Info(object().name() + "..OnEnable >>" + LiftReff->object().name());
}

void LockAndUnlockTheLift::OnDisable() {
    if (!LiftReff) return;
    LiftReff->LockTheLift();
    eng::Log::Info(object().name() + "..OnDisable >>" + LiftReff->object().name());
}

void LockAndUnlockTheLift::Reflect(eng::TypeBuilder<LockAndUnlockTheLift>& t) {
    t.field("LiftReff", &LockAndUnlockTheLift::LiftReff)
        .field("Disableit", &LockAndUnlockTheLift::Disableit);
}

ENG_COMPONENT(LockAndUnlockTheLift)
