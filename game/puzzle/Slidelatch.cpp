/*
 * Runs a pin from tap to consequences. A press sets isMouseDown, and the release goes through
 * CheckLockAndMove, which either refuses or switches the colliders off and calls PinMoved.
 * PinMoved acts at once on lifts, other pins, the bomb, the characters and the gems, and schedules
 * the slower effects by method name. Pins also write into each other's lock flag and move indexes,
 * so the order in which the player pulls them matters.
 */
#include "game/puzzle/Slidelatch.h"
#include "engine/render/LevelBounds.h"
#include "game/Conventions.h"

#include "engine/anim/Animator.h"
#include "engine/physics/Physics3D.h"
#include "game/characters/EnemyController.h"
#include "game/characters/GirlCharController.h"
#include "game/characters/PlayerController.h"
#include "game/meta/SoundManager.h"
#include "game/outcome/UIController.h"
#include "game/puzzle/BomControler.h"
#include "game/puzzle/GemController.h"
#include "game/puzzle/Interactableobj.h"
#include "game/puzzle/LiftController.h"

ENG_ENUM(Slidelatch::MoveType)

namespace {
// Means "no segment" in the move indexes. The header's defaults spell out the same 100, so both
// must change together, and no real segment may use this number.
constexpr int kNoSegment = 100;
constexpr float kHideDelay = 0.5f;  // seconds from the pull until the pin hides itself

// Takes a pointer to a SoundManager member rather than a clip, so the clip is read only after Obj
// is known to exist.
void PlayEffect(const eng::AudioClipRef SoundManager::*clip) {
    if (SoundManager::Obj)
        SoundManager::Obj->PlayOtherSound(SoundManager::Obj.get()->*clip, false, 1);
}
}  // namespace

// Locks are handed out here and released in PinMoved. Lockedbyotherpin is a flag, not a count: if
// two pins lock the same one, pulling either frees it.
void Slidelatch::Start() {
    if (OtherPinReff) OtherPinReff->Lockedbyotherpin = true;
    if (isLiftLock && LiftReff) LiftReff->LockTheLift();
}

void Slidelatch::OnPointerDown(const eng::PointerEvent&) {
    if (UIController::IsGamePause) return;
    isMouseDown = true;
}

void Slidelatch::OnPointerUp(const eng::PointerEvent&) {
    if (UIController::IsGamePause) return;
    CheckLockAndMove();
}

// Needs a registered press, so a call from a scene binding without one does nothing. Either lock
// refuses the pull, and a pin already pulled passes both branches silently.
void Slidelatch::CheckLockAndMove() {
    if (!isMouseDown) return;
    if (isLock || Lockedbyotherpin) {
        if (Anim) Anim->SetTrigger("lock");
        PlayEffect(&SoundManager::pinLock);
    } else if (!isLastMove) {
        if (Anim) Anim->SetTrigger("move");
        PlayEffect(&SoundManager::PinUnlock);
        // The colliders go off before PinMoved starts the fall routines, so the pin no longer
        // holds up whoever stood on it.
        SetAllCollidersStatus(false);
        PinMoved();
        isLastMove = true;
    }
    // Cleared on every outcome, so the next attempt needs a fresh press.
    isMouseDown = false;
}

void Slidelatch::CheckCurrentMoveType() {
    CheckLockAndMove();
}

bool Slidelatch::GetDirection() const {
    return CurrentMoveType == MoveType::left || CurrentMoveType == MoveType::right;
}

// Filters by tag first, then by component and direction, so callers can pass whatever object a
// character touched and test the result for null.
Slidelatch* Slidelatch::SidewaysPin(const eng::Object& obj) {
    if (!obj.CompareTag(conventions::kTagPin)) return nullptr;
    auto* pin = obj.GetComponent<Slidelatch>();
    return (pin && pin->GetDirection()) ? pin : nullptr;
}

void Slidelatch::SetAllCollidersStatus(bool active) {
    for (auto* c : object().GetComponents<eng::Collider>())
        c->setEnabled(active);
}

void Slidelatch::PinMoved() {
    // Without Pinobj none of the timed effects is scheduled and the pin object stays active, while
    // everything below this block still happens.
    if (Pinobj) {
        Invoke("Disablepins", kHideDelay);
        Invoke("DisableObjects", DisableTime);
        Invoke("EnableObjects", EnableTime);
        Invoke("MovePlayer", PlayerMoveTime);
        Invoke("MoveEnemy", EnemyMoveTime);
    }
    if (isLiftLock && LiftReff) LiftReff->UnlockTheLift();
    if (OtherPinReff) {
        OtherPinReff->Lockedbyotherpin = false;
        // Written without a check for 100, unlike the OtherPin indexes below. With the default
        // OtherPinMoveIndex of 0, the freed pin's index becomes segment 0 even if it was 100.
        OtherPinReff->Player_MoveIndex = OtherPinMoveIndex;
    }
    if (Bomb) Bomb->Invoke("EnableRigidBody", 0);
    // The fall routines run on this pin, so a landing cannot cancel them.
    if (PlayerReff) StartRoutine(PlayerReff->CheckBaseCollision());
    if (EnemyReff) StartRoutine(EnemyReff->CheckBaseCollision());
    if (GirlReff) StartRoutine(GirlReff->CheckBaseCollision());
    if (gemcontroller) gemcontroller->Startactionnow = true;
    // Comes after the OtherPinReff block, so if both references name the same pin, this index wins
    // unless it is 100.
    if (OtherPin && OtherPinPlayerMoveIndex != kNoSegment)
        OtherPin->Player_MoveIndex = OtherPinPlayerMoveIndex;
    if (OtherPin && OtherPinEnemyMoveIndex != kNoSegment)
        OtherPin->Enemy_MoveIndex = OtherPinEnemyMoveIndex;
}

