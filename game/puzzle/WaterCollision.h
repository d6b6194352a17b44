#pragma once
// On a water drop in a gas level: a gas particle that reaches the drop removes it.
#include "engine/core/App.h"

class WaterCollision : public eng::Component {
public:
    void OnParticleCollision(eng::Object& other) override;

    static void Reflect(eng::TypeBuilder<WaterCollision>& t);
};
