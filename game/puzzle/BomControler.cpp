/*
 * Takes a bomb from its release to its removal. EnableRigidBody lets the 3D body fall;
 * OnCollisionEnter ignores contacts before that and after the level is decided. A contact that
 * counts runs ShowBombEffect, which sets exploded_ against a second blast, and schedules
 * HideCollisionObject; a hero or enemy that was hit is killed at once.
 */
#include "game/puzzle/BomControler.h"
#include "game/Conventions.h"

#include "engine/physics/Physics2D.h"
#include "engine/physics/Physics3D.h"
#include "engine/render/Material.h"
#include "game/characters/EnemyController.h"
#include "game/characters/PlayerController.h"
#include "game/meta/SoundManager.h"
#include "game/outcome/UIController.h"

void BomControler::EnableRigidBody() {
    if (!RgdBody) return;
    // A kinematic body doesn't respond to forces, so this must come before the push.
    RgdBody->setKinematic(false);
    // Acceleration mode leaves mass out. With a physics step of 0.02 s, the single push adds 500 *
    // 0.02 = 10 units/s downwards.
    RgdBody->AddForce({0, -kReleaseAcceleration, 0}, eng::ForceMode::Acceleration);
}

void BomControler::OnCollisionEnter(const eng::Collision& c) {
    if (!RgdBody || RgdBody->isKinematic() || !c.other || exploded_) return;
    // A decided level is final: a late blast must not turn a win into a loss.
    if (UIController::isLevelComplete || UIController::IsLevelFail) return;
    const eng::Object& other = *c.other;
    // A contact with any other tag leaves the bomb armed for the next one.
    if (other.CompareTag(conventions::kTagBase) || other.CompareTag(conventions::kTagPin)) {
        ShowBombEffect();
        Invoke("HideCollisionObject", kHideDelay);
    } else if (other.CompareTag(conventions::kTagPlayer)) {
        ShowBombEffect();
        Invoke("HideCollisionObject", kHideDelay);
        if (PlayerController::instance) PlayerController::instance->CallDeath();
    } else if (other.CompareTag(conventions::kTagEnemy)) {
        if (EnemyController::instance) EnemyController::instance->CallDeath();
        ShowBombEffect();
        Invoke("HideCollisionObject", kHideDelay);
    }
}

void BomControler::ShowBombEffect() {
    exploded_ = true;
    if (BombSprite) BombSprite->setEnabled(false);
    if (Effect) Effect->SetActive(true);
    if (SoundManager::Obj) SoundManager::Obj->PlayOtherSound(SoundManager::Obj->Bomb, false, 1);
    // Only 2D colliders are switched off. A 3D collider stays active, so exploded_ is what stops
    // further contacts from counting.
    if (DisableBombCollider)
        for (auto* col : object().GetComponents<eng::Collider2D>())
            col->setEnabled(false);
    if (DisableObj) DisableObj->SetActive(false);
    if (auto* mesh = object().GetComponent<eng::MeshRenderer>()) mesh->setEnabled(false);
}

void BomControler::HideCollisionObject() {
    object().SetActive(false);
}

void BomControler::Reflect(eng::TypeBuilder<BomControler>& t) {
    t.field("Effect", &BomControler::Effect)
        .field("BombSprite", &BomControler::BombSprite)
        .field("DisableObj", &BomControler::DisableObj)
        .field("DisableBombCollider", &BomControler::DisableBombCollider)
        .field("RgdBody", &BomControler::RgdBody)
        .method("EnableRigidBody", &BomControler::EnableRigidBody)
        .method("ShowBombEffect", &BomControler::ShowBombEffect)
        .method("HideCollisionObject", &BomControler::HideCollisionObject);
}

ENG_COMPONENT(BomControler)
