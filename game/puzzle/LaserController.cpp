/*
 * Casts one ray per frame while isRacast is set, stretches the line along it and kills the
 * character it meets first. Start prepares the layer mask and looks up the line; Raycast3D then
 * draws before it considers a kill, so the beam keeps being drawn after the level is won or lost.
 */
#include "game/puzzle/LaserController.h"
#include "game/Conventions.h"

#include "engine/render/LineRenderer.h"
#include "game/characters/EnemyController.h"
#include "game/characters/GirlCharController.h"
#include "game/characters/PlayerController.h"
#include "game/outcome/UIController.h"

ENG_ENUM(LaserController::RayDirection)

eng::Vec3 LaserController::AxisOf(RayDirection d) {
    switch (d) {
        case RayDirection::up:
            return {0, 1, 0};
        case RayDirection::down:
            return {0, -1, 0};
        case RayDirection::Right:
            return {1, 0, 0};
        case RayDirection::Left:
            return {-1, 0, 0};
    }
    // Reached only for a value outside the four enumerators; falls back to down, the default of
    // RayCastDir.
    return {0, -1, 0};
}

void LaserController::Start() {
    // Shifting 1 by 8 gives 256; inverting it leaves every bit set except that one.
    layerMask = ~(1 << kIgnoredLayer);
    line_ = GetComponent<eng::LineRenderer>();
}

void LaserController::Update() {
    if (isRacast) Raycast3D();
}

void LaserController::Raycast3D() {
    const eng::Vec3 origin = transform().position();
    const eng::Vec3 axis = AxisOf(RayCastDir);
    // Cleared first, so that a miss cannot leave the previous frame's hit for the checks below.
    hit = {};
    eng::Physics::Raycast(origin, axis, kRange, layerMask, hit);
    if (eng::LineRenderer* line = line_.get()) {
        line->useWorldSpace = true;
        line->setPositionCount(2);
        line->SetPosition(0, origin);
        // On a miss the beam is drawn at full range: from (0, 5, 0) facing down it ends at (0,
        // -995, 0).
        line->SetPosition(1, hit ? hit.point : origin + axis * kRange);
    }
    if (!hit || !hit.object) return;
    // A decided level is final: the girl may not be killed after a win.
    if (UIController::isLevelComplete || UIController::IsLevelFail) return;
    const eng::Object& other = *hit.object;
    if (other.CompareTag(conventions::kTagPlayer)) {
        if (PlayerController::instance) PlayerController::instance->CallDeath();
    } else if (other.CompareTag(conventions::kTagEnemy)) {
        if (EnemyController::instance && !enemyDeathScheduled_) {
            // Never reset here, so one laser schedules at most one enemy death.
            enemyDeathScheduled_ = true;
            EnemyController::instance->Invoke("CallDeath", kEnemyDeathDelay);
        }
    } else if (other.CompareTag(conventions::kTagGirl)) {
        if (GirlCharController::instance) GirlCharController::instance->CallDeath();
    }
}

void LaserController::Reflect(eng::TypeBuilder<LaserController>& t) {
    t.field("isRacast", &LaserController::isRacast)
        .field("RayCastDir", &LaserController::RayCastDir)
        .method("Raycast3D", &LaserController::Raycast3D);
}

ENG_COMPONENT(LaserController)
