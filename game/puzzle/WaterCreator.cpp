/*
 * Every drop is a clone of waterParticle, and without that template neither path below makes one.
 * Start registers the instance and builds the whole grid at once under this object, so grid drops
 * follow its transform. Update serves pipes: a timer in interval releases single clones under
 * waterContainer, each with a limited life, while grid drops get no timed end.
 */
#include "game/puzzle/WaterCreator.h"

#include "engine/physics/Physics2D.h"
#include "game/puzzle/WaterCollision.h"

ENG_ENUM(WaterCreator::liquidType)

namespace {
// Grid drops fall ten times as hard as the world's gravity, times GScale.
constexpr float kGridGravity = 10.0f;
constexpr float kPipeDropScale = 2.5f;

// A drop without a Rigidbody2D is left as it is, so templates need not carry one.
void SetGravityScale(eng::Object& drop, float scale) {
    if (auto* body = drop.GetComponent<eng::Rigidbody2D>()) body->gravityScale = scale;
}
}  // namespace

void WaterCreator::Start() {
    instance = this;
    fillGrid();
}

void WaterCreator::fillGrid() {
    if (!waterParticle) return;
    // Truncated toward zero: 10 rows give row 7, 9 columns give middle column 4. With a single row
    // the glow row is 0, so glow and smoke share one drop.
    const int glowRow = static_cast<int>(static_cast<float>(rows) * 0.75f);
    const int middleColumn = columns / 2;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            eng::Object* drop = eng::Instantiate(*waterParticle, &transform());
            // Local coordinates: column and row become x and y, so moving, turning or scaling the
            // spawner does the same to the grid.
            drop->transform().setLocalPosition({static_cast<float>(c), static_cast<float>(r), 0});
            SetGravityScale(*drop, GScale * kGridGravity);
            if (_liquidType == liquidType::water) {
                // Water needs WaterCollision only in gas levels; it is added per drop because the
                // template is shared.
                if (isGasLevel) drop->AddComponent<WaterCollision>();
            } else {
                if (c == middleColumn && r == glowRow && lavaParticleRef) {
                    eng::Object* glow = eng::Instantiate(*lavaParticleRef, &drop->transform());
                    glow->transform().setLocalPosition({0, 0, 0});
                }
                if (r == 0 && c == middleColumn && lavaSmokeRef) {
                    eng::Object* smoke = eng::Instantiate(*lavaSmokeRef, &drop->transform());
                    smoke->transform().setLocalPosition({0, 0, 0});
                }
            }
        }
    }
}

void WaterCreator::Update() {
    if (!isPipe) return;
    interval += eng::Time::deltaTime();
    if (interval < kPipeInterval) return;
    if (waterParticle) {
        // Without a container the drop gets no parent. The world position is set afterwards, so
        // the drop starts at the spawner wherever its parent lies.
        eng::Transform* parent = waterContainer ? &waterContainer->transform() : nullptr;
        eng::Object* drop = eng::Instantiate(*waterParticle, parent);
        drop->transform().setPosition(transform().position());
        drop->transform().setLocalScale({kPipeDropScale, kPipeDropScale, kPipeDropScale});
        SetGravityScale(*drop, 1);
        eng::Destroy(drop, kPipeDropLife);
    }
    // Starting from zero discards any overshoot: after a 0.5 s frame one drop appears, not two.
    interval = 0;
}

void WaterCreator::HideLavaAndWater() {
    // Grid drops are children and go with this object; pipe drops belong to waterContainer.
    object().SetActive(false);
}

void WaterCreator::Reflect(eng::TypeBuilder<WaterCreator>& t) {
    t.field("waterParticle", &WaterCreator::waterParticle)
        .field("waterContainer", &WaterCreator::waterContainer)
        .field("lavaParticleRef", &WaterCreator::lavaParticleRef)
        .field("lavaSmokeRef", &WaterCreator::lavaSmokeRef)
        .field("_liquidType", &WaterCreator::_liquidType)
        .field("rows", &WaterCreator::rows, eng::AtMost(200))
        .field("columns", &WaterCreator::columns, eng::AtMost(200))
        .field("GScale", &WaterCreator::GScale)
        .field("isGasLevel", &WaterCreator::isGasLevel)
        .field("isPipe", &WaterCreator::isPipe)
        .method("HideLavaAndWater", &WaterCreator::HideLavaAndWater);
}

ENG_COMPONENT(WaterCreator)
