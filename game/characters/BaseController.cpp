/*
 * Lets a base give up its collider when its flag asks for it, and publishes the landing settings
 * and state by name.
 */
#include "game/characters/BaseController.h"

#include "engine/physics/Physics3D.h"

void BaseController::DisableCollider() {
    // The flag is off by default, so calling this on an ordinary base changes nothing. A base
    // without a collider is also left as it is.
    if (!isHideCollider) return;
    if (auto* col = GetComponent<eng::Collider>()) col->setEnabled(false);
}

void BaseController::Reflect(eng::TypeBuilder<BaseController>& t) {
    t.field("MovePathIndex", &BaseController::MovePathIndex)
        .field("EnemyMovePathIndex", &BaseController::EnemyMovePathIndex)
        .field("AssignedIndex", &BaseController::AssignedIndex)
        .field("EnemyAssignedIndex", &BaseController::EnemyAssignedIndex)
        .field("GirlAssignIndex", &BaseController::GirlAssignIndex)
        .field("isHideCollider", &BaseController::isHideCollider)
        .field("PlayerCurrentAnim", &BaseController::PlayerCurrentAnim)
        .method("DisableCollider", &BaseController::DisableCollider);
}

ENG_COMPONENT(BaseController)
ENG_ENUM(BaseController::PlayerAnimStatus)
