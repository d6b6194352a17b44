/*
 * Drives the hero from physics callbacks. Each fixed step moves him along the loaded segment,
 * while contacts decide whether he stands, falls, rides a lift, teleports, wins or dies. OnBase,
 * Stopnow and isReachGirl gate the walking, and the class-wide Isdead and the UIController flags
 * also shut the contact rules off. Losing a floor starts a delayed fall that a landing can cancel.
 * ShowLevelComplete and CallDeath exclude each other, because each checks the shared flags before
 * setting its own.
 */
#include "game/characters/PlayerController.h"
#include "game/Conventions.h"

#include "game/characters/LiftRide.h"
#include "game/characters/PathWalker.h"

#include "engine/anim/Tween.h"
#include "engine/core/ClassFlags.h"
#include "game/characters/EnemyController.h"
#include "game/characters/GirlCharController.h"
#include "game/outcome/UIController.h"
#include "game/puzzle/LiftController.h"
#include "game/puzzle/MagicHole.h"
#include "game/puzzle/Slidelatch.h"
#include "game/state/StoreManager.h"

// ---------------------------------------------------------------- set-up and small operations

void PlayerController::Start() {
    // Isdead is shared by the whole class and outlives this object, so it must be cleared here or
    // a hero created after a death would never move.
    instance = this;
    OnBase = false;
    isReachGirl = false;
    Isdead = false;
    Stopnow = false;
    Movetonextpoint = false;
    reach = false;
    // Taken before a teleport can shrink him; ChangePosition grows him back to this scale.
    ScaleVal = transform().localScale();
    if (Pointhandler::Obj) _pointhandlerref = Pointhandler::Obj.get();
    // Characters count from 1 and costumes from 0: character 3 wears BoyTops[2].
    ChangeCostumes(StoreManager::StartingCharacter() - 1);
    if (CharFace) CharFace->color = eng::Color(0.55f, 0.55f, 0.55f, 1);
}

void PlayerController::ChangeAnimation(std::string Anim) {
    if (Playeranim) Playeranim->SetTrigger(Anim);
}

void PlayerController::ChangeCostumes(int index) {
    for (auto& top : BoyTops)
        if (top) top->SetActive(false);
    // An index outside the list hides every costume.
    if (index < 0 || static_cast<size_t>(index) >= BoyTops.size()) return;
    if (auto& top = BoyTops[static_cast<size_t>(index)]) top->SetActive(true);
}

// Darkens the face from the 0.55 grey given in Start to 0.2; nothing else in this class lightens
// it again.
void PlayerController::ChangeCharMaterial() {
    if (CharFace) CharFace->color = eng::Color(0.2f, 0.2f, 0.2f, 1);
}

void PlayerController::LaserHit() {}

void PlayerController::EnableCollider() {
    if (_collider) _collider->setEnabled(true);
}

void PlayerController::Disablethis() {
    object().SetActive(false);
}

// Loading a segment raises the book's counter, so repeated calls walk the segments in order: 0,
// then 1, then 2.
void PlayerController::MovePlayer() {
    Movetonextpointfunc(Pointhandler::GetCurrentindexvalue());
}

void PlayerController::SetPlayerPath() {
    // The method is named by a string, so the compiler will not notice if MovePlayer is renamed.
    Invoke("MovePlayer", 0.5f);
}

// ---------------------------------------------------------------- paths

void PlayerController::Movetonextpointfunc(int indexvalue) {
    // The counter goes up by one whatever index is loaded: with the counter at 0, loading segment
    // 4 leaves it at 1, not 5.
    PathWalker::LoadSegment(*this, _pointhandlerref.get(), indexvalue);
    // Set even when the book has no such segment; he then stays on the path he already had. Both
    // flags are needed, as FixedUpdate refuses to walk without OnBase or with Stopnow.
    OnBase = true;
    Stopnow = false;
    ChangeAnimation("Wlak");
    PathWalker::Face(transform(), Angle, Pathindexvalue);
}

