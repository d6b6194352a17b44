/*
 * Casts a beam and turns the result into a line, markers, pushes and hits on the hero. Update
 * scrolls the texture and casts both rays each frame, while a OneShot beam casts its 3D ray from
 * OnSpawned instead. Raycast leaves its result in hitPoint, which ApplyForce reads, and pushed_
 * remembers the collider already dealt with. OnSpawned starts the frame timer and the hum, and
 * OnDespawned must end both, because the beam object is reused.
 */
#include "game/puzzle/TarvexBeam.h"
#include "game/Conventions.h"

#include "engine/audio/EffectSounds.h"
#include "engine/core/EffectTimers.h"
#include "engine/core/Log.h"
#include "engine/render/LineRenderer.h"
#include "game/characters/PlayerController.h"
#include "game/meta/Settingspagehandler.h"
#include "game/outcome/UIController.h"

ENG_ENUM(TarvexBeam::RayDirection)

namespace {
// Once the level is won or lost, both rays stop affecting the hero, and the 3D ray stops pushing
// bodies too.
bool LevelDecided() {
    return UIController::isLevelComplete || UIController::IsLevelFail;
}

eng::Vec2 AxisOf(TarvexBeam::RayDirection d) {
    switch (d) {
        case TarvexBeam::RayDirection::up:
            return {0, 1};
        case TarvexBeam::RayDirection::down:
            return {0, -1};
        case TarvexBeam::RayDirection::Right:
            return {1, 0};
        case TarvexBeam::RayDirection::Left:
            return {-1, 0};
    }
    // Reached only by a value outside the enum, which is treated as Right.
    return {1, 0};
}

// The hum while a plasma beam is out and the sound it closes with.
const char* LoopClipOf(FxType kind) {
    if (kind == FxType::PlasmaBeam) return "PlasmaLoop";
    if (kind == FxType::PlasmaBeamHeavy) return "PlasmaHeavyLoop";
    return nullptr;
}
const char* CloseClipOf(FxType kind) {
    if (kind == FxType::PlasmaBeam) return "PlasmaClose";
    if (kind == FxType::PlasmaBeamHeavy) return "PlasmaHeavyClose";
    return nullptr;
}
}  // namespace

// Local z turned into world space. Raycast sets the line's end at (0, 0, beamLength), along this
// same local axis.
eng::Vec3 TarvexBeam::forward() const {
    return transform().rotation() * eng::Vec3{0, 0, 1};
}

void TarvexBeam::Awake() {
    lineRenderer = GetComponent<eng::LineRenderer>();
    // Needs lineRenderer from the line above, since showFrame does nothing without it.
    if (!AnimateUV && !BeamFrames.empty()) showFrame(0);
    // A random start between 0 and 5 keeps beams from scrolling in step. At time 3 with UVTime 2
    // and an offset of 1.5, the texture offset is 7.5.
    initialBeamOffset = eng::Random::Range(0.0f, kMaxInitialOffset);
    // Clears bit 8 and leaves the others set, so the 2D ray passes through that layer.
    layerMask2D = ~(1 << kIgnoredLayer);
}

void TarvexBeam::Update() {
    if (AnimateUV && lineRenderer)
        lineRenderer->textureOffset = {
            static_cast<float>(eng::Time::time()) * UVTime + initialBeamOffset, 0};
    // The texture scrolls for a OneShot beam as well, but no ray is cast from here.
    if (OneShot) return;
    Raycast();
    if (isRacast2d) Raycast2D();
}

// Works in order: clear the old hit, cast, size the line, apply the effects of a new hit, then
// place the markers. The line and markers are updated even after the level is decided.
void TarvexBeam::Raycast() {
    hitPoint = {};
    const eng::Vec3 origin = transform().position();
    const eng::Vec3 dir = forward();
    const bool hit = eng::Physics::Raycast(origin, dir, MaxBeamLength, layerMask, hitPoint);
    if (hit && hitPoint.collider) {
        beamLength = eng::Vec3::Distance(origin, hitPoint.point);
        if (lineRenderer) {
            // SetPosition below writes point 1, so the line must have at least two points.
            if (lineRenderer->positionCount() < 2) lineRenderer->setPositionCount(2);
            lineRenderer->SetPosition(1, {0, 0, beamLength});
        }
        // A decided level is final; and a body is pushed once per hit, not every frame the ray
        // rests on it.
        const bool newHit = pushed_.get() != hitPoint.collider;
        if (!LevelDecided() && newHit) {
            pushed_ = hitPoint.collider;
            const eng::Object* other = hitPoint.object;
            if (other && other->CompareTag(conventions::kTagEnemy))
                eng::Log::Info("hitPoint Name:==" + other->tag());
            if (other && other->CompareTag(conventions::kTagPlayer)) {
                eng::Log::Info("hitPoint Name:==" + other->tag());
                if (PlayerController::instance) PlayerController::instance->CallDeath();
            }
            switch (fxType) {
                case FxType::PlasmaBeamHeavy:
                    ApplyForce(kPlasmaHeavyPush);
                    break;
                case FxType::PlasmaBeam:
                    ApplyForce(kPlasmaPush);
                    break;
                case FxType::RailGun:
                    // The impact is lifted 0.2 units along the surface normal so that it does not
                    // sit inside the surface.
                    ImpactEffects::ShowRailGunImpact(hitPoint.point + hitPoint.normal * 0.2f);
                    ApplyForce(kRailGunPush);
                    break;
                default:
                    break;
            }
        }
        // Half a unit back towards the origin, which keeps the marker in front of the obstacle.
        if (rayImpact) rayImpact->setPosition(hitPoint.point - dir * 0.5f);
    } else {
        // A miss forgets the collider, so a body that leaves the ray and returns counts as a new
        // hit.
        pushed_ = nullptr;
        beamLength = MaxBeamLength;
        if (lineRenderer) {
            if (lineRenderer->positionCount() < 2) lineRenderer->setPositionCount(2);
            lineRenderer->SetPosition(1, {0, 0, beamLength});
        }
        if (rayImpact) rayImpact->setPosition(origin + dir * beamLength);
    }
    if (rayMuzzle) rayMuzzle->setPosition(origin + dir * 0.1f);
    // Tiling grows with length so the pattern is not stretched: with beamScale 1, a length of 5
    // gives 0.5 and a length of 10 gives 1.
    if (lineRenderer) lineRenderer->textureScale = {beamLength * beamScale / 10.0f, 1};
}

