#pragma once
// A pin: tapped out of the level, it slides away by its own "move" animation, stops colliding and
// sets off what the level wired to it. A locked pin only plays "lock" and the lock sound.
#include "engine/core/App.h"
#include "engine/core/Enum.h"
#include "engine/core/Static.h"

namespace eng {
class Animator;
}
class GemController;
class BomControler;
class PlayerController;
class GirlCharController;
class EnemyController;
class LiftController;

class Slidelatch : public eng::Component {
public:
    // Direction in which the pin slides out; left and right pins double as floors.
    ENG_MEMBER_ENUM(MoveType, up, down, left, right)

    eng::Ref<eng::Animator> Anim;  // triggers "move" (slide out) and "lock" (refuse)
    bool isMouseDown = false;      // run-time: a press was registered and not yet handled
    MoveType CurrentMoveType = MoveType::up;
    eng::Ref<eng::Object> DisableObject;
    float DisableTime = 0;  // seconds
    eng::Ref<GemController> gemcontroller;
    eng::Ref<BomControler> Bomb;
    eng::Ref<PlayerController> PlayerReff;  // also set by the hero when he lands on the pin
    eng::Ref<GirlCharController> GirlReff;
    eng::Ref<EnemyController> EnemyReff;
    eng::Ref<eng::Object> EnableObject;
    float EnableTime = 0;  // seconds
    bool isPlayerMove = false;
    int Player_MoveIndex = 100;  // 100: no segment
    float PlayerMoveTime = 0;    // seconds
    bool isEnemyMove = false;
    int Enemy_MoveIndex = 100;  // 100: no segment
    float EnemyMoveTime = 0;    // seconds
    bool isLastMove = false;    // run-time: pulled, never again
    bool isLock = false;
    eng::Ref<eng::Object> Pinobj;   // hidden with the pin; enables the delayed consequences
    bool Lockedbyotherpin = false;  // run-time: set at start by the pin in OtherPinReff
    eng::Ref<Slidelatch> OtherPinReff;
    int OtherPinMoveIndex = 0;
    bool isLiftLock = true;
    eng::Ref<LiftController> LiftReff;
    eng::Ref<Slidelatch> OtherPin;
    int OtherPinPlayerMoveIndex = 100;  // 100: leave OtherPin's index alone
    int OtherPinEnemyMoveIndex = 100;   // 100: leave OtherPin's index alone

    void Start() override;
    void OnPointerDown(const eng::PointerEvent& e) override;
    void OnPointerUp(const eng::PointerEvent& e) override;

    void CheckLockAndMove();
    void CheckCurrentMoveType();  // the same as CheckLockAndMove, for scene bindings
    bool GetDirection() const;    // true for a sideways pin (left or right)
    // The pin component of `obj` when it is a sideways pin tagged "pin" (one a character can
    // stand on); null otherwise.
    static Slidelatch* SidewaysPin(const eng::Object& obj);
    void SetAllCollidersStatus(bool active);
    void PinMoved();

    // Consequences scheduled by name from PinMoved.
    void Disablepins();
    void DisableObjects();
    void EnableObjects();
    void MovePlayer();
    void MoveEnemy();

    static void Reflect(eng::TypeBuilder<Slidelatch>& t);
};
