#include "game/puzzle/BomControler.h"

#include "engine/physics/Physics3D.h"
#include "engine/render/Material.h"

void BomControler::EnableRigidBody() {
    if (!RgdBody) return;
    RgdBody->setKinematic(false);
    RgdBody->AddForce({0, -kReleaseAcceleration, 0}, eng::ForceMode::Acceleration);
}

void BomControler::Reflect(eng::TypeBuilder<BomControler>& t) {
    t.field("Effect", &BomControler::Effect)
        .field("BombSprite", &BomControler::BombSprite)
        .field("DisableObj", &BomControler::DisableObj)
        .field("DisableBombCollider", &BomControler::DisableBombCollider)
        .field("RgdBody", &BomControler::RgdBody)
        .method("EnableRigidBody", &BomControler::EnableRigidBody);
}

ENG_COMPONENT(BomControler)
