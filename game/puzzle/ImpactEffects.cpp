/*
 * Builds a flash object in code: places it, gives it the explosion look and schedules its
 * destruction before returning it.
 */
#include "game/puzzle/ImpactEffects.h"

#include "engine/core/Reflection.h"
#include "engine/render/Look.h"

ENG_ENUM(FxType)

eng::Object* ImpactEffects::ShowRailGunImpact(eng::Vec3 position) {
    eng::Object* obj = eng::CreateObject("RailGunImpact");
    obj->transform().setPosition(position);
    auto* look = obj->AddComponent<eng::Look>();
    eng::LookKinds::Find("explosion", look->kind);
    look->size = {kRailGunSize, kRailGunSize};
    look->param = kRailGunTime;
    look->variant = 1;
    look->shadow = false;
    eng::Destroy(obj, kRailGunTime);
    // The pointer is good only until the delayed destruction runs, so callers must not keep it
    // longer.
    return obj;
}
