/*
 * Turns the enemy's contacts into footing, lift rides, walks and level failure. The contact
 * handlers ground it through footing_, seat it through ride_ or load a path segment with
 * Movetonextpointfunc, and FixedUpdate then steps along that segment. Losing a floor starts a
 * delayed fall, which a landing before the delay ends cancels. Reaching the girl or the gems sets
 * isReachGirl and the shared UIController::IsLevelFail, and either of them stops both the walk and
 * the guarded contact handlers.
 */
#include "game/characters/EnemyController.h"
#include "game/Conventions.h"

#include "game/characters/LiftRide.h"
#include "game/characters/PathWalker.h"

#include "engine/anim/Tween.h"
#include "game/characters/BaseController.h"
#include "game/characters/GirlCharController.h"
#include "game/outcome/UIController.h"
#include "game/puzzle/LiftController.h"
#include "game/puzzle/MagicHole.h"
#include "game/puzzle/Slidelatch.h"

void EnemyController::Start() {
    instance = this;
    OnBase = false;
    Isdead = false;
    // A registered route book replaces the reference set through reflection; without one, that
    // reference stays in use.
    if (EnemyPointhandler::Obj) _pointhandlerref = EnemyPointhandler::Obj.get();
    if (!charmat.empty() && charmat[0]) charmat[0]->color = eng::Color(0.57f, 0.57f, 0.57f, 1);
}

void EnemyController::ChangeAnimation(std::string anim) {
    if (Anim) Anim->SetTrigger(anim);
}

void EnemyController::ChangeCharMaterial() {
    if (!charmat.empty() && charmat[0]) charmat[0]->color = eng::Color(0.2f, 0.2f, 0.2f, 1);
}

void EnemyController::Disablethis() {
    object().SetActive(false);
}

// Puts the enemy on segment indexvalue and starts the walk animation. OnBase is set here because
// FixedUpdate does not walk without it. The segment is loaded first so that Face works from the
// current Angle and Pathindexvalue.
void EnemyController::Movetonextpointfunc(int indexvalue) {
    PathWalker::LoadSegment(*this, _pointhandlerref.get(), indexvalue);
    OnBase = true;
    ChangeAnimation("Walk");
    PathWalker::Face(transform(), Angle, Pathindexvalue);
}

void EnemyController::FixedUpdate() {
    if (Isdead || !OnBase || isReachGirl || StopNow) return;
    if (UIController::isLevelComplete || UIController::IsLevelFail || UIController::IsGamePause)
        return;
    if (!Movetonextpoint) return;
    // Refreshed on each walking step, so a value written to Speedvalue elsewhere lasts only until
    // the next one; change Assignspeedvalue to alter the pace.
    Speedvalue = Assignspeedvalue;
    PathWalker::Step(transform(), Path, Angle, Pathindexvalue, reach, Speedvalue,
                     eng::Time::deltaTime());
}

void EnemyController::CallDeath() {
    if (Isdead) return;
    Isdead = true;
    if (Anim) {
        // A fall switches the animator off, so it has to be on again for the death animation to
        // play.
        Anim->setEnabled(true);
        Anim->SetTrigger("Die");
    }
    // The method is named by string, so renaming Disablethis means changing this text as well. The
    // object stays active for one second after the Die trigger.
    Invoke("Disablethis", 1.0f);
    if (UIController::instance) StartRoutine(UIController::instance->ShowEnemyEmoji());
}

void EnemyController::StartOwnFall() {
    footing_.StartFall(*this, CheckBaseCollision());
}

void EnemyController::CancelOwnFall() {
    footing_.CancelFalls(*this);
}

eng::Routine EnemyController::CheckBaseCollision() {
    co_await eng::WaitForSeconds(Footing::kFallDelay);
    // Tested after the wait because the girl or the gems may have been reached meanwhile.
    // CancelOwnFall stops just the falls kept in footing_, so this also ends one that was started
    // by something else.
    if (isReachGirl) co_return;
    footing_.ComeLoose(*this);
}

// Shrinks for 0.5 s, jumps while invisible, then grows for 0.5 s, about one second in all. With no
// target the enemy shrinks and grows back where it is. The final scale is 0.8 whatever the scale
// was before.
eng::Routine EnemyController::ChangePosition(eng::Transform* Obj) {
    eng::Ref<eng::Transform> target(Obj);
    eng::Tween::ScaleTo(transform(), {0, 0, 0}, 0.5f).SetEase(eng::Ease::Linear);
    co_await eng::WaitForSeconds(0.5f);
    if (target) transform().setPosition(target->position());
    eng::Tween::ScaleTo(transform(), {0.8f, 0.8f, 0.8f}, 0.5f).SetEase(eng::Ease::Linear);
}

bool EnemyController::guardBlocks() const {
    return Isdead || isReachGirl || UIController::isLevelComplete || UIController::IsLevelFail ||
           UIController::IsGamePause;
}

