/*
 * Reacts to a 3D contact while the level is undecided: optionally deactivates the other object,
 * then kills the enemy or the hero according to its tag.
 */
#include "game/puzzle/DisableCollionObject.h"
#include "game/Conventions.h"

#include "game/characters/EnemyController.h"
#include "game/characters/PlayerController.h"
#include "game/outcome/UIController.h"

void DisableCollionObject::OnCollisionEnter(const eng::Collision& c) {
    if (!c.other) return;
    if (UIController::isLevelComplete || UIController::IsLevelFail) return;
    eng::Object& other = *c.other;
    // Does not depend on the tag checks below, so a character can be both deactivated and killed
    // by one contact.
    if (isDisable) other.SetActive(false);
    if (other.CompareTag(conventions::kTagEnemy) && EnemyController::instance)
        EnemyController::instance->CallDeath();
    if (other.CompareTag(conventions::kTagPlayer) && PlayerController::instance)
        PlayerController::instance->CallDeath();
}

void DisableCollionObject::Reflect(eng::TypeBuilder<DisableCollionObject>& t) {
    t.field("isDisable", &DisableCollionObject::isDisable);
}

ENG_COMPONENT(DisableCollionObject)
