/*
 * Waits for a contact with a water-tagged object while the level is undecided, then schedules one
 * delayed deactivation by method name.
 */
#include "game/puzzle/DisableThis.h"
#include "game/Conventions.h"

#include "game/outcome/UIController.h"

void DisableThis::OnCollisionEnter2D(const eng::Collision& c) {
    if (!c.other || !c.other->CompareTag(conventions::kTagWater) || scheduled_) return;
    // Tested before scheduled_ is set, so a contact after the level is decided leaves no trace.
    if (UIController::isLevelComplete || UIController::IsLevelFail) return;
    scheduled_ = true;
    Invoke("DiasableIt", Disabletime);
}

void DisableThis::DiasableIt() {
    object().SetActive(false);
}

void DisableThis::Reflect(eng::TypeBuilder<DisableThis>& t) {
    t.field("Disabletime", &DisableThis::Disabletime)
        .method("DiasableIt", &DisableThis::DiasableIt);
}

ENG_COMPONENT(DisableThis)
