#pragma once
// A lift: a platform the player toggles between rest and moved positions; riders become children
// of its Pin object. A kind of base: MovePathIndex and PlayerCurrentAnim say what the hero does
// after the ride. The characters use the rider slots, Pin and the lock switch.
#include "engine/anim/Animator.h"
#include "engine/core/App.h"
#include "game/characters/BaseController.h"

class PlayerController;
class EnemyController;
class GirlCharController;
class GemController;

class LiftController : public BaseController {
public:
    enum class ArrowDirection { Up = 0, Down = 1 };

    float MoveTime = 0;  // seconds between arrival at the moved position and sending the rider on
    eng::Ref<eng::Object> Pin;  // the moving platform; riders become its children
    eng::Ref<eng::Object> InitalPosi;
    eng::Ref<eng::Object> FinalPosi;
    bool Isdrag = false;
    bool isMove = false;
    float speed = 2;
    std::vector<eng::Ref<eng::Object>> DisableObjs;
    std::vector<eng::Ref<eng::Object>> EnableObjs;
    float EnableSingleObjTime = 0;
    eng::Ref<eng::Object> EnableSingleObject;
    eng::Ref<eng::Animator> DirectionArrow;
    bool isLock = false;
    eng::Ref<eng::Animator> Anim;
    eng::Ref<PlayerController> playerReff;  // set by the hero when he touches the lift
    eng::Ref<EnemyController> EnemyReff;    // set by the enemy; not read by the lift
    eng::Ref<GirlCharController> GirlReff;  // set by the girl; not read by the lift
    eng::Ref<LiftController> OtherLift;
    bool LockOtherLiftAfterMove = false;
    ArrowDirection CurrentArrwoDir = ArrowDirection::Up;
    eng::Ref<GemController> Gems;

    void UnlockTheLift();
    void LockTheLift();
    // Sends the hero who rode the lift on along MovePathIndex with the lift's animation.
    void MoveThePlayer();

    static void Reflect(eng::TypeBuilder<LiftController>& t);
};
