/*
 * Adds the hinge to the weight's own object at its origin and keeps it for ropeJoint.
 */
#include "game/puzzle/Weights.h"

#include "engine/physics/Physics2D.h"

void Weights::ConnectRopeEnd(eng::Rigidbody2D* endRB) {
    auto* joint = object().AddComponent<eng::HingeJoint2D>();
    joint->autoConfigureConnectedAnchor = false;
    joint->connectedBody = endRB;
    joint->anchor = {0, 0};
    // Negative y points down the link: the default 0.6 gives {0, -0.6}.
    joint->connectedAnchor = {0, -distanceFromChainEnd};
    joint->Refresh();
    joint_ = joint;
}

void Weights::Reflect(eng::TypeBuilder<Weights>& t) {
    t.field("distanceFromChainEnd", &Weights::distanceFromChainEnd);
}

ENG_COMPONENT(Weights)
