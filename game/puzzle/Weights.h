#pragma once
// The weight at the end of a rope: hung from the last link by a hinge joint made at run time.
#include "engine/core/App.h"

namespace eng {
class Rigidbody2D;
class HingeJoint2D;
}  // namespace eng

class Weights : public eng::Component {
public:
    float distanceFromChainEnd = 0.6f;  // below the last link's origin, in the link's own units

    // Hangs the weight from `endRB` with a new hinge joint (anchors set by hand, not computed).
    void ConnectRopeEnd(eng::Rigidbody2D* endRB);
    eng::HingeJoint2D* ropeJoint() const { return joint_.get(); }

    static void Reflect(eng::TypeBuilder<Weights>& t);

private:
    eng::Ref<eng::HingeJoint2D> joint_;  // the joint ConnectRopeEnd added
};
