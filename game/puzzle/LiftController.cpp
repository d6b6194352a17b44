#include "game/puzzle/LiftController.h"

#include "game/characters/EnemyController.h"
#include "game/characters/GirlCharController.h"
#include "game/characters/PlayerController.h"
#include "game/puzzle/GemController.h"

void LiftController::UnlockTheLift() {
    isLock = false;
}

void LiftController::LockTheLift() {
    isLock = true;
}

void LiftController::MoveThePlayer() {
    if (!playerReff) return;
    PlayerController* hero = PlayerController::instance.get();
    if (!hero) return;
    hero->transform().SetParent(nullptr);
    hero->ChangeAnimation(eng::EnumName(PlayerCurrentAnim));
    hero->Movetonextpointfunc(MovePathIndex);
}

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
        .method("MoveThePlayer", &LiftController::MoveThePlayer);
}

ENG_COMPONENT(LiftController)
ENG_ENUM(LiftController::ArrowDirection, Up, Down)
