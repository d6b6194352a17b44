#pragma once
// A pile of gems (its direct children): released and pushed down every frame while
// Startactionnow is set.
#include "engine/core/Static.h"
#include "game/puzzle/Interactableobj.h"

class GemController : public Interactableobj {
public:
    static inline eng::StaticRef<GemController> instance;

    static constexpr float kImpulse2D = 0.5f;        // per frame, straight down
    static constexpr float kAcceleration3D = 20.0f;  // units/s^2, every frame

    void Start() override;
    void Update() override;
    void FallGems();  // releases the 2D gems without a push

    static void Reflect(eng::TypeBuilder<GemController>& t);
};
