#pragma once
// A drawn laser beam: casts along its own forward direction, draws its line to the first
// obstacle, places impact and muzzle markers, pushes the body it hits and kills the hero. A 2D
// ray along a world axis also tells the hero he was hit. Handed out and taken back by the
// effects pool, it animates its texture frames on a repeating timer and hums while out.
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Enum.h"
#include "engine/core/SpawnPool.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Physics3D.h"
#include "game/puzzle/ImpactEffects.h"

namespace eng {
class LineRenderer;
}

class TarvexBeam : public eng::Component, public eng::Poolable {
public:
    ENG_MEMBER_ENUM(RayDirection, up, down, Right, Left)

    int layerMask = ~0;  // layers the 3D ray can hit
    FxType fxType = FxType::Plain;
    bool OneShot = false;                 // cast once when spawned instead of every frame
    std::vector<std::string> BeamFrames;  // texture names of the beam's frame animation
    float FrameStep = 0.05f;              // seconds per frame
    float beamScale = 1;                  // texture tiling factor along the beam
    float MaxBeamLength = 10;             // range of the 3D ray; length when it hits nothing
    bool AnimateUV = false;               // scroll the texture
    float UVTime = 1;                     // scroll speed, repeats per second
    eng::Ref<eng::Transform> rayImpact;   // optional marker where the beam ends
    eng::Ref<eng::Transform> rayMuzzle;   // optional marker at the beam's start
    bool isRacast2d = true;
    RayDirection RayCastDir = RayDirection::Right;  // world axis of the 2D ray

    // Run-time state.
    eng::Ref<eng::LineRenderer> lineRenderer;
    eng::RaycastHit hitPoint;
    int frameNo = 0;
    int FrameTimerID = -1;  // -1: no frame timer running
    float beamLength = 0;
    float initialBeamOffset = 0;
    int layerMask2D = ~0;  // every layer except 8, set at creation
    eng::RaycastHit2D hit2d;

    static constexpr int kIgnoredLayer = 8;
    static constexpr float kRay2DLength = 100.0f;
    static constexpr float kMaxInitialOffset = 5.0f;
    static constexpr float kRailGunPush = 7, kPlasmaPush = 0.5f, kPlasmaHeavyPush = 2;

    void Raycast();
    void Raycast2D();
    void ApplyForce(float force);
    void Animate();
    void OnFrameStep();
    void OnSpawned() override;
    void OnDespawned() override;

    eng::Vec3 forward() const;

    void Awake() override;
    void Update() override;

    static void Reflect(eng::TypeBuilder<TarvexBeam>& t);

private:
    void showFrame(int index);
    eng::Ref<eng::Collider> pushed_;  // pushed while the ray stays on it: once per hit
    eng::Ref<eng::Object> loopSound_;
};
