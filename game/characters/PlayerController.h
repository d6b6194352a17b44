#pragma once
// The hero: stands on floors, walks the segments of his route book forth and back, falls when
// his floor goes away, rides lifts, passes magic holes, and reports the level's win or loss.
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/App.h"
#include "engine/core/Enum.h"
#include "engine/core/Static.h"
#include "engine/physics/Physics3D.h"
#include "engine/render/Material.h"
#include "game/characters/Footing.h"
#include "game/characters/LiftRide.h"
#include "game/characters/Pointhandler.h"

class PlayerController : public eng::Component {
public:
    ENG_MEMBER_ENUM(PlayerAnimStatus, Idle, Walk, Happy, Jump, Fall, Die)

    eng::Ref<eng::Animator> Playeranim;
    static inline eng::Static<bool> Isdead{false};
    bool Stopnow = false;  // hold still although a path is loaded
    eng::Ref<eng::Rigidbody> RgBody;
    static inline eng::StaticRef<PlayerController> instance;
    eng::Ref<eng::Collider> _collider;  // switched on by EnableCollider
    bool OnBase = false;                // on a floor or sent walking; walking requires it
    bool isReachGirl = false;
    PlayerAnimStatus CurrentAnim = PlayerAnimStatus::Idle;  // walking is suspended while Walk

private:
    eng::Vec3 ScaleVal{1, 1, 1};  // local scale at start; a teleport grows back to it

public:
    eng::Ref<eng::Transform> EmojiPosi;
    std::vector<eng::Ref<eng::Object>> BoyTops;  // element n: costume of character n + 1
    eng::Ref<eng::Material> CharFace;
    bool Movetonextpoint = false;  // a segment has been loaded
    std::vector<eng::Vec3> Path;
    int Pathindexvalue = 0;  // index in Path of the waypoint walked to
    eng::Ref<Pointhandler> _pointhandlerref;
    float Speedvalue = 0;
    float Assignspeedvalue = 0;

private:
    bool reach = false;  // walking back towards waypoint 0

public:
    std::vector<eng::Quat> Angle;  // waypoint rotations, parallel to Path
    eng::Ref<eng::Transform> Nextpoint;

    void ChangeAnimation(std::string Anim);
    void ChangeCostumes(int index);
    void ChangeCharMaterial();
    void Movetonextpointfunc(int indexvalue);
    void MovePlayer();
    void SetPlayerPath();
    void ShowLevelComplete();
    void CallDeath();
    // The fall routine: 0.2 s after it starts the hero comes loose and gets one push down.
    eng::Routine CheckBaseCollision();
    void LaserHit();
    void EnableCollider();
    void Disablethis();
    // Puts the hero firmly on the floor he touches.
    void CheckBaseCOllision();
    // The teleport routine towards `Obj` (the exit of a magic hole).
    eng::Routine ChangePosition(eng::Transform* Obj);

    // Starts the fall routine on this component and remembers it so a landing can cancel it.
    void StartOwnFall();
    // Stops the fall routines this component runs that have not fired yet.
    void CancelOwnFall();
    bool walkingBack() const { return reach; }
    eng::Vec3 startScale() const { return ScaleVal; }
    eng::Animator* animator() const { return Playeranim.get(); }

    void Start() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const eng::Collision& c) override;
    void OnCollisionStay(const eng::Collision& c) override;
    void OnCollisionExit(const eng::Collision& c) override;
    void OnTriggerEnter(const eng::Collision& c) override;
    static void Reflect(eng::TypeBuilder<PlayerController>& t);

private:
    bool guardBlocks() const;
    // Standing makes him kinematic and frozen; coming loose frees both.
    Footing footing_{{.kinematic = true, .frozen = true, .fallPush = 1000.0f}};
    LiftRide ride_;
};
