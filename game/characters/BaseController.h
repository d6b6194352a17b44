#pragma once
// A platform characters stand on. The first landing of each kind of character runs the base's
// landing program (carried out by the character's own contact rules).
#include "engine/core/App.h"
#include "engine/core/Enum.h"
#include "game/Conventions.h"

class BaseController : public eng::Component {
public:
    ENG_MEMBER_ENUM(PlayerAnimStatus, Idle, Walk, Happy, Jump, Die)

    int MovePathIndex =
        conventions::kNoSegment;  // hero segment after his first landing (Walk); 100 = none
    int EnemyMovePathIndex =
        conventions::kNoSegment;  // enemy segment after its first landing (Walk)
    bool AssignedIndex = false;   // the hero has landed here once
    bool EnemyAssignedIndex = false;
    bool GirlAssignIndex = false;
    bool isHideCollider = false;  // switch the base's collider off when the hero lands
    PlayerAnimStatus PlayerCurrentAnim = PlayerAnimStatus::Idle;

    // With isHideCollider set, disables the first collider component on the base's object.
    void DisableCollider();

    static void Reflect(eng::TypeBuilder<BaseController>& t);
};