void PlayerController::FixedUpdate() {
    if (Isdead || Stopnow || !OnBase || isReachGirl) return;
    if (UIController::isLevelComplete || UIController::IsLevelFail || UIController::IsGamePause)
        return;
    if (CurrentAnim == PlayerAnimStatus::Walk || !Movetonextpoint) return;
    // Copied again on each step, so a new segment's speed applies from the next step.
    Speedvalue = Assignspeedvalue;
    PathWalker::Step(transform(), Path, Angle, Pathindexvalue, reach, Speedvalue,
                     eng::Time::deltaTime());
}

// ---------------------------------------------------------------- outcome

void PlayerController::ShowLevelComplete() {
    if (UIController::IsLevelFail || UIController::isLevelComplete) return;
    // Set before anything else, so a second winning contact returns at the guard above and a later
    // CallDeath is refused.
    UIController::isLevelComplete = true;
    if (UIController::instance) UIController::instance->Invoke("ShowLevelComplete", 2.5f);
    std::string trigger;
    if (GirlCharController::instance) {
        trigger = "Happy";
    } else {
        // With no girl to celebrate with, he is turned to a fixed heading and jumps instead.
        transform().setEulerAngles({0, -180, 0});
        trigger = "Jump";
    }
    if (Playeranim) {
        // A fall stops the animator, so it is switched back on before the trigger is set.
        Playeranim->setEnabled(true);
        Playeranim->SetTrigger(trigger);
    }
    // Also set when the level is won by gems: it ends the walking and keeps OnCollisionExit from
    // starting a fall.
    isReachGirl = true;
    if (RgBody) RgBody->setKinematic(true);
    if (UIController::instance) StartRoutine(UIController::instance->ShowEmojiIcons(0));
}

void PlayerController::CallDeath() {
    if (UIController::isLevelComplete) return;  // a won level cannot be lost
    if (Isdead || UIController::IsLevelFail) return;
    // One enemy touch can arrive both as a collision and as a trigger; this flag lets only the
    // first one count.
    Isdead = true;
    if (Playeranim) {
        Playeranim->setEnabled(true);
        Playeranim->SetTrigger("Die");
    }
    if (RgBody) RgBody->setKinematic(true);
    UIController::IsLevelFail = true;
    if (UIController::instance) UIController::instance->Invoke("ShowLevelFail", 2.0f);
    if (GirlCharController::instance)
        GirlCharController::instance->PlayAnim(eng::EnumName(GirlCharController::Animations::Sad));
    if (UIController::instance) StartRoutine(UIController::instance->ShowEmojiIcons(1));
}

// ---------------------------------------------------------------- floors and falling

void PlayerController::StartOwnFall() {
    footing_.StartFall(*this, CheckBaseCollision());
}

void PlayerController::CancelOwnFall() {
    footing_.CancelFalls(*this);
}

void PlayerController::CheckBaseCOllision() {
    footing_.Stand(*this);
}

// The delay gives him time to reach the next floor: a landing within it cancels the routine before
// he comes loose.
eng::Routine PlayerController::CheckBaseCollision() {
    co_await eng::WaitForSeconds(Footing::kFallDelay);
    footing_.ComeLoose(*this);  // the animation stops so he keeps his pose while falling
}

// Shrinks, jumps and grows. The move comes at 0.5 s, when the scale reaches zero, so the jump is
// not seen. Growth ends at 1.0 s; he is held from 0.85 s to 1.05 s, so he walks on only at full
// size.
eng::Routine PlayerController::ChangePosition(eng::Transform* Obj) {
    // Held as a Ref and tested after the wait, since the exit may be gone by then; without one he
    // grows back where he stands.
    eng::Ref<eng::Transform> target(Obj);
    eng::Tween::ScaleTo(transform(), {0, 0, 0}, 0.5f).SetEase(eng::Ease::Linear);
    co_await eng::WaitForSeconds(0.5f);
    if (target) {
        transform().setPosition(target->position());
        transform().setLocalRotation(target->localRotation());
    }
    eng::Tween::ScaleTo(transform(), ScaleVal, 0.5f).SetEase(eng::Ease::Linear);
    co_await eng::WaitForSeconds(0.35f);
    ChangeAnimation("Idle");
    Stopnow = true;
    co_await eng::WaitForSeconds(0.2f);
    Stopnow = false;
    ChangeAnimation("Walk");
}

