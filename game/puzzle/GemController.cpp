/*
 * Frees the gems under this object so that they fall. While Startactionnow is set, Update visits
 * the direct children each frame, unlocks whichever 2D or 3D body a gem has and pushes it down;
 * FallGems only unlocks the 2D bodies, once per call.
 */
#include "game/puzzle/GemController.h"

#include "engine/physics/Physics2D.h"
#include "engine/physics/Physics3D.h"

void GemController::Start() {
    // The pile that starts last is the one the shared instance refers to.
    instance = this;
}

void GemController::Update() {
    if (!Startactionnow) return;
    for (eng::Transform* child : transform().children()) {
        eng::Object& gem = child->object();
        if (auto* body = gem.GetComponent<eng::Rigidbody2D>()) {
            body->setKinematic(false);
            body->setConstraints(eng::RigidbodyConstraints2D::None);
            body->setSimulated(true);
            // An impulse is not scaled by frame time, so the pushes add up per frame: at 60 frames
            // a second a body of mass 1 gains 30 units/s downwards each second.
            body->AddForce({0, -kImpulse2D}, eng::ForceMode2D::Impulse);
        }
        if (auto* body = gem.GetComponent<eng::Rigidbody>()) {
            body->setKinematic(false);
            body->setConstraints(eng::RigidbodyConstraints::None);
            body->AddForce({0, -kAcceleration3D, 0}, eng::ForceMode::Acceleration);
        }
    }
}

void GemController::FallGems() {
    for (eng::Transform* child : transform().children()) {
        if (auto* body = child->object().GetComponent<eng::Rigidbody2D>()) {
            body->setKinematic(false);
            body->setConstraints(eng::RigidbodyConstraints2D::None);
        }
    }
}

void GemController::Reflect(eng::TypeBuilder<GemController>& t) {
    t.base<Interactableobj>("Interactableobj").method("FallGems", &GemController::FallGems);
}

ENG_COMPONENT(GemController)