// Ends the level on touching the girl. She is marked dead directly instead of through CallDeath,
// so she plays no death animation and her own contact handlers stop. She is frozen before the
// colliders become triggers, so losing solid contact does not let her drop.
void EnemyController::girlRule(const eng::Collision& c) {
    CancelOwnFall();
    isReachGirl = true;
    ChangeAnimation("Idle");
    if (GirlCharController* girl = GirlCharController::instance.get()) {
        girl->Isdead = true;
        if (girl->RgBody) {
            girl->RgBody->setKinematic(true);
            girl->RgBody->setConstraints(eng::RigidbodyConstraints::FreezeAll);
        }
    }
    if (auto* theirs = dynamic_cast<eng::Collider*>(c.otherCollider)) theirs->isTrigger = true;
    if (auto* mine = dynamic_cast<eng::Collider*>(c.ownCollider)) mine->isTrigger = true;
    if (RgBody) RgBody->setConstraints(eng::RigidbodyConstraints::None);
    if (UIController::instance) {
        StartRoutine(UIController::instance->ShowEmojiIcons(1));
        UIController::instance->Invoke("ShowLevelFail", 2.0f);
    }
    UIController::IsLevelFail = true;
    const size_t at = static_cast<size_t>(Pathindexvalue);
    if (Pathindexvalue >= 0 && at < Path.size()) {
        // Takes one last step towards the current waypoint, without passing it: at speed 2 and a
        // 0.02 s step that is at most 0.04 units. The range check above skips this when no segment
        // is loaded.
        transform().setPosition(eng::Vec3::MoveTowards(transform().position(), Path[at],
                                                       Speedvalue * eng::Time::deltaTime()));
        if (at < Angle.size()) transform().setRotation(Angle[at]);
    }
}

// Runs at most one rule of the first chain, then still tests for the magic hole and the lift. Only
// the girl rule returns early.
void EnemyController::OnCollisionEnter(const eng::Collision& c) {
    if (guardBlocks()) return;
    eng::Object& other = *c.other;

    if (other.CompareTag(conventions::kTagGems)) {
        CancelOwnFall();
        isReachGirl = true;
        ChangeAnimation("Idle");
        if (RgBody) RgBody->setKinematic(true);
        if (UIController::instance) {
            StartRoutine(UIController::instance->ShowEmojiIcons(1));
            UIController::instance->Invoke("ShowLevelFail", 1.0f);
        }
        UIController::IsLevelFail = true;
    } else if (Slidelatch* pin = Slidelatch::SidewaysPin(other)) {
        footing_.Stand(*this);
        pin->EnemyReff = this;
        // A pin that moves enemies sends this one on at each new contact; unlike a base, it has no
        // flag here that limits it to the first.
        if (pin->isEnemyMove) Movetonextpointfunc(pin->Enemy_MoveIndex);
    } else if (other.CompareTag(conventions::kTagGirl)) {
        girlRule(c);
        return;  // the remaining rules are skipped
    } else if (other.CompareTag(conventions::kTagBase)) {
        footing_.Land(*this);
        auto* base = other.GetComponent<BaseController>();
        if (base && !base->EnemyAssignedIndex) {
            // The flag is used up by the first landing even when the base's status is not Walk.
            // Later landings on the same base just ground the enemy.
            base->EnemyAssignedIndex = true;
            if (base->PlayerCurrentAnim == BaseController::PlayerAnimStatus::Walk)
                Movetonextpointfunc(base->EnemyMovePathIndex);
        }
        footing_.HoldStill(animator(), RgBody.get());
    }

    if (other.name() == "Start_Posi") {
        // Leaves the lift before the teleport, so that a moving platform does not carry the enemy
        // away from the exit.
        ride_.GetOff(object());
        if (auto* hole = other.GetComponent<MagicHole>())
            StartRoutine(ChangePosition(hole->EndPoint.get()));
    }

    if (ride_.Board(other, *this, &LiftController::EnemyReff))
        LiftRide::HoldRider(animator(), RgBody.get());
}

// Repeats the landing while a base or pin is touched. Stepping from one base to the next starts a
// 0.2 s fall on leaving the first, and contact with the second cancels it here.
void EnemyController::OnCollisionStay(const eng::Collision& c) {
    if (guardBlocks()) return;
    if (c.other->CompareTag(conventions::kTagBase) || c.other->CompareTag(conventions::kTagPin))
        footing_.Stand(*this);
}

void EnemyController::OnCollisionExit(const eng::Collision& c) {
    if (guardBlocks()) return;
    eng::Object& other = *c.other;
    // Needing OnBase keeps an enemy that has already come loose from starting another fall.
    if ((other.CompareTag(conventions::kTagBase) || other.CompareTag(conventions::kTagPin)) &&
        OnBase) {
        StartOwnFall();  // OnBase stays set until the fall fires
    } else if (other.CompareTag(conventions::kTagLift)) {
        ride_.GetOff(object());
        StartOwnFall();
    }
}

// Has no guard, so it still works after girlRule has turned the enemy's collider into a trigger:
// the next base it enters stops the body and makes the collider solid again.
void EnemyController::OnTriggerEnter(const eng::Collision& c) {
    if (!c.other->CompareTag(conventions::kTagBase)) return;
    if (RgBody) RgBody->setKinematic(true);
    if (auto* mine = dynamic_cast<eng::Collider*>(c.ownCollider)) mine->isTrigger = false;
}

void EnemyController::Reflect(eng::TypeBuilder<EnemyController>& t) {
    t.field("Anim", &EnemyController::Anim)
        .field("StopNow", &EnemyController::StopNow)
        .field("RgBody", &EnemyController::RgBody)
        .field("EmojiPosi", &EnemyController::EmojiPosi)
        .field("charmat", &EnemyController::charmat)
        .field("_pointhandlerref", &EnemyController::_pointhandlerref)
        .method("Movetonextpointfunc", &EnemyController::Movetonextpointfunc)
        .method("ChangeAnimation", &EnemyController::ChangeAnimation)
        .method("CallDeath", &EnemyController::CallDeath)
        .method("ChangeCharMaterial", &EnemyController::ChangeCharMaterial)
        .method("Disablethis", &EnemyController::Disablethis);
}

ENG_COMPONENT(EnemyController)
ENG_ENUM(EnemyController::PlayerAnimStatus)
