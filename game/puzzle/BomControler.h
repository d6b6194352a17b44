#pragma once
// A bomb held in place (kinematic) until a pin releases it. Its first contact with a base, a pin,
// the hero or the enemy blows it up: picture hidden, explosion shown, the character hit killed,
// and the bomb's object deactivated 2 s later.
#include "engine/core/App.h"

namespace eng {
class Rigidbody;
class SpriteRenderer;
}  // namespace eng

class BomControler : public eng::Component {
public:
    eng::Ref<eng::Object> Effect;  // optional: activated by the explosion
    eng::Ref<eng::SpriteRenderer> BombSprite;
    eng::Ref<eng::Object> DisableObj;  // optional: deactivated by the explosion
    bool DisableBombCollider = true;   // the explosion disables every 2D collider on the bomb
    eng::Ref<eng::Rigidbody> RgdBody;  // kinematic until released; contacts ignored until then

    static constexpr float kReleaseAcceleration = 500.0f;  // units/s^2 for one physics step
    static constexpr float kHideDelay = 2.0f;              // seconds from explosion to hiding

    // Released by a pin, scheduled by name with no delay.
    void EnableRigidBody();
    void ShowBombEffect();
    void HideCollisionObject();
    bool hasExploded() const { return exploded_; }

    void OnCollisionEnter(const eng::Collision& c) override;

    static void Reflect(eng::TypeBuilder<BomControler>& t);

private:
    bool exploded_ = false;  // a bomb blows up once; later contacts are ignored
};
