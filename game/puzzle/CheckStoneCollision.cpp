/*
 * Turns the contacts of a falling stone into their consequences. One handler picks a case by the
 * other object's tag, detaches the stone, frees or freezes its body, starts the death of the hero
 * or the enemy, plays the sounds and schedules DisableObject by name. Objects with other tags are
 * ignored, and so is every contact once the level is won or lost.
 */
#include "game/puzzle/CheckStoneCollision.h"
#include "game/Conventions.h"

#include "engine/physics/Physics3D.h"
#include "game/characters/EnemyController.h"
#include "game/characters/PlayerController.h"
#include "game/meta/SoundManager.h"
#include "game/outcome/UIController.h"

namespace {
// Takes a pointer to a SoundManager member, so the clip is read from the live instance only after
// the null check; without an instance the call is silent.
void Play(const eng::AudioClipRef SoundManager::*clip) {
    if (SoundManager::Obj)
        SoundManager::Obj->PlayOtherSound(SoundManager::Obj.get()->*clip, false, 1);
}
}  // namespace

void CheckStoneCollision::OnCollisionEnter(const eng::Collision& c) {
    if (!c.other) return;
    // A decided level is final: a late stone must not turn a win into a loss.
    if (UIController::isLevelComplete || UIController::IsLevelFail) return;
    const eng::Object& other = *c.other;
    auto* body = GetComponent<eng::Rigidbody>();
    if (other.CompareTag(conventions::kTagPlayer)) {
        transform().SetParent(nullptr);
        if (body) body->setConstraints(eng::RigidbodyConstraints::None);
        if (PlayerController::instance) PlayerController::instance->CallDeath();
        Play(&SoundManager::Stone);
        Play(&SoundManager::Shock);
        Invoke("DisableObject", kDisableDelay);
    } else if (other.CompareTag(conventions::kTagEnemy)) {
        transform().SetParent(nullptr);
        if (body) body->setConstraints(eng::RigidbodyConstraints::None);
        if (UIController::instance) StartRoutine(UIController::instance->ShowEnemyEmoji());
        // The enemy dies through a delayed call by name, whereas the hero above dies at once.
        if (EnemyController::instance)
            EnemyController::instance->Invoke("CallDeath", kEnemyDeathDelay);
        Invoke("DisableObject", kDisableDelay);
        Play(&SoundManager::Stone);
        Play(&SoundManager::Shock);
    } else if (other.CompareTag(conventions::kTagBase)) {
        transform().SetParent(nullptr);
        // Here the body is locked instead of freed, so the stone stays put on the base until it is
        // deactivated.
        if (body) body->setConstraints(eng::RigidbodyConstraints::FreezeAll);
        Invoke("DisableObject", kDisableDelay);
        Play(&SoundManager::Stone);
    }
}

void CheckStoneCollision::DisableObject() {
    object().SetActive(false);
}

void CheckStoneCollision::Reflect(eng::TypeBuilder<CheckStoneCollision>& t) {
    // Registered under the same name that the Invoke calls use; the strings must stay equal.
    t.method("DisableObject", &CheckStoneCollision::DisableObject);
}

ENG_COMPONENT(CheckStoneCollision)
