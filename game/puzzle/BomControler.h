#pragma once
// A bomb held in place until a pin releases it. Only the release lives here so far; the
// explosion rules come with the bombs.
#include "engine/core/App.h"

namespace eng {
class Rigidbody;
class SpriteRenderer;
}  // namespace eng

class BomControler : public eng::Component {
public:
    eng::Ref<eng::Object> Effect;
    eng::Ref<eng::SpriteRenderer> BombSprite;
    eng::Ref<eng::Object> DisableObj;
    bool DisableBombCollider = true;
    eng::Ref<eng::Rigidbody> RgdBody;  // kinematic until released

    static constexpr float kReleaseAcceleration = 500.0f;  // units/s^2 for one physics step

    // Released by a pin, scheduled by name with no delay.
    void EnableRigidBody();

    static void Reflect(eng::TypeBuilder<BomControler>& t);
};
