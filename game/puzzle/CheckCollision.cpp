#include "game/puzzle/CheckCollision.h"

#include "engine/anim/Animator.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Physics3D.h"
#include "engine/render/Material.h"
#include "game/characters/EnemyController.h"
#include "game/characters/GirlCharController.h"
#include "game/characters/PlayerController.h"
#include "game/meta/SoundManager.h"
#include "game/outcome/UIController.h"
#include "game/puzzle/GasPoison.h"
#include "game/puzzle/GemController.h"
#include "game/puzzle/WaterCreator.h"

namespace {
// Tags compared on every contact, made once.
const std::string kPlayer = "Player", kEnemy = "Enemy", kGirl = "Girl", kGems = "Gems",
                  kLava = "Lava", kBase = "Base", kPin = "pin";
const std::string kHideLavaAndWater = "HideLavaAndWater", kShowLevelFail = "ShowLevelFail",
                  kCallDeath = "CallDeath", kDestroySelf = "DestroySelf";

// Delays in seconds.
constexpr float kHeroLavaHide = 2, kHeroLavaDeath = 2;
constexpr float kGirlLavaHide = 1;
constexpr float kEnemyLavaHide = 2, kEnemyLavaDeath = 1;
constexpr float kGemBurnHide = 3, kGemBurnFail = 3;
constexpr float kGemsEnemyFail = 2;
constexpr float kGasDestroySelf = 0.2f;
constexpr float kGasGemFail = 2.5f;

void HideSpawnerAfter(float seconds) {
    if (WaterCreator::instance) WaterCreator::instance->Invoke(kHideLavaAndWater, seconds);
}

void PlayShock() {
    if (SoundManager::Obj) SoundManager::Obj->PlayOtherSound(SoundManager::Obj->Shock, false, 1);
}

void ShowLevelFailAfter(float seconds) {
    if (UIController::instance) UIController::instance->Invoke(kShowLevelFail, seconds);
}

void HeroShowLevelComplete() {
    if (PlayerController::instance) PlayerController::instance->ShowLevelComplete();
}

void HeroCallDeath() {
    if (PlayerController::instance) PlayerController::instance->CallDeath();
}

void FreezeBodies(eng::Object& gem) {
    if (auto* body = gem.GetComponent<eng::Rigidbody>())
        body->setConstraints(eng::RigidbodyConstraints::FreezeAll);
    if (auto* body = gem.GetComponent<eng::Rigidbody2D>())
        body->setConstraints(eng::RigidbodyConstraints2D::FreezeAll);
}
}  // namespace

void CheckCollision::Start() {
    tag = object().tag();
    if (isFollowPlayer || isFollowEnemy) transform().SetParent(nullptr, true);
}

void CheckCollision::Update() {
    if (isFollowPlayer) {
        if (PlayerController::Isdead) {
            object().SetActive(false);
            return;
        }
        if (PlayerController::instance)
            transform().setPosition(PlayerController::instance->transform().position());
    }
    if (isFollowEnemy) {
        if (EnemyController* enemy = EnemyController::instance.get()) {
            if (!enemy->Isdead)
                transform().setPosition(enemy->transform().position());
            else
                object().SetActive(false);
        }
    }
}

void CheckCollision::OnCollisionEnter2D(const eng::Collision& c) {
    if (c.other) ApplyRules(*c.other, false);
}

void CheckCollision::OnTriggerEnter2D(const eng::Collision& c) {
    if (c.other) ApplyRules(*c.other, true);
}

