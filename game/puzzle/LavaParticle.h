#pragma once
// On a lava drop: burns away what it touches on layer 12 or tagged as a character.
#include "engine/core/App.h"

class LavaParticle : public eng::Component {
public:
    static constexpr int kBurnLayer = 12;
    static constexpr float kBurnDelay = 0.15f;  // seconds until both objects go

    void OnCollisionEnter2D(const eng::Collision& c) override;

    static void Reflect(eng::TypeBuilder<LavaParticle>& t);

private:
    void Burn(eng::Object& other);
};
