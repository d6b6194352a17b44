#pragma once
// The lift ride the hero, the enemy and the girl share: a character touching a lift records
// itself in its own rider slot of the lift and becomes a child of the lift's platform, so it rides
// along; getting off puts it back under its level. Each character keeps one ride, which remembers
// the lift it last boarded, and says what else riding does to it.
#include "engine/anim/Animator.h"
#include "engine/core/App.h"
#include "engine/physics/Physics3D.h"
#include "game/puzzle/LiftController.h"

class LiftRide {
public:
    // The lift `other` is, when it can carry riders: tagged "Lift", with a LiftController whose
    // `Pin` (the moving platform) is set. Null otherwise.
    static LiftController* Carrier(eng::Object& other);

    // When `other` can carry riders: records `rider` in the lift's slot `seat` (playerReff,
    // EnemyReff or GirlReff) and makes it a child of the platform, keeping its world pose. With
    // `stayAboard` a rider whose parent the platform already is keeps its place as it is.
    // Returns whether `other` was such a lift.
    template <class Rider>
    bool Board(eng::Object& other, Rider& rider, eng::Ref<Rider> LiftController::*seat,
               bool stayAboard = false) {
        LiftController* lift = Carrier(other);
        if (!lift) return false;
        lift_ = lift;
        lift->*seat = &rider;
        eng::Transform& platform = lift->Pin->transform();
        if (!stayAboard || rider.transform().parent() != &platform)
            rider.transform().SetParent(&platform, true);
        return true;
    }
    // How the hero and the enemy ride: body kinematic, animation on.
    static void HoldRider(eng::Animator* anim, eng::Rigidbody* body);
    // Whether `rider` stands on the lift it last boarded: the platform is still its parent (a path
    // switch, a pin or the lift itself may have taken it off since) and lies below its middle (a
    // rider touching only the side of a raised platform is not held by it).
    bool Aboard(const eng::Transform& rider) const;
    // Takes `rider` off whatever carries it and puts it directly under its level.
    void GetOff(eng::Object& rider);

private:
    eng::Ref<LiftController> lift_;  // the lift last boarded
};
