/*
 * Schedules a single deactivation from Start. If the level is already decided when the delay ends,
 * the object stays active, and the timer is not set again.
 */
#include "game/puzzle/TimedDisable.h"

#include "game/outcome/UIController.h"

void TimedDisable::Start() {
    Invoke("DiasableIt", Disabletime);
}

void TimedDisable::DiasableIt() {
    if (UIController::isLevelComplete || UIController::IsLevelFail) return;
    object().SetActive(false);
}

void TimedDisable::Reflect(eng::TypeBuilder<TimedDisable>& t) {
    t.field("Disabletime", &TimedDisable::Disabletime)
        .method("DiasableIt", &TimedDisable::DiasableIt);
}

ENG_COMPONENT(TimedDisable)
