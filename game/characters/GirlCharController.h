#pragma once
// The girl: never walks; stands on floors, falls when they go away, wears the costume matching
// the chosen hero, and plays the reactions the others trigger on her.
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/App.h"
#include "engine/core/Enum.h"
#include "engine/core/Static.h"
#include "engine/physics/Physics3D.h"
#include "game/characters/Footing.h"
#include "game/characters/LiftRide.h"

class GirlCharController : public eng::Component {
public:
    ENG_MEMBER_ENUM(Animations, Idel, Idel1, Idel2, Walk, Happy, Sad, Die)

    static inline eng::StaticRef<GirlCharController> instance;
    eng::Ref<eng::Animator> Anim;
    eng::Ref<eng::Transform> EmojiPosi;
    eng::Ref<eng::Rigidbody> RgBody;
    bool Isdead = false;  // dead or taken: every contact handler does nothing
    bool OnBase = false;
    std::vector<eng::Ref<eng::Object>> GirlCostumes;  // element 0 belongs to character 1

    void ChangeCostumes(int index);
    void CallDeath();
    void PlayAnim(std::string name);
    void ChangeAnimation(std::string anim);
    void ChangeDirection();
    // The landing step.
    void CheckCollisionBase();
    // The fall routine: 0.2 s after it starts she comes loose and gets one push down.
    eng::Routine CheckBaseCollision();

    void StartOwnFall();
    void CancelOwnFall();
    eng::Animator* animator() const { return Anim.get(); }

    void Start() override;
    void OnCollisionEnter(const eng::Collision& c) override;
    void OnCollisionStay(const eng::Collision& c) override;
    void OnCollisionExit(const eng::Collision& c) override;
    static void Reflect(eng::TypeBuilder<GirlCharController>& t);

private:
    bool guardBlocks() const;
    // Standing freezes her and coming loose lifts the constraints; her kinematic switch stays.
    Footing footing_{{.kinematic = false, .frozen = true, .fallPush = 1500.0f}};
    LiftRide ride_;
};