void Slidelatch::Disablepins() {
    if (Pinobj) Pinobj->SetActive(false);
    object().SetActive(false);
}

// An object with an Interactableobj is told to start its own action and stays active here; others
// are simply deactivated.
void Slidelatch::DisableObjects() {
    if (!DisableObject) return;
    if (auto* action = DisableObject->GetComponent<Interactableobj>())
        action->Startactionnow = true;
    else
        DisableObject->SetActive(false);
}

void Slidelatch::EnableObjects() {
    if (EnableObject) EnableObject->SetActive(true);
}

// Player_MoveIndex is read when the timer fires, not when the pin is pulled, so another pin can
// still redirect or cancel the walk during PlayerMoveTime.
void Slidelatch::MovePlayer() {
    if (Player_MoveIndex == kNoSegment) return;
    if (!(isPlayerMove || (OtherPin && OtherPinEnemyMoveIndex == kNoSegment))) return;
    PlayerController* hero = PlayerController::instance.get();
    if (!hero) return;
    eng::LevelBounds::DetachToLevel(hero->object());  // a lift may be carrying him
    hero->ChangeAnimation("Walk");
    hero->Movetonextpointfunc(Player_MoveIndex);
}

// As with the hero, the index counts at the moment the timer fires; 100 or a missing enemy ends
// the call quietly.
void Slidelatch::MoveEnemy() {
    if (Enemy_MoveIndex == kNoSegment) return;
    EnemyController* enemy = EnemyController::instance.get();
    if (!enemy) return;
    eng::LevelBounds::DetachToLevel(enemy->object());
    enemy->ChangeAnimation("Walk");
    enemy->Movetonextpointfunc(Enemy_MoveIndex);
}

// The method names must match the strings PinMoved passes to Invoke. The run-time flags
// isMouseDown, isLastMove and Lockedbyotherpin are left out and start from their header defaults.
void Slidelatch::Reflect(eng::TypeBuilder<Slidelatch>& t) {
    t.field("Anim", &Slidelatch::Anim)
        .field("CurrentMoveType", &Slidelatch::CurrentMoveType)
        .field("DisableObject", &Slidelatch::DisableObject)
        .field("DisableTime", &Slidelatch::DisableTime)
        .field("gemcontroller", &Slidelatch::gemcontroller)
        .field("Bomb", &Slidelatch::Bomb)
        .field("PlayerReff", &Slidelatch::PlayerReff)
        .field("GirlReff", &Slidelatch::GirlReff)
        .field("EnemyReff", &Slidelatch::EnemyReff)
        .field("EnableObject", &Slidelatch::EnableObject)
        .field("EnableTime", &Slidelatch::EnableTime)
        .field("isPlayerMove", &Slidelatch::isPlayerMove)
        .field("Player_MoveIndex", &Slidelatch::Player_MoveIndex)
        .field("PlayerMoveTime", &Slidelatch::PlayerMoveTime)
        .field("isEnemyMove", &Slidelatch::isEnemyMove)
        .field("Enemy_MoveIndex", &Slidelatch::Enemy_MoveIndex)
        .field("EnemyMoveTime", &Slidelatch::EnemyMoveTime)
        .field("isLock", &Slidelatch::isLock)
        .field("Pinobj", &Slidelatch::Pinobj)
        .field("OtherPinReff", &Slidelatch::OtherPinReff)
        .field("OtherPinMoveIndex", &Slidelatch::OtherPinMoveIndex)
        .field("isLiftLock", &Slidelatch::isLiftLock)
        .field("LiftReff", &Slidelatch::LiftReff)
        .field("OtherPin", &Slidelatch::OtherPin)
        .field("OtherPinPlayerMoveIndex", &Slidelatch::OtherPinPlayerMoveIndex)
        .field("OtherPinEnemyMoveIndex", &Slidelatch::OtherPinEnemyMoveIndex)
        .method("CheckLockAndMove", &Slidelatch::CheckLockAndMove)
        .method("CheckCurrentMoveType", &Slidelatch::CheckCurrentMoveType)
        .method("PinMoved", &Slidelatch::PinMoved)
        .method("Disablepins", &Slidelatch::Disablepins)
        .method("DisableObjects", &Slidelatch::DisableObjects)
        .method("EnableObjects", &Slidelatch::EnableObjects)
        .method("MovePlayer", &Slidelatch::MovePlayer)
        .method("MoveEnemy", &Slidelatch::MoveEnemy);
}

ENG_COMPONENT(Slidelatch)