// ---------------------------------------------------------------- contact rules

bool PlayerController::guardBlocks() const {
    return Isdead || UIController::isLevelComplete || UIController::IsLevelFail ||
           UIController::IsGamePause;
}

void PlayerController::OnCollisionEnter(const eng::Collision& c) {
    if (guardBlocks()) return;
    eng::Object& other = *c.other;

    // The tag rules form one chain, so a contact obeys the first that matches. The magic hole and
    // lift checks below stand outside it and run as well.
    if (other.CompareTag(conventions::kTagEnemy)) {
        if (RgBody) RgBody->setKinematic(true);
        if (EnemyController::instance && EnemyController::instance->RgBody) {
            EnemyController::instance->RgBody->setKinematic(true);
            EnemyController::instance->RgBody->setConstraints(eng::RigidbodyConstraints::FreezeAll);
        }
        CallDeath();
    } else if (Slidelatch* pin = Slidelatch::SidewaysPin(other)) {
        // A pin lying sideways serves as a floor, and may also send him onto a segment of its own.
        footing_.Stand(*this);
        pin->PlayerReff = this;
        if (pin->isPlayerMove) Movetonextpointfunc(pin->Player_MoveIndex);
    } else if (other.CompareTag(conventions::kTagGirl)) {
        isReachGirl = true;
        if (GirlCharController::instance)
            GirlCharController::instance->PlayAnim(
                eng::EnumName(GirlCharController::Animations::Happy));
        footing_.HoldBody(RgBody.get());
        // A fall still waiting out its delay would otherwise fire after the win and drop him.
        CancelOwnFall();
        ShowLevelComplete();
    } else if (other.CompareTag(conventions::kTagGems)) {
        ShowLevelComplete();
    } else if (other.CompareTag(conventions::kTagBase)) {
        footing_.Land(*this);
        Stopnow = false;
        auto* base = other.GetComponent<BaseController>();
        if (base && base->isHideCollider) base->DisableCollider();
        // A floor gives its order once, on the first landing; later landings only restore his
        // footing.
        if (base && !base->AssignedIndex) {
            base->AssignedIndex = true;
            const std::string& anim = eng::EnumName(base->PlayerCurrentAnim);
            ChangeAnimation(anim);
            if (anim == "Walk") {
                // He may have landed from a fall, which stops the animator.
                if (Playeranim) Playeranim->setEnabled(true);
                ChangeAnimation("Walk");
                // With kNoSegment he keeps following the path already loaded.
                if (base->MovePathIndex != conventions::kNoSegment)
                    Movetonextpointfunc(base->MovePathIndex);
            } else if (anim == "Idle") {
                if (Playeranim) Playeranim->setEnabled(true);
                ChangeAnimation("Idle");
                // Holds him although OnBase is set; the next segment load or floor contact
                // releases him.
                Stopnow = true;
            }
        }
        footing_.HoldStill(animator(), RgBody.get());  // in every case
    }

    if (other.name() == "Start_Posi") {
        if (auto* hole = other.GetComponent<MagicHole>()) {
            // Switched off first so the same hole cannot start a second teleport while this one
            // runs.
            if (auto* col = other.GetComponent<eng::Collider>()) col->setEnabled(false);
            StartRoutine(ChangePosition(hole->EndPoint.get()));
        }
    }

    if (ride_.Board(other, *this, &LiftController::playerReff))
        LiftRide::HoldRider(animator(), RgBody.get());
}