// Rows are tested top to bottom and every matching row runs. The trigger handler differs in
// four points: the shock clip on hero and enemy lava, the enemy's death on lava, no collider
// switch-off on the hero meeting gems, and no gems-meet-enemy row.
void CheckCollision::ApplyRules(eng::Object& other, bool isTrigger) {
    const std::string& own = tag;
    PlayerController* hero = PlayerController::instance.get();
    EnemyController* enemy = EnemyController::instance.get();

    // 1
    if (own == kPlayer && other.CompareTag(kGems)) {
        if (!isTrigger)
            if (auto* col = object().GetComponent<eng::Collider2D>()) col->setEnabled(false);
        HeroShowLevelComplete();
    }
    // 2
    if (own == kPlayer && other.CompareTag(kLava)) {
        HideSpawnerAfter(kHeroLavaHide);
        if (hero) {
            hero->ChangeCharMaterial();
            hero->Invoke(kCallDeath, kHeroLavaDeath);
        }
        if (isTrigger) PlayShock();
    }
    // 3
    if (own == kGirl && other.CompareTag(kLava)) {
        HideSpawnerAfter(kGirlLavaHide);
        if (GirlCharController::instance) GirlCharController::instance->CallDeath();
    }
    // 4
    if (own == kEnemy && other.CompareTag(kLava)) {
        HideSpawnerAfter(kEnemyLavaHide);
        if (isTrigger) {
            if (UIController::instance) StartRoutine(UIController::instance->ShowEnemyEmoji());
            if (enemy) {
                enemy->ChangeCharMaterial();
                enemy->Invoke(kCallDeath, kEnemyLavaDeath);
            }
            PlayShock();
        } else {
            if (enemy) enemy->ChangeCharMaterial();
            if (UIController::instance) StartRoutine(UIController::instance->ShowEnemyEmoji());
        }
    }
    // 5
    if (own == kGems && other.CompareTag(kLava)) {
        if (auto* mesh = object().GetComponent<eng::MeshRenderer>()) mesh->setColor(GemColor);
        if (!UIController::IsLevelFail) {
            HideSpawnerAfter(kGemBurnHide);
            UIController::IsLevelFail = true;
            ShowLevelFailAfter(kGemBurnFail);
        }
    }
    // 6, 7
    if (own == kPlayer && other.CompareTag(kEnemy)) HeroCallDeath();
    if (own == kEnemy && other.CompareTag(kPlayer)) HeroCallDeath();
    // 8, 9
    if (own == kPlayer && other.CompareTag(kGirl)) Reunion();
    if (own == kGirl && other.CompareTag(kPlayer)) Reunion();
    // 10
    if (own == kGems && other.CompareTag(kBase)) FreezeBodies(object());
    // 11, 12: a second call after row 1 is ignored by the hero
    if (own == kPlayer && other.CompareTag(kGems)) HeroShowLevelComplete();
    if (own == kGems && other.CompareTag(kPlayer)) HeroShowLevelComplete();
    // 13
    if (!isTrigger && own == kGems && other.CompareTag(kEnemy) && enemy && !enemy->isReachGirl) {
        eng::Log::Info("GEMs AND ENEMY...");
        enemy->isReachGirl = true;
        ShowLevelFailAfter(kGemsEnemyFail);
        if (UIController::instance) StartRoutine(UIController::instance->ShowEmojiIcons(1));
        if (enemy->Anim) {
            enemy->Anim->setEnabled(true);
            enemy->Anim->SetTrigger("Jump");
        }
    }
}

void CheckCollision::Reunion() {
    PlayerController* hero = PlayerController::instance.get();
    if (hero) hero->isReachGirl = true;
    if (GirlCharController::instance)
        GirlCharController::instance->PlayAnim(
            eng::EnumName(GirlCharController::Animations::Happy));
    if (hero) {
        hero->CancelOwnFall();
        hero->ShowLevelComplete();
    }
}

void CheckCollision::OnCollisionEnter(const eng::Collision& c) {
    if (!c.other) return;
    if (tag == kGems && c.other->CompareTag(kBase)) {
        if (auto* body = object().GetComponent<eng::Rigidbody>()) {
            body->setKinematic(true);
            body->setConstraints(eng::RigidbodyConstraints::FreezeAll);
        }
    }
    if (tag == kGems && c.other->CompareTag(kPin)) {
        if (GemController::instance && GemController::instance->Startactionnow)
            GemController::instance->Startactionnow = false;
        if (auto* body = object().GetComponent<eng::Rigidbody>())
            body->setConstraints(eng::RigidbodyConstraints::FreezeAll);
    }
}

void CheckCollision::OnParticleCollision(eng::Object& other) {
    if (burnStarted) return;
    gasObj = &other;
    ++hits;
    if (hits != 1) return;
    if (tag == kGems) {
        if (auto* mesh = object().GetComponent<eng::MeshRenderer>()) {
            mesh->setColor(GemColor);
            if (!UIController::IsLevelFail) {
                UIController::IsLevelFail = true;
                ShowLevelFailAfter(kGasGemFail);
            }
        }
    }
    Invoke(kDestroySelf, kGasDestroySelf);
    burnStarted = true;
}

void CheckCollision::DestroySelf() {
    if (gasObj)
        if (auto* gas = gasObj->GetComponent<GasPoison>()) StartRoutine(gas->DestroyGradually());
    if (tag == kPlayer) HeroCallDeath();
    if (tag == kEnemy && EnemyController::instance) EnemyController::instance->CallDeath();
    if (tag == kGirl && GirlCharController::instance) GirlCharController::instance->CallDeath();
}

void CheckCollision::Reflect(eng::TypeBuilder<CheckCollision>& t) {
    t.field("isFollowPlayer", &CheckCollision::isFollowPlayer)
        .field("isFollowEnemy", &CheckCollision::isFollowEnemy)
        .method("DestroySelf", &CheckCollision::DestroySelf);
}

ENG_COMPONENT(CheckCollision)
