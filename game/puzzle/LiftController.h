#pragma once
// A lift: a platform the player toggles between rest and moved positions; riders become children
// of its Pin object. A kind of base: MovePathIndex and PlayerCurrentAnim say what the hero does
// after the ride. The characters use the rider slots, Pin and the lock switch.
#include "engine/anim/Animator.h"
#include "engine/anim/Tween.h"
#include "engine/core/App.h"
#include "engine/core/Enum.h"
#include "game/characters/BaseController.h"

class PlayerController;
class EnemyController;
class GirlCharController;
class GemController;

class LiftController : public BaseController {
public:
    ENG_MEMBER_ENUM(ArrowDirection, Up, Down)

    float MoveTime = 0;  // seconds between arrival at the moved position and sending the rider on
    eng::Ref<eng::Object> Pin;         // the moving platform; riders become its children
    eng::Ref<eng::Object> InitalPosi;  // rest position, matched in world space
    eng::Ref<eng::Object> FinalPosi;   // moved position, matched in the platform's local space
    bool Isdrag = false;               // false: at or towards rest; true: towards FinalPosi
    bool isMove = false;  // arrival at the moved position handled for the current toggle
    float speed = 2;      // approach rate per second
    std::vector<eng::Ref<eng::Object>> DisableObjs;
    std::vector<eng::Ref<eng::Object>> EnableObjs;
    float EnableSingleObjTime = 0;  // seconds after a toggle
    eng::Ref<eng::Object> EnableSingleObject;
    eng::Ref<eng::Animator> DirectionArrow;
    bool isLock = false;
    eng::Ref<eng::Animator> Anim;
    eng::Ref<PlayerController> playerReff;  // set by the hero when he touches the lift
    eng::Ref<EnemyController> EnemyReff;    // set by the enemy; not read by the lift
    eng::Ref<GirlCharController> GirlReff;  // set by the girl; not read by the lift
    eng::Ref<LiftController> OtherLift;     // locked at creation unless LockOtherLiftAfterMove
    bool LockOtherLiftAfterMove = false;
    ArrowDirection CurrentArrwoDir = ArrowDirection::Up;
    eng::Ref<GemController> Gems;

    static constexpr float kArrivalDistance = 1.0f;  // world units from FinalPosi
    static constexpr float kShakeAmount = 0.2f;      // vertical scale punch of a locked tap
    static constexpr float kShakeTime = 0.3f;        // seconds

    void UnlockTheLift();
    void LockTheLift();
    void CheckDisableAndEnableObjects();
    void EnableSingleObjectWithTime();
    // Sends the hero riding the lift on along MovePathIndex with the lift's animation.
    void MoveThePlayer();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnPointerDown(const eng::PointerEvent& e) override;

    static void Reflect(eng::TypeBuilder<LiftController>& t);

private:
    bool missingReference_ = false;  // Pin, InitalPosi or FinalPosi unset: the lift does nothing
    eng::Tween shake_;
};