void PlayerController::OnCollisionStay(const eng::Collision& c) {
    if (guardBlocks()) return;
    eng::Object& other = *c.other;
    if (other.CompareTag(conventions::kTagBase) || Slidelatch::SidewaysPin(other)) {
        // Leaving one of two adjoining floors starts a fall although he still touches the other;
        // this repeated contact restores his footing.
        CheckBaseCOllision();
    } else if (ride_.Board(other, *this, &LiftController::playerReff,
                           /*stayAboard=*/true)) {
        LiftRide::HoldRider(animator(), RgBody.get());
    }
}

// Both branches require OnBase and clear it, so leaving several floors at once starts one fall. A
// winner is exempt, so he stays where he celebrates.
void PlayerController::OnCollisionExit(const eng::Collision& c) {
    if (guardBlocks() || isReachGirl) return;
    eng::Object& other = *c.other;
    // A hero who has stepped onto a lift keeps his footing on it when the floor beside it ends.
    if ((other.CompareTag(conventions::kTagBase) || Slidelatch::SidewaysPin(other)) && OnBase &&
        !ride_.Aboard(transform())) {
        OnBase = false;
        StartOwnFall();
    } else if (other.CompareTag(conventions::kTagLift) && OnBase) {
        ride_.GetOff(object());
        OnBase = false;
        StartOwnFall();
    }
}

void PlayerController::OnTriggerEnter(const eng::Collision& c) {
    if (guardBlocks()) return;
    if (!c.other->CompareTag(conventions::kTagEnemy)) return;
    Stopnow = true;
    // Set before CallDeath so that "Die" is the last trigger he receives.
    ChangeAnimation("Idle");
    CallDeath();
    if (auto* enemy = c.other->GetComponent<EnemyController>()) {
        enemy->ChangeAnimation("Idle");
        enemy->Isdead = true;
    }
}

// CheckBaseCOllision, which makes him stand, is registered here; the fall routine
// CheckBaseCollision differs by one capital letter and is not.
void PlayerController::Reflect(eng::TypeBuilder<PlayerController>& t) {
    t.field("Playeranim", &PlayerController::Playeranim)
        .field("RgBody", &PlayerController::RgBody)
        .field("_collider", &PlayerController::_collider)
        .field("CurrentAnim", &PlayerController::CurrentAnim)
        .field("EmojiPosi", &PlayerController::EmojiPosi)
        .field("BoyTops", &PlayerController::BoyTops)
        .field("CharFace", &PlayerController::CharFace)
        .field("_pointhandlerref", &PlayerController::_pointhandlerref)
        .method("ChangeAnimation", &PlayerController::ChangeAnimation)
        .method("ChangeCostumes", &PlayerController::ChangeCostumes)
        .method("ChangeCharMaterial", &PlayerController::ChangeCharMaterial)
        .method("Movetonextpointfunc", &PlayerController::Movetonextpointfunc)
        .method("MovePlayer", &PlayerController::MovePlayer)
        .method("SetPlayerPath", &PlayerController::SetPlayerPath)
        .method("ShowLevelComplete", &PlayerController::ShowLevelComplete)
        .method("CallDeath", &PlayerController::CallDeath)
        .method("LaserHit", &PlayerController::LaserHit)
        .method("EnableCollider", &PlayerController::EnableCollider)
        .method("Disablethis", &PlayerController::Disablethis)
        .method("CheckBaseCOllision", &PlayerController::CheckBaseCOllision);
}

ENG_COMPONENT(PlayerController)

namespace {
// The runner's --watch reports it with the hero.
const bool kHeroFlagsReadable = eng::ClassFlags::Register("PlayerController", [] {
    // Isdead is read whenever the function is called, not at registration, so the current value is
    // reported.
    return eng::ClassFlags::Values{{"dead", PlayerController::Isdead}};
});
}  // namespace
ENG_ENUM(PlayerController::PlayerAnimStatus)
