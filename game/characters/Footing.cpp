/*
 * Remembers a character's pending falls and applies its Hold settings to the body. Holding and
 * letting loose touch the same settings, so whatever Hold leaves out stays as it was.
 */
#include "game/characters/Footing.h"

void Footing::StartFall(eng::Component& host, eng::Routine fall) {
    ownFalls_.push_back(host.StartRoutine(std::move(fall)));
}

void Footing::CancelFalls(eng::Component& host) {
    for (eng::RoutineHandle h : ownFalls_)
        host.StopRoutine(h);
    ownFalls_.clear();
}

void Footing::HoldStill(eng::Animator* anim, eng::Rigidbody* body) const {
    if (anim) anim->setEnabled(true);
    HoldBody(body);
}

void Footing::HoldBody(eng::Rigidbody* body) const {
    if (!body) return;
    if (hold_.kinematic) body->setKinematic(true);
    if (hold_.frozen) body->setConstraints(eng::RigidbodyConstraints::FreezeAll);
}

void Footing::letLoose(eng::Animator* anim, eng::Rigidbody* body) const {
    if (anim) anim->setEnabled(false);
    if (!body) return;
    if (hold_.kinematic) body->setKinematic(false);
    if (hold_.frozen) body->setConstraints(eng::RigidbodyConstraints::None);
    // Comes after the release because a kinematic body ignores forces. A push of 1200 over a 0.02
    // s step adds 24 units/s downward.
    body->AddForce({0, -hold_.fallPush, 0}, eng::ForceMode::Acceleration);
}
