#pragma once
// A marker on wall objects; nothing reads it yet.
#include "engine/core/App.h"

class CheckWallCollision : public eng::Component {
public:
    eng::Ref<eng::Transform> Angle;  // read by nothing
    static void Reflect(eng::TypeBuilder<CheckWallCollision>& t);
};
