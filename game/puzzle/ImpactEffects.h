#pragma once
// Short flashes where a shot lands: a small burst drawn with the explosion look, removed once it
// has played out.
#include "engine/core/Enum.h"
#include "engine/core/Object.h"

// Kinds of beam effect; the number picks the push and the sounds a beam uses.
ENG_ENUM_CLASS(FxType, Plain, Lightning, Flame, Sparks, Laser,
               RailGun,  // 5: a hard push and a flash where it lands
               Ion,
               PlasmaBeam,       // 7: a light push, a humming loop
               PlasmaBeamHeavy)  // 8: a stronger push, a deeper loop

class ImpactEffects {
public:
    static constexpr float kRailGunSize = 0.6f;   // world units across
    static constexpr float kRailGunTime = 0.35f;  // seconds

    // Returns the flash's object (it removes itself after kRailGunTime).
    static eng::Object* ShowRailGunImpact(eng::Vec3 position);
};
