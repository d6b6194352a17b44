/*
 * Decides what happens when two tagged things meet. Solid and trigger contacts in 2D share the
 * table in ApplyRules, 3D contacts bring gems to rest, and gas particles lead through
 * OnParticleCollision to DestroySelf. Start must run first, because the handlers compare the kind
 * it caches from the object's own tag. Results go to the hero, enemy, girl, water and overlay
 * instances, often as delayed calls by name, and the shared IsLevelFail flag lets burning gems
 * schedule just one loss.
 */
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
// These must equal the method names of the classes they are sent to; the compiler can't check
// that, so a rename there needs a change here.
const std::string kHideLavaAndWater = "HideLavaAndWater", kShowLevelFail = "ShowLevelFail",
                  kCallDeath = "CallDeath", kDestroySelf = "DestroySelf";

// Delays in seconds.
constexpr float kHeroLavaHide = 2, kHeroLavaDeath = 2;
constexpr float kGirlLavaHide = 1;
constexpr float kEnemyLavaHide = 2, kEnemyLavaDeath = 1;
// Both delays are equal, so the spawner is hidden at about the time the fail page is due.
constexpr float kGemBurnHide = 3, kGemBurnFail = 3;
constexpr float kGemsEnemyFail = 2;
constexpr float kGasDestroySelf = 0.2f;
constexpr float kGasGemFail = 2.5f;

void HideSpawnerAfter(float seconds) {
    // The delayed call is placed on the spawner, not on the object that touched the lava, which
    // may be switched off earlier.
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
    // A gem may carry a 3D body, a 2D body or both; whichever exists is locked in position and
    // rotation.
    if (auto* body = gem.GetComponent<eng::Rigidbody>())
        body->setConstraints(eng::RigidbodyConstraints::FreezeAll);
    if (auto* body = gem.GetComponent<eng::Rigidbody2D>())
        body->setConstraints(eng::RigidbodyConstraints2D::FreezeAll);
}
}  // namespace

CheckCollision::Kind CheckCollision::KindOf(const std::string& tag) {
    // The comparison is exact and case matters: "pin" is a pin, while "Pin" becomes Other and
    // matches no rule.
    if (tag == "Player") return Kind::Player;
    if (tag == "Enemy") return Kind::Enemy;
    if (tag == "Girl") return Kind::Girl;
    if (tag == "Gems") return Kind::Gems;
    if (tag == "Lava") return Kind::Lava;
    if (tag == "Base") return Kind::Base;
    if (tag == "pin") return Kind::Pin;
    return Kind::Other;
}

