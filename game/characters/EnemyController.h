#pragma once
// The enemy: stands, falls, rides and walks like the hero, and loses the level when it reaches
// the girl or the gems. Its own death does not end the level.
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/App.h"
#include "engine/core/Enum.h"
#include "engine/core/Static.h"
#include "engine/physics/Physics3D.h"
#include "engine/render/Material.h"
#include "game/characters/EnemyPointhandler.h"
#include "game/characters/Footing.h"
#include "game/characters/LiftRide.h"

class EnemyController : public eng::Component {
public:
    ENG_MEMBER_ENUM(PlayerAnimStatus, Idle, Walk, Happy, Jump, Die)

    static inline eng::StaticRef<EnemyController> instance;
    bool Isdead = false;  // dead or stopped: contact handlers and walking do nothing
    eng::Ref<eng::Animator> Anim;
    bool OnBase = false;
    bool isReachGirl = false;  // reached the girl or the gems
    bool StopNow = false;      // while set the enemy never walks
    eng::Ref<eng::Rigidbody> RgBody;
    eng::Ref<eng::Transform> EmojiPosi;
    std::vector<eng::Ref<eng::Material>> charmat;  // element 0: body material
    bool Movetonextpoint = false;
    std::vector<eng::Vec3> Path;
    int Pathindexvalue = 0;
    eng::Ref<EnemyPointhandler> _pointhandlerref;
    float Speedvalue = 0;
    float Assignspeedvalue = 0;

private:
    bool reach = false;  // walking back towards waypoint 0; a new segment does not clear it

public:
    std::vector<eng::Quat> Angle;
    eng::Ref<eng::Transform> Nextpoint;

    void Movetonextpointfunc(int indexvalue);
    void ChangeAnimation(std::string anim);
    void CallDeath();
    void ChangeCharMaterial();
    void Disablethis();
    // The fall routine: 0.2 s after it starts the enemy comes loose and gets one push down.
    eng::Routine CheckBaseCollision();
    // The teleport routine towards `Obj` (the exit of a magic hole).
    eng::Routine ChangePosition(eng::Transform* Obj);

    void StartOwnFall();
    void CancelOwnFall();
    bool walkingBack() const { return reach; }
    eng::Animator* animator() const { return Anim.get(); }

    void Start() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const eng::Collision& c) override;
    void OnCollisionStay(const eng::Collision& c) override;
    void OnCollisionExit(const eng::Collision& c) override;
    void OnTriggerEnter(const eng::Collision& c) override;
    static void Reflect(eng::TypeBuilder<EnemyController>& t);

private:
    bool guardBlocks() const;
    void girlRule(const eng::Collision& c);
    // Standing makes it kinematic; coming loose frees it and leaves its constraints as they are.
    Footing footing_{{.kinematic = true, .frozen = false, .fallPush = 1200.0f}};
    LiftRide ride_;
};
