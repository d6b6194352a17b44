// Levels 4 to 6 (lava, treasure, gas) played through the shipped gameplay scene with scripted
// taps: each is won by one order of taps, lost by others, and decided by nothing while the
// player waits. Each outcome is checked for its cause.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/physics/Physics3D.h"
#include "engine/render/Material.h"
#include "game/characters/EnemyController.h"
#include "game/characters/GirlCharController.h"
#include "game/characters/PlayerController.h"
#include "game/outcome/UIController.h"
#include "game/puzzle/CheckCollision.h"
#include "game/puzzle/GemController.h"
#include "game/puzzle/Slidelatch.h"
#include "game/state/Levelshandler.h"
#include "support/AppFixture.h"

namespace {

struct Tap {
    float time;        // game seconds after the scene starts
    const char* path;  // pin object, from the scene root
};

enum class Outcome { None, Won, Lost };

std::string OutcomeName(Outcome o) {
    return o == Outcome::Won ? "won" : o == Outcome::Lost ? "lost" : "none";
}

class LiquidLevels : public testsupport::AppTest {
protected:
    // Plays `seconds` of level `level` with the taps at their times; the outcome the overlay's
    // flags declare at the end.
    Outcome play(int level, const std::vector<Tap>& taps, float seconds) {
        eng::Prefs::SetInt("LEVELSUNLOCK", level);
        app->scenes().LoadNow("InGame");
        frame();
        EXPECT_EQ(Levelshandler::LevelNo, level);
        size_t next = 0;
        const float dt = 1.0f / 60.0f;
        for (float t = 0; t < seconds; t += dt) {
            while (next < taps.size() && taps[next].time <= t) {
                eng::Object* pin = eng::FindObject(taps[next].path);
                EXPECT_NE(pin, nullptr) << taps[next].path;
                if (pin) {
                    app->PressObject(pin);
                    app->ReleasePointer();
                }
                ++next;
            }
            frame(dt);
            if (watch) watch(t);
        }
        EXPECT_FALSE(UIController::isLevelComplete && UIController::IsLevelFail);
        if (UIController::isLevelComplete) return Outcome::Won;
        if (UIController::IsLevelFail) return Outcome::Lost;
        return Outcome::None;
    }
    bool heroBurnt() {
        auto* hero = PlayerController::instance.get();
        return hero && hero->CharFace && hero->CharFace->color.r < 0.25f;
    }
    int burntGems() {
        int n = 0;
        if (!GemController::instance) return 0;
        for (eng::Transform* g : GemController::instance->transform().children())
            if (auto* mesh = g->object().GetComponent<eng::MeshRenderer>())
                if (mesh->currentColor() == eng::Color(0, 0, 0, 1)) ++n;
        return n;
    }
    bool exists(const std::string& path) { return eng::FindObject(path) != nullptr; }
    std::function<void(float)> watch;  // called after every frame with the game time
};

// ---- level 4: lava ----

const char* const kL4Enemy = "Levels/Level4/pinEnemy";
const char* const kL4Hero = "Levels/Level4/pinHero";
const char* const kL4Gate = "Levels/Level4/gate";

TEST_F(LiquidLevels, Level4LavaOnTheEnemyThenTheGateWins) {
    EXPECT_EQ(OutcomeName(play(4, {{1, kL4Enemy}, {4, kL4Gate}}, 12)), "won");
    EXPECT_TRUE(PlayerController::instance->isReachGirl);
    EXPECT_FALSE(heroBurnt());
    EXPECT_FALSE(EnemyController::instance && EnemyController::instance->object().activeSelf());
    EXPECT_FALSE(eng::FindObject("Levels/Level4/LavaOverEnemy")->activeSelf());  // hidden
}

TEST_F(LiquidLevels, Level4LavaOnTheHeroBurnsHim) {
    EXPECT_EQ(OutcomeName(play(4, {{1, kL4Hero}}, 8)), "lost");
    EXPECT_TRUE(PlayerController::Isdead);
    EXPECT_TRUE(heroBurnt());
}

TEST_F(LiquidLevels, Level4GateFirstSendsTheHeroIntoTheEnemy) {
    EXPECT_EQ(OutcomeName(play(4, {{1, kL4Gate}}, 8)), "lost");
    EXPECT_TRUE(PlayerController::Isdead);
    EXPECT_FALSE(heroBurnt());
}

TEST_F(LiquidLevels, Level4GateTooSoonAfterTheBurnStillLoses) {
    EXPECT_EQ(OutcomeName(play(4, {{1, kL4Enemy}, {1.5f, kL4Gate}}, 9)), "lost");
    EXPECT_TRUE(PlayerController::Isdead);
}

// ---- level 5: treasure ----

const char* const kL5Drain = "Levels/Level5/pinDrain";
const char* const kL5Floor = "Levels/Level5/pinFloor";
const char* const kL5Gems = "Levels/Level5/pinGems";

TEST_F(LiquidLevels, Level5DrainFloorThenGemsWins) {
    EXPECT_EQ(OutcomeName(play(5, {{1, kL5Drain}, {4, kL5Floor}, {5, kL5Gems}}, 10)), "won");
    EXPECT_EQ(burntGems(), 0);
    EXPECT_FALSE(PlayerController::Isdead);
}

TEST_F(LiquidLevels, Level5GemsIntoTheLavaBurn) {
    EXPECT_EQ(OutcomeName(play(5, {{1, kL5Gems}}, 6)), "lost");
    EXPECT_GE(burntGems(), 1);
    EXPECT_FALSE(PlayerController::Isdead);
}

TEST_F(LiquidLevels, Level5GemsIntoTheDrainedPocketRollIntoTheBin) {
    EXPECT_EQ(OutcomeName(play(5, {{1, kL5Drain}, {4, kL5Gems}, {6, kL5Floor}}, 10)), "lost");
    EXPECT_GE(burntGems(), 1);
}

TEST_F(LiquidLevels, Level5FloorFirstPoursTheLavaOnTheHero) {
    EXPECT_EQ(OutcomeName(play(5, {{1, kL5Floor}}, 7)), "lost");
    EXPECT_TRUE(PlayerController::Isdead);
    EXPECT_TRUE(heroBurnt());
}

// ---- level 6: gas ----

const char* const kL6Gas = "Levels/Level6/gasPin";
const char* const kL6Water = "Levels/Level6/pinWater";
const char* const kL6Gate = "Levels/Level6/gate";

// The water fills the hero's shaft over his head; the gas that drifts in eats drops instead of
// him, the enemy takes the rest and the cloud goes with him, and then the gate is safe.
TEST_F(LiquidLevels, Level6WaterThenGasThenTheGateWins) {
    float gasGoneAt = -1;
    watch = [&](float t) {
        if (gasGoneAt < 0 && !exists("Levels/Level6/PoisonGas")) gasGoneAt = t;
    };
    EXPECT_EQ(OutcomeName(play(6, {{1, kL6Water}, {4, kL6Gas}, {12, kL6Gate}}, 20)), "won");
    EXPECT_FALSE(PlayerController::Isdead);
    EXPECT_FALSE(GirlCharController::instance->Isdead);
    EXPECT_FALSE(EnemyController::instance && EnemyController::instance->object().activeSelf());
    EXPECT_GT(gasGoneAt, 4);
    EXPECT_LT(gasGoneAt, 12) << "the cloud went with the enemy, before the gate opened";
}

// Without the water over him the gas that drifts into the shaft reaches the hero before the rest
// reaches the enemy, whenever it is let out.
TEST_F(LiquidLevels, Level6GasWithoutTheWaterKillsTheHero) {
    for (float at : {1.0f, 3.0f}) {
        SCOPED_TRACE(at);
        app.reset();
        SetUp();
        EXPECT_EQ(OutcomeName(play(6, {{at, kL6Gas}}, at + 9)), "lost");
        EXPECT_TRUE(PlayerController::Isdead);
        EXPECT_FALSE(GirlCharController::instance->Isdead);
    }
}

TEST_F(LiquidLevels, Level6GateFirstSendsTheHeroIntoTheEnemy) {
    EXPECT_EQ(OutcomeName(play(6, {{1, kL6Gate}}, 7)), "lost");
    EXPECT_TRUE(PlayerController::Isdead);
}

// ---- every level ----

TEST_F(LiquidLevels, WaitingDecidesNothing) {
    for (int level : {4, 5, 6}) {
        SCOPED_TRACE(level);
        app.reset();
        SetUp();
        EXPECT_EQ(OutcomeName(play(level, {}, 10)), "none");
    }
}

// Every pin can be tapped: its tap area lies on the play area, clear of the overlay's bands at
// the top (1.5) and bottom (1), and is at least 0.8 across; taps on it reach the pin even where
// drops lie in front.
TEST_F(LiquidLevels, PinsLieInTheTappableBand) {
    for (int level : {4, 5, 6}) {
        app.reset();
        SetUp();
        eng::Prefs::SetInt("LEVELSUNLOCK", level);
        app->scenes().LoadNow("InGame");
        frame();
        eng::Object* root = eng::FindObject("Levels/Level" + std::to_string(level));
        ASSERT_TRUE(root && root->activeInHierarchy()) << level;
        auto pins = root->GetComponentsInChildren<Slidelatch>();
        EXPECT_GE(pins.size(), 3u) << "level " << level;
        for (Slidelatch* pin : pins) {
            bool tapArea = false;
            for (auto* box : pin->object().GetComponents<eng::BoxCollider>()) {
                if (!box->isTrigger) continue;
                tapArea = true;
                eng::Vec3 c = pin->transform().position();
                eng::Vec3 half = box->size * 0.5f;
                EXPECT_GE(std::min(box->size.x, box->size.y), 0.8f) << pin->object().path();
                EXPECT_LE(c.y + half.y, 8.0f - 1.5f) << pin->object().path();
                EXPECT_GE(c.y - half.y, -8.0f + 1.0f) << pin->object().path();
                EXPECT_GE(std::min(c.x + half.x, 4.5f) - std::max(c.x - half.x, -4.5f), 0.8f)
                    << pin->object().path();
                EXPECT_EQ(app->PickAt(app->camera().WorldToScreen(c)), &pin->object())
                    << pin->object().path();
            }
            EXPECT_TRUE(tapArea) << pin->object().path();
        }
    }
}

}  // namespace
