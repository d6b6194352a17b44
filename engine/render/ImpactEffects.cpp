/*
 * Builds a short-lived object whose Look draws an explosion at the given point, and schedules its
 * removal as it is made.
 */
#include "engine/render/ImpactEffects.h"

#include "engine/core/Reflection.h"
#include "engine/render/Look.h"

ENG_ENUM(eng::FxType, Plain, Lightning, Flame, Sparks, Laser, RailGun, Ion, PlasmaBeam,
         PlasmaBeamHeavy)

namespace eng {

Object* ImpactEffects::ShowRailGunImpact(Vec3 position) {
    Object* obj = CreateObject("RailGunImpact");
    obj->transform().setPosition(position);
    auto* look = obj->AddComponent<Look>();
    LookKinds::Find("explosion", look->kind);
    look->size = {kRailGunSize, kRailGunSize};
    // The removal delay below uses the same constant, so changing it alters both.
    look->param = kRailGunTime;
    look->variant = 1;
    look->shadow = false;
    Destroy(obj, kRailGunTime);
    return obj;
}

}  // namespace eng
