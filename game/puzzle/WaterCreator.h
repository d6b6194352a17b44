#pragma once
// Fills a grid of liquid drops when the level starts, optionally keeps emitting drops like a
// pipe, marks lava pools with glow and smoke, and hides its pool on request.
#include "engine/core/App.h"
#include "engine/core/Enum.h"
#include "engine/core/Static.h"

class WaterCreator : public eng::Component {
public:
    ENG_MEMBER_ENUM(liquidType, lava, water)

    static inline eng::StaticRef<WaterCreator> instance;  // the spawner that started last
    eng::Ref<eng::Object> waterParticle;                  // drop template
    eng::Ref<eng::Object> waterContainer;                 // parent of pipe drops
    eng::Ref<eng::Object> lavaParticleRef;                // glow template, optional
    eng::Ref<eng::Object> lavaSmokeRef;                   // smoke template, optional
    liquidType _liquidType = liquidType::lava;
    int rows = 0;     // along the spawner's local up axis, one unit apart
    int columns = 0;  // along the spawner's local right axis, one unit apart
    float GScale = 1;
    bool isGasLevel = false;
    float interval = 0;  // seconds since the last pipe drop
    bool isPipe = true;

    static constexpr float kPipeInterval = 0.2f;  // seconds between pipe drops
    static constexpr float kPipeDropLife = 5.0f;  // seconds a pipe drop lives

    void Start() override;
    void Update() override;
    void HideLavaAndWater();

    static void Reflect(eng::TypeBuilder<WaterCreator>& t);

private:
    void fillGrid();
};
