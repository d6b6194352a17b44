#include "game/puzzle/LavaParticle.h"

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
        eng::Object* effect = eng::Instantiate(*UIController::instance->lavaWaterContactEffect);
        effect->transform().setPosition(other.transform().position());
        // The overlay keeps its effect inactive so that it does not play at load; the copy plays.
        effect->SetActive(true);
    }
    eng::Destroy(&object(), kBurnDelay);
    eng::Destroy(&other, kBurnDelay);
}

void LavaParticle::Reflect(eng::TypeBuilder<LavaParticle>&) {}

ENG_COMPONENT(LavaParticle)
