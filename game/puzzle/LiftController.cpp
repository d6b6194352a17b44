/*
 * Moves a platform between two markers and sends its rider on. Awake checks the references and
 * applies the starting state; a tap flips Isdrag, or shakes the lift if it is locked, and Update
 * eases Pin towards the marker that Isdrag selects. Close to the final marker isMove latches and
 * MoveThePlayer is scheduled, which starts the hero on his path. CheckDisableAndEnableObjects
 * keeps the linked objects in step with Isdrag.
 */
#include "game/puzzle/LiftController.h"
#include "engine/render/LevelBounds.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "game/characters/EnemyController.h"
#include "game/characters/GirlCharController.h"
#include "game/characters/PlayerController.h"
#include "game/meta/SoundManager.h"
#include "game/outcome/UIController.h"
#include "game/puzzle/GemController.h"

namespace {
void PlayEffect(const eng::AudioClipRef SoundManager::*clip) {
    if (SoundManager::Obj)
        SoundManager::Obj->PlayOtherSound(SoundManager::Obj.get()->*clip, false, 1);
}

bool LevelDecided() {
    return UIController::isLevelComplete || UIController::IsLevelFail;
}
}  // namespace

void LiftController::UnlockTheLift() {
    isLock = false;
}

void LiftController::LockTheLift() {
    isLock = true;
}

void LiftController::Awake() {
    if (!Pin || !InitalPosi || !FinalPosi) {
        // Makes taps and Update return early, which is why Update can use Pin and both markers
        // without testing them again.
        missingReference_ = true;
        eng::Log::Warning("LiftController on " + object().path() +
                          ": Pin, InitalPosi or FinalPosi is not set; the lift does nothing");
    }
    // Applies the starting value of Isdrag: a lift that begins with it set switches its objects
    // and sets off its gems as if it had been tapped.
    CheckDisableAndEnableObjects();
    if (Anim) Anim->setEnabled(false);
    // The other lift is locked at load, and only when LockOtherLiftAfterMove is false; it then
    // ignores movement until its UnlockTheLift is called.
    if (OtherLift && !LockOtherLiftAfterMove) OtherLift->LockTheLift();
}

void LiftController::Start() {
    // The trigger carries the enumerator's name, so the animator needs triggers spelled like the
    // ArrowDirection values.
    if (DirectionArrow) DirectionArrow->SetTrigger(eng::EnumName(CurrentArrwoDir));
}

void LiftController::CheckDisableAndEnableObjects() {
    // In both branches switching off comes after switching on, so an object listed in both
    // EnableObjs and DisableObjs ends up inactive.
    if (Isdrag) {
        for (auto& o : EnableObjs)
            if (o) o->SetActive(true);
        for (auto& o : DisableObjs)
            if (o) o->SetActive(false);
        Invoke("EnableSingleObjectWithTime", EnableSingleObjTime);
        // The return branch does not clear this flag, so gems once set going stay that way.
        if (Gems) Gems->Startactionnow = true;
    } else {
        for (auto& o : DisableObjs)
            if (o) o->SetActive(true);
        for (auto& o : EnableObjs)
            if (o) o->SetActive(false);
        if (EnableSingleObject) EnableSingleObject->SetActive(false);
        // Rearms the arrival test in Update, so the next trip to the final marker can schedule
        // MoveThePlayer again.
        isMove = false;
    }
}

void LiftController::EnableSingleObjectWithTime() {
    if (EnableSingleObject) EnableSingleObject->SetActive(true);
}

void LiftController::OnPointerDown(const eng::PointerEvent&) {
    if (UIController::IsGamePause || missingReference_) return;
    if (!isLock) {
        Isdrag = !Isdrag;
        eng::Log::Info(std::string("Isdrag:==") + (Isdrag ? "True" : "False") + "...." +
                       object().name());
        // Must come after the flip, because it reads the new Isdrag.
        CheckDisableAndEnableObjects();
        if (DirectionArrow) {
            CurrentArrwoDir =
                CurrentArrwoDir == ArrowDirection::Up ? ArrowDirection::Down : ArrowDirection::Up;
            DirectionArrow->SetTrigger(eng::EnumName(CurrentArrwoDir));
        }
        PlayEffect(&SoundManager::PinUnlock);
        return;
    }
    // A running shake ends on its start scale first, so taps in a row never leave the lift
    // stretched.
    shake_.Kill(true);
    shake_ = eng::Tween::PunchScale(transform(), {0, kShakeAmount, 0}, kShakeTime)
                 .SetEase(eng::Ease::Linear);
    PlayEffect(&SoundManager::pinLock);
}

