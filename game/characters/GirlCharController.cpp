/*
 * Reacts to what touches the girl: floors and sideways pins ground her, lifts carry her, and the
 * enemy leads to her death. Leaving a floor or a lift starts a delayed fall through footing_,
 * which a landing before the delay ends cancels. CallDeath fails the level through the shared
 * UIController flag. That flag, like her own Isdead, then blocks her contact handlers.
 */
#include "game/characters/GirlCharController.h"
#include "game/Conventions.h"

#include "game/characters/BaseController.h"
#include "game/characters/LiftRide.h"
#include "game/characters/PlayerController.h"
#include "game/outcome/UIController.h"
#include "game/puzzle/LiftController.h"
#include "game/puzzle/Slidelatch.h"
#include "game/state/StoreManager.h"

void GirlCharController::Start() {
    instance = this;
    Isdead = false;
    OnBase = false;
    // Characters count from 1 and costumes from 0, so character 3 wears costume 2.
    ChangeCostumes(StoreManager::StartingCharacter() - 1);
}

void GirlCharController::ChangeCostumes(int index) {
    // Everything is hidden first, so at most one costume is left showing; unset entries are
    // skipped.
    for (auto& costume : GirlCostumes)
        if (costume) costume->SetActive(false);
    if (!GirlCostumes.empty()) eng::Log::Info(std::to_string(index));
    // A negative index, or one past the list, hides every costume.
    if (index < 0 || static_cast<size_t>(index) >= GirlCostumes.size()) return;
    if (auto& costume = GirlCostumes[static_cast<size_t>(index)]) costume->SetActive(true);
}

void GirlCharController::PlayAnim(std::string name) {
    if (Anim) Anim->SetTrigger(name);
}

void GirlCharController::ChangeAnimation(std::string anim) {
    if (Anim) Anim->SetTrigger(anim);
}

// Faces her towards the hero's position at the moment of the call, without following him later.
// With the hero at x 2 and the girl at x 5, dx is -3 and she turns 180 degrees; equal positions
// give 0.
void GirlCharController::ChangeDirection() {
    if (!PlayerController::instance) return;
    // Figures are drawn facing +x; a half turn about the vertical axis faces them the other way.
    const float dx =
        PlayerController::instance->transform().position().x - transform().position().x;
    transform().setEulerAngles({0, dx >= 0 ? 0.0f : 180.0f, 0});
}

void GirlCharController::CallDeath() {
    if (Isdead) return;
    Isdead = true;
    if (Anim) {
        // Coming loose switches the animator off, so it is switched on before the trigger.
        Anim->setEnabled(true);
        Anim->SetTrigger("Die");
    }
    if (RgBody) RgBody->setKinematic(true);
    // If the level has already failed, the fail screen was scheduled by whatever set the flag, so
    // it is not scheduled a second time here.
    if (!UIController::IsLevelFail) {
        UIController::IsLevelFail = true;
        if (UIController::instance) UIController::instance->Invoke("ShowLevelFail", 1.0f);
    }
    ChangeAnimation(eng::EnumName(Animations::Sad));
    if (UIController::instance) StartRoutine(UIController::instance->ShowEmojiIcons(1));
}

void GirlCharController::StartOwnFall() {
    footing_.StartFall(*this, CheckBaseCollision());
}

void GirlCharController::CancelOwnFall() {
    footing_.CancelFalls(*this);
}

void GirlCharController::CheckCollisionBase() {
    footing_.Stand(*this);
}

// The wait gives a landing time to stop this routine through the handle kept in footing_.
eng::Routine GirlCharController::CheckBaseCollision() {
    co_await eng::WaitForSeconds(Footing::kFallDelay);
    footing_.ComeLoose(*this);
}

bool GirlCharController::guardBlocks() const {
    return Isdead || UIController::isLevelComplete || UIController::IsLevelFail ||
           UIController::IsGamePause;
}

void GirlCharController::OnCollisionEnter(const eng::Collision& c) {
    if (guardBlocks()) return;
    eng::Object& other = *c.other;
    if (other.CompareTag(conventions::kTagLift)) {
        // The result is not used: boarding makes her a child of the platform but, unlike for the
        // enemy, changes neither her body nor her animation.
        ride_.Board(other, *this, &LiftController::GirlReff);
    } else if (other.CompareTag(conventions::kTagEnemy)) {
        // Her body is frozen before her collider becomes a trigger, since without solid contact
        // she would otherwise sink through the floor.
        footing_.HoldBody(RgBody.get());
        if (auto* mine = dynamic_cast<eng::Collider*>(c.ownCollider)) mine->isTrigger = true;
        // If the enemy's own contact rule has set Isdead within this half second, CallDeath
        // returns at once and the enemy's handling of the failure stands.
        Invoke("CallDeath", 0.5f);
    } else if (Slidelatch* pin = Slidelatch::SidewaysPin(other)) {
        footing_.Stand(*this);
        pin->GirlReff = this;
    } else if (other.CompareTag(conventions::kTagBase)) {
        footing_.Land(*this);
        auto* base = other.GetComponent<BaseController>();
        if (base && !base->GirlAssignIndex) {
            // Only the first landing plays the base's animation, with the status name as trigger:
            // Happy sets the trigger "Happy". Later landings just hold her still.
            base->GirlAssignIndex = true;
            ChangeAnimation(eng::EnumName(base->PlayerCurrentAnim));
        }
        footing_.HoldStill(animator(), RgBody.get());
    }
}

// Grounds her again while contact lasts, so a fall begun by leaving one floor is cancelled if she
// still touches another.
void GirlCharController::OnCollisionStay(const eng::Collision& c) {
    if (guardBlocks()) return;
    if (c.other->CompareTag(conventions::kTagBase) || Slidelatch::SidewaysPin(*c.other))
        CheckCollisionBase();
}

void GirlCharController::OnCollisionExit(const eng::Collision& c) {
    // Once she has come loose OnBase is false, so further exits start no second fall.
    if (guardBlocks() || !OnBase) return;
    eng::Object& other = *c.other;
    if (other.CompareTag(conventions::kTagBase) || Slidelatch::SidewaysPin(other)) {
        StartOwnFall();
    } else if (other.CompareTag(conventions::kTagLift)) {
        ride_.GetOff(object());
        StartOwnFall();
    }
}

void GirlCharController::Reflect(eng::TypeBuilder<GirlCharController>& t) {
    t.field("Anim", &GirlCharController::Anim)
        .field("EmojiPosi", &GirlCharController::EmojiPosi)
        .field("RgBody", &GirlCharController::RgBody)
        .field("GirlCostumes", &GirlCharController::GirlCostumes)
        .method("ChangeCostumes", &GirlCharController::ChangeCostumes)
        .method("CallDeath", &GirlCharController::CallDeath)
        .method("PlayAnim", &GirlCharController::PlayAnim)
        .method("ChangeAnimation", &GirlCharController::ChangeAnimation)
        .method("ChangeDirection", &GirlCharController::ChangeDirection)
        .method("CheckCollisionBase", &GirlCharController::CheckCollisionBase);
}

ENG_COMPONENT(GirlCharController)
ENG_ENUM(GirlCharController::Animations)