// Uses the hit's own body, or else the one its collider is attached to; scenery without a body is
// left alone. Valid only while hitPoint holds the current hit.
void TarvexBeam::ApplyForce(float force) {
    eng::Rigidbody* body = hitPoint.rigidbody;
    if (!body && hitPoint.collider) body = hitPoint.collider->attachedRigidbody();
    if (body)
        body->AddForceAtPosition(forward() * force, hitPoint.point, eng::ForceMode::VelocityChange);
}

// Nothing remembers the previous hit here, so LaserHit is called on each cast that finds the hero
// until the level is decided.
void TarvexBeam::Raycast2D() {
    const eng::Vec3 p = transform().position();
    hit2d = {};
    eng::Physics2D::Raycast({p.x, p.y}, AxisOf(RayCastDir), kRay2DLength, layerMask2D, hit2d);
    if (!hit2d || !hit2d.object || !hit2d.object->CompareTag(conventions::kTagPlayer)) return;
    if (LevelDecided()) return;
    if (PlayerController::instance) PlayerController::instance->LaserHit();
}

void TarvexBeam::showFrame(int index) {
    if (lineRenderer && index >= 0 && index < static_cast<int>(BeamFrames.size()))
        lineRenderer->texture = BeamFrames[static_cast<size_t>(index)];
}

void TarvexBeam::Animate() {
    if (BeamFrames.size() < 2) return;
    showFrame(0);
    auto& timers = eng::App::current().Get<eng::EffectTimers>();
    // A beam handed out again replaces its timer instead of running two.
    if (FrameTimerID != -1) timers.Remove(FrameTimerID);
    FrameTimerID = timers.Add(*this, FrameStep, static_cast<int>(BeamFrames.size()) - 1,
                              [this] { OnFrameStep(); });
    // Frame 0 is already showing, so the first timer step must show frame 1.
    frameNo = 1;
}

// frameNo is the frame to show next. With three frames, it goes from 1 to 2 and then back to 0.
void TarvexBeam::OnFrameStep() {
    showFrame(frameNo);
    frameNo += 1;
    if (frameNo >= static_cast<int>(BeamFrames.size())) frameNo = 0;
}

void TarvexBeam::OnSpawned() {
    if (OneShot) Raycast();
    if (BeamFrames.size() >= 2) Animate();
    // GetSound() returning true means silence here: sounds start only when it is false.
    if (const char* loop = LoopClipOf(fxType); loop && !Settingspagehandler::GetSound()) {
        // Ends a hum left from an earlier spawn, so one beam never holds two.
        eng::EffectSounds::StopLoop(loopSound_.get());
        loopSound_ =
            eng::EffectSounds::PlayLoopAt(loop, transform().position(), transform().parent());
    }
}

void TarvexBeam::OnDespawned() {
    frameNo = 0;
    if (FrameTimerID != -1) {
        eng::App::current().Get<eng::EffectTimers>().Remove(FrameTimerID);
        // Resetting the id stops a later Animate from removing a timer that is already gone.
        FrameTimerID = -1;
    }
    if (const char* close = CloseClipOf(fxType)) {
        // The hum is stopped whatever the sound setting, so one begun before muting still ends;
        // only the closing sound depends on the setting.
        eng::EffectSounds::StopLoop(loopSound_.get());
        loopSound_ = nullptr;
        if (!Settingspagehandler::GetSound())
            eng::EffectSounds::PlayAt(close, transform().position());
    }
}

void TarvexBeam::Reflect(eng::TypeBuilder<TarvexBeam>& t) {
    t.field("layerMask", &TarvexBeam::layerMask)
        .field("fxType", &TarvexBeam::fxType)
        .field("OneShot", &TarvexBeam::OneShot)
        .field("BeamFrames", &TarvexBeam::BeamFrames)
        .field("FrameStep", &TarvexBeam::FrameStep)
        .field("beamScale", &TarvexBeam::beamScale)
        .field("MaxBeamLength", &TarvexBeam::MaxBeamLength)
        .field("AnimateUV", &TarvexBeam::AnimateUV)
        .field("UVTime", &TarvexBeam::UVTime)
        .field("rayImpact", &TarvexBeam::rayImpact)
        .field("rayMuzzle", &TarvexBeam::rayMuzzle)
        .field("isRacast2d", &TarvexBeam::isRacast2d)
        .field("RayCastDir", &TarvexBeam::RayCastDir)
        .method("Raycast", &TarvexBeam::Raycast)
        .method("Raycast2D", &TarvexBeam::Raycast2D)
        .method("Animate", &TarvexBeam::Animate)
        .method("OnFrameStep", &TarvexBeam::OnFrameStep)
        .method("OnSpawned", &TarvexBeam::OnSpawned)
        .method("OnDespawned", &TarvexBeam::OnDespawned);
}

ENG_COMPONENT(TarvexBeam)
