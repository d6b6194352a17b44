/*
 * Turns a contact into a delayed change of route. The collision handler checks the tag and the
 * segment number, disables the collider at once and schedules one of the two path methods, which
 * then moves the character held in the controller's static instance, not the object that was hit.
 */
#include "game/characters/ChangePath.h"
#include "engine/render/LevelBounds.h"
#include "game/Conventions.h"

#include "engine/physics/Physics3D.h"
#include "game/characters/EnemyController.h"
#include "game/characters/PlayerController.h"

namespace {
void disableFirstCollider(eng::Component& self) {
    if (auto* col = self.GetComponent<eng::Collider>()) col->setEnabled(false);
}
}  // namespace

void ChangePath::OnCollisionEnter(const eng::Collision& c) {
    if (c.other->CompareTag(conventions::kTagPlayer) && MovePathIndex != conventions::kNoSegment) {
        disableFirstCollider(*this);
        // The method is named by a string, so it must stay in step with the name registered in
        // Reflect.
        Invoke("ChangePlayerPath", MoveTime);
    }
    if (c.other->CompareTag(conventions::kTagEnemy) &&
        EnemyMovePathIndex != conventions::kNoSegment) {
        disableFirstCollider(*this);
        Invoke("ChangeEnemyPath", EnemyMoveTime);
    }
}

void ChangePath::ChangePlayerPath() {
    // The hero is looked up when the delay ends, not at contact, so he may be gone by then; in
    // that case nothing happens.
    if (MovePathIndex == conventions::kNoSegment || !PlayerController::instance) return;
    PlayerController* hero = PlayerController::instance.get();
    hero->Movetonextpointfunc(MovePathIndex);
    eng::LevelBounds::DetachToLevel(hero->object());
    hero->ChangeAnimation("Walk");
}

void ChangePath::ChangeEnemyPath() {
    if (EnemyMovePathIndex == conventions::kNoSegment || !EnemyController::instance) return;
    EnemyController* enemy = EnemyController::instance.get();
    enemy->Movetonextpointfunc(EnemyMovePathIndex);
    eng::LevelBounds::DetachToLevel(enemy->object());
    enemy->ChangeAnimation("Walk");
}

void ChangePath::Reflect(eng::TypeBuilder<ChangePath>& t) {
    t.field("MovePathIndex", &ChangePath::MovePathIndex)
        .field("MoveTime", &ChangePath::MoveTime)
        .field("EnemyMovePathIndex", &ChangePath::EnemyMovePathIndex)
        .field("EnemyMoveTime", &ChangePath::EnemyMoveTime)
        .method("ChangePlayerPath", &ChangePath::ChangePlayerPath)
        .method("ChangeEnemyPath", &ChangePath::ChangeEnemyPath);
}

ENG_COMPONENT(ChangePath)
