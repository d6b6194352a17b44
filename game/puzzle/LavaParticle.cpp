#include "game/puzzle/LavaParticle.h"

#include "engine/physics/ParticleSystem.h"
#include "engine/render/LevelBounds.h"
#include "game/outcome/UIController.h"

namespace {
const std::string kEnemy = "Enemy", kPlayer = "Player", kGirl = "Girl";
}

void LavaParticle::OnCollisionEnter2D(const eng::Collision& c) {
    if (!c.other) return;
    eng::Object& other = *c.other;
    if (other.layer() == kBurnLayer) Burn(other);
    if (other.CompareTag(kEnemy) || other.CompareTag(kPlayer) || other.CompareTag(kGirl))
        Burn(other);
}

void LavaParticle::Burn(eng::Object& other) {
    eng::Log::Info("..." + other.name());
    if (UIController::instance && UIController::instance->lavaWaterContactEffect) {
        // Under the drop's level, so that it goes with the level, and destroyed once played.
        eng::Object* effect = eng::Instantiate(*UIController::instance->lavaWaterContactEffect,
                                               eng::LevelBounds::LevelOf(object()));
        effect->transform().setPosition(other.transform().position());
        // The overlay keeps its effect inactive so that it does not play at load; the copy plays.
        effect->SetActive(true);
        float played = 2.0f;
        if (auto* ps = effect->GetComponent<eng::ParticleSystem>())
            played = ps->duration + ps->startLifetime;
        eng::Destroy(effect, played);
    }
    eng::Destroy(&object(), kBurnDelay);
    eng::Destroy(&other, kBurnDelay);
}

void LavaParticle::Reflect(eng::TypeBuilder<LavaParticle>&) {}

ENG_COMPONENT(LavaParticle)