void CheckCollision::Start() {
    tag = object().tag();
    // Cached once, so a tag changed after Start has no effect on this object's own side of the
    // rules.
    ownKind_ = KindOf(tag);
    // A follower is given its position in Update, so it leaves its parent to be free of the
    // parent's movement and scale.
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
            // With no enemy in the scene the follower stays where it is; only a dead enemy
            // switches it off.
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
    // Both tags are told apart once per contact; no rule changes a tag.
    const Kind own = ownKind_;
    const Kind theirs = KindOf(other.tag());
    PlayerController* hero = PlayerController::instance.get();
    EnemyController* enemy = EnemyController::instance.get();

    // 1
    if (own == Kind::Player && theirs == Kind::Gems) {
        // With the collider off, this object's solid contact with one gem isn't followed by
        // contacts with the rest of the heap.
        if (!isTrigger)
            if (auto* col = object().GetComponent<eng::Collider2D>()) col->setEnabled(false);
        HeroShowLevelComplete();
    }
    // 2
    if (own == Kind::Player && theirs == Kind::Lava) {
        HideSpawnerAfter(kHeroLavaHide);
        if (hero) {
            // The hero looks burnt at once but dies two seconds later, when the spawner is hidden
            // as well.
            hero->ChangeCharMaterial();
            hero->Invoke(kCallDeath, kHeroLavaDeath);
        }
        if (isTrigger) PlayShock();
    }
    // 3
    if (own == Kind::Girl && theirs == Kind::Lava) {
        HideSpawnerAfter(kGirlLavaHide);
        // Unlike the hero, the girl dies at the moment of contact; only the spawner waits, for one
        // second.
        if (GirlCharController::instance) GirlCharController::instance->CallDeath();
    }
    // 4
    if (own == Kind::Enemy && theirs == Kind::Lava) {
        HideSpawnerAfter(kEnemyLavaHide);
        if (isTrigger) {
            // The routine is started on this component, not on the overlay that defines it.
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
    if (own == Kind::Gems && theirs == Kind::Lava) {
        // Each gem that touches lava changes colour, but the block below runs for the first alone:
        // if ten gems burn, one fail page is scheduled.
        if (auto* mesh = object().GetComponent<eng::MeshRenderer>()) mesh->setColor(GemColor);
        if (!UIController::IsLevelFail) {
            HideSpawnerAfter(kGemBurnHide);
            // Raised three seconds before the page, so the level already counts as lost in
            // between; a bomb that lands during that time, for example, no longer explodes.
            UIController::IsLevelFail = true;
            ShowLevelFailAfter(kGemBurnFail);
        }
    }
    // 6, 7
    if (own == Kind::Player && theirs == Kind::Enemy) HeroCallDeath();
    // If both objects carry this component, each reports the meeting from its own side, so the
    // hero can be told to die twice.
    if (own == Kind::Enemy && theirs == Kind::Player) HeroCallDeath();
    // 8, 9
    if (own == Kind::Player && theirs == Kind::Girl) Reunion();
    if (own == Kind::Girl && theirs == Kind::Player) Reunion();
    // 10
    if (own == Kind::Gems && theirs == Kind::Base) FreezeBodies(object());
    // 11, 12: a second call after row 1 is ignored by the hero
    if (own == Kind::Player && theirs == Kind::Gems) HeroShowLevelComplete();
    if (own == Kind::Gems && theirs == Kind::Player) HeroShowLevelComplete();
    // 13
    if (!isTrigger && own == Kind::Gems && theirs == Kind::Enemy && enemy && !enemy->isReachGirl) {
        eng::Log::Info("GEMs AND ENEMY...");
        // This flag serves as the row's once-only lock: the next gem that reaches the enemy fails
        // the condition, so the loss, the reaction and the jump aren't started again.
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
    // Set before the animation and the win call, so both run with the flag already true.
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
    // In 3D only gems react; a hero, enemy or girl with a 3D contact is left alone here.
    if (!c.other || ownKind_ != Kind::Gems) return;
    const Kind theirs = KindOf(c.other->tag());
    if (theirs == Kind::Base) {
        if (auto* body = object().GetComponent<eng::Rigidbody>()) {
            // On a base the gem is both kinematic and frozen. On a pin, below, it is only frozen,
            // so lifting the constraints there would be enough to let it fall again.
            body->setKinematic(true);
            body->setConstraints(eng::RigidbodyConstraints::FreezeAll);
        }
    }
    if (theirs == Kind::Pin) {
        if (GemController::instance && GemController::instance->Startactionnow)
            GemController::instance->Startactionnow = false;
        if (auto* body = object().GetComponent<eng::Rigidbody>())
            body->setConstraints(eng::RigidbodyConstraints::FreezeAll);
    }
}

void CheckCollision::OnParticleCollision(eng::Object& other) {
    // Gas sends many particles, but only the first counts: it remembers its source, schedules
    // DestroySelf and sets burnStarted, and the later ones end here.
    if (burnStarted) return;
    gasObj = &other;
    ++hits;
    if (hits != 1) return;
    if (ownKind_ == Kind::Gems) {
        if (auto* mesh = object().GetComponent<eng::MeshRenderer>()) {
            mesh->setColor(GemColor);
            // A gem lost to lava or gas earlier has already scheduled the page, so this one only
            // changes colour.
            if (!UIController::IsLevelFail) {
                UIController::IsLevelFail = true;
                ShowLevelFailAfter(kGasGemFail);
            }
        }
    }
    // The effect follows 0.2 seconds after the touch, well before the 2.5 seconds of the gem's
    // fail page.
    Invoke(kDestroySelf, kGasDestroySelf);
    burnStarted = true;
}

void CheckCollision::DestroySelf() {
    // Despite the method's name, this object isn't destroyed: the gas that touched it starts to
    // fade, if it still exists, and a character is told to die. For gems only the gas part
    // applies.
    if (gasObj)
        if (auto* gas = gasObj->GetComponent<GasPoison>()) StartRoutine(gas->DestroyGradually());
    if (ownKind_ == Kind::Player) HeroCallDeath();
    if (ownKind_ == Kind::Enemy && EnemyController::instance)
        EnemyController::instance->CallDeath();
    if (ownKind_ == Kind::Girl && GirlCharController::instance)
        GirlCharController::instance->CallDeath();
}

void CheckCollision::Reflect(eng::TypeBuilder<CheckCollision>& t) {
    t.field("isFollowPlayer", &CheckCollision::isFollowPlayer)
        .field("isFollowEnemy", &CheckCollision::isFollowEnemy)
        .method("DestroySelf", &CheckCollision::DestroySelf);
}

ENG_COMPONENT(CheckCollision)