void LiftController::Update() {
    // A lift that gets locked, or whose hero dies, stops where it is, even halfway.
    if (PlayerController::Isdead || isLock || missingReference_) return;
    eng::Transform& platform = Pin->transform();
    // Exponential approach: the fraction dt * speed of what remains, every frame.
    const float t = std::clamp(eng::Time::deltaTime() * speed, 0.0f, 1.0f);
    if (!Isdrag) {
        // With speed 5 and a frame of 0.02 s, t is 0.1: a platform 10 units away moves 1 unit,
        // then 0.9, then 0.81. The clamp keeps a long frame from overshooting the marker.
        platform.setPosition(
            eng::Vec3::Lerp(platform.position(), InitalPosi->transform().position(), t));
        return;
    }
    // This blends local positions while the arrival test below measures world distance, so Pin and
    // FinalPosi need to share the same parent space for the two to agree.
    platform.setLocalPosition(
        eng::Vec3::Lerp(platform.localPosition(), FinalPosi->transform().localPosition(), t));
    // The steps keep shrinking, so arrival means coming within kArrivalDistance rather than an
    // exact match; isMove limits it to once per trip.
    if (!isMove && eng::Vec3::Distance(platform.position(), FinalPosi->transform().position()) <
                       kArrivalDistance) {
        isMove = true;
        // Drops a call still waiting from an earlier arrival, so the hero is sent on only once,
        // MoveTime seconds after the latest one.
        CancelInvoke("MoveThePlayer");
        Invoke("MoveThePlayer", MoveTime);
        eng::Log::Info("...." + object().name());
    }
}

void LiftController::MoveThePlayer() {
    // MoveTime has passed since arrival, so the state is tested afresh. playerReff only has to be
    // set; the hero who moves is the shared instance.
    if (!playerReff || !Pin) return;
    PlayerController* hero = PlayerController::instance.get();
    if (!hero || PlayerController::Isdead || LevelDecided()) return;
    // Only a hero still riding is sent on; one who touched the lift once and left stays put.
    if (!hero->transform().IsChildOf(&Pin->transform())) return;
    // Detached before he is sent on, so that the platform no longer carries him while he follows
    // his path.
    eng::LevelBounds::DetachToLevel(hero->object());
    hero->ChangeAnimation(eng::EnumName(PlayerCurrentAnim));
    hero->Movetonextpointfunc(MovePathIndex);
}

// EnableSingleObjectWithTime and MoveThePlayer are started by name through Invoke, so their
// registered names must match those strings.
void LiftController::Reflect(eng::TypeBuilder<LiftController>& t) {
    t.base<BaseController>("BaseController")
        .field("MoveTime", &LiftController::MoveTime)
        .field("Pin", &LiftController::Pin)
        .field("InitalPosi", &LiftController::InitalPosi)
        .field("FinalPosi", &LiftController::FinalPosi)
        .field("Isdrag", &LiftController::Isdrag)
        .field("isMove", &LiftController::isMove)
        .field("speed", &LiftController::speed)
        .field("DisableObjs", &LiftController::DisableObjs)
        .field("EnableObjs", &LiftController::EnableObjs)
        .field("EnableSingleObjTime", &LiftController::EnableSingleObjTime)
        .field("EnableSingleObject", &LiftController::EnableSingleObject)
        .field("DirectionArrow", &LiftController::DirectionArrow)
        .field("isLock", &LiftController::isLock)
        .field("Anim", &LiftController::Anim)
        .field("playerReff", &LiftController::playerReff)
        .field("EnemyReff", &LiftController::EnemyReff)
        .field("GirlReff", &LiftController::GirlReff)
        .field("OtherLift", &LiftController::OtherLift)
        .field("LockOtherLiftAfterMove", &LiftController::LockOtherLiftAfterMove)
        .field("CurrentArrwoDir", &LiftController::CurrentArrwoDir)
        .field("Gems", &LiftController::Gems)
        .method("UnlockTheLift", &LiftController::UnlockTheLift)
        .method("LockTheLift", &LiftController::LockTheLift)
        .method("CheckDisableAndEnableObjects", &LiftController::CheckDisableAndEnableObjects)
        .method("EnableSingleObjectWithTime", &LiftController::EnableSingleObjectWithTime)
        .method("MoveThePlayer", &LiftController::MoveThePlayer);
}

ENG_COMPONENT(LiftController)
ENG_ENUM(LiftController::ArrowDirection)
