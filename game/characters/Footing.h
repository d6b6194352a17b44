#pragma once
// How the hero, the enemy and the girl keep their feet: landing on a floor grounds a character and
// holds its body in place; losing the floor starts the character's fall routine, which lets the
// body loose 0.2 s later unless the character lands first. Each character says how standing holds
// its body; the walk is shared the same way by PathWalker.
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/App.h"
#include "engine/physics/Physics3D.h"

class Footing {
public:
    static constexpr float kFallDelay = 0.2f;  // seconds from losing a floor to coming loose

    // What standing does to a character's body; coming loose undoes the same.
    struct Hold {
        bool kinematic;  // standing makes the body kinematic, coming loose makes it free again
        bool frozen;     // standing locks all motion, coming loose lifts every constraint
        float fallPush;  // downward acceleration for the step it comes loose, units/s^2
    };

    explicit Footing(Hold hold) : hold_(hold) {}

    // Runs `fall` (the character's fall routine) on `host` and remembers it, so that a landing
    // can cancel it. The list is emptied by every landing, so it holds one airborne spell's falls.
    void StartFall(eng::Component& host, eng::Routine fall);
    // Stops the falls that `host` runs and that have not fired yet; falls run by others (a pulled
    // pin) always run to their end.
    void CancelFalls(eng::Component& host);

    // Grounds `character` (the hero, the enemy or the girl): cancels its own pending falls and
    // sets its `OnBase`.
    template <class Character>
    void Land(Character& character) {
        CancelFalls(character);
        character.OnBase = true;
    }
    // Holds a standing character still: animation on, body held as `Hold` says.
    void HoldStill(eng::Animator* anim, eng::Rigidbody* body) const;
    // Holds the body as `Hold` says, leaving the animation alone.
    void HoldBody(eng::Rigidbody* body) const;
    // Lands `character` and holds it still: the landing step.
    template <class Character>
    void Stand(Character& character) {
        Land(character);
        HoldStill(character.animator(), character.RgBody.get());
    }
    // Lets `character` loose once its fall routine has waited: clears `OnBase`, stops the
    // animation so it keeps its pose, releases the body and pushes it down for one physics step.
    template <class Character>
    void ComeLoose(Character& character) const {
        character.OnBase = false;
        letLoose(character.animator(), character.RgBody.get());
    }

private:
    void letLoose(eng::Animator* anim, eng::Rigidbody* body) const;

    Hold hold_;
    std::vector<eng::RoutineHandle> ownFalls_;
};
