// The first three levels played through the shipped gameplay scene with scripted taps: each is
// won by one order of taps, lost by another, and decided by nothing while the player waits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LevelPlay.h"
#include "engine/physics/Physics3D.h"
#include "engine/render/Look.h"
#include "game/characters/GirlCharController.h"
#include "game/characters/PlayerController.h"
#include "game/outcome/UIController.h"
#include "game/puzzle/Slidelatch.h"
#include "game/state/Levelshandler.h"
#include "game/state/StoreManager.h"
#include "support/AppFixture.h"

namespace {

using levelplay::Outcome;
using levelplay::OutcomeName;
using levelplay::Tap;
using levelplay::Victim;

struct PlayCase {
    const char* name;
    int level;
    std::vector<Tap> taps;
    Outcome expected;
    Victim victim = Victim::None;
};

class EarlyLevels : public testsupport::AppTest, public testing::WithParamInterface<PlayCase> {
protected:
    // Plays `seconds` of the level with the taps at their times; the outcome the overlay's
    // flags declare at the end.
    Outcome play(const PlayCase& c, float seconds) {
        return levelplay::Play(*app, c.level, c.taps, seconds, c.name);
    }
};

TEST_P(EarlyLevels, PlaysToItsOutcome) {
    const PlayCase& c = GetParam();
    Outcome got = play(c, 10.0f);
    EXPECT_EQ(OutcomeName(got), OutcomeName(c.expected)) << c.name;
    if (c.expected == Outcome::Lost) {
        ASSERT_TRUE(PlayerController::instance && GirlCharController::instance);
        EXPECT_EQ(bool(PlayerController::Isdead), c.victim == Victim::Hero) << c.name;
        EXPECT_EQ(GirlCharController::instance->Isdead, c.victim == Victim::Girl) << c.name;
    }
    if (c.expected == Outcome::Won) {
        ASSERT_TRUE(PlayerController::instance);
        EXPECT_TRUE(PlayerController::instance->isReachGirl);
        EXPECT_FALSE(PlayerController::Isdead);
    }
}

const char* const kL1Gate = "Levels/Level1/GatePin";
const char* const kL1Floor = "Levels/Level1/FloorPin";
const char* const kL2Hero = "Levels/Level2/HeroPin";
const char* const kL2Girl = "Levels/Level2/GirlPin";
const char* const kL3Gate = "Levels/Level3/GatePin";
const char* const kL3Trap = "Levels/Level3/TrapPin";

INSTANTIATE_TEST_SUITE_P(
    Levels123, EarlyLevels,
    testing::Values(
        // Level 1: the gate lets him walk to her; the floor pin drops him onto the enemy.
        PlayCase{"L1_gate_wins", 1, {{1.0f, kL1Gate}}, Outcome::Won},
        PlayCase{"L1_floor_loses", 1, {{1.0f, kL1Floor}}, Outcome::Lost, Victim::Hero},
        PlayCase{"L1_floor_after_gate_loses",
                 1,
                 {{1.0f, kL1Gate}, {1.2f, kL1Floor}},
                 Outcome::Lost,
                 Victim::Hero},
        PlayCase{"L1_waiting_decides_nothing", 1, {}, Outcome::None},
        // Level 2: dropped onto the base he is walked to her; dropping her feeds the enemy.
        PlayCase{"L2_hero_pin_wins", 2, {{1.0f, kL2Hero}}, Outcome::Won},
        PlayCase{"L2_girl_pin_loses", 2, {{1.0f, kL2Girl}}, Outcome::Lost, Victim::Girl},
        PlayCase{"L2_girl_pin_second_loses",
                 2,
                 {{1.0f, kL2Hero}, {1.5f, kL2Girl}},
                 Outcome::Lost,
                 Victim::Girl},
        PlayCase{"L2_waiting_decides_nothing", 2, {}, Outcome::None},
        // Level 3: the trapdoor first, then the gate; the gate first sends the enemy at him.
        PlayCase{"L3_trap_then_gate_wins", 3, {{1.0f, kL3Trap}, {2.0f, kL3Gate}}, Outcome::Won},
        PlayCase{"L3_gate_alone_loses", 3, {{1.0f, kL3Gate}}, Outcome::Lost, Victim::Girl},
        PlayCase{"L3_gate_then_trap_loses",
                 3,
                 {{1.0f, kL3Gate}, {1.7f, kL3Trap}},
                 Outcome::Lost,
                 Victim::Girl},
        PlayCase{"L3_tapping_the_gate_twice_changes_nothing",
                 3,
                 {{1.0f, kL3Trap}, {2.0f, kL3Gate}, {2.1f, kL3Gate}},
                 Outcome::Won},
        PlayCase{"L3_waiting_decides_nothing", 3, {}, Outcome::None}),
    [](const testing::TestParamInfo<PlayCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The templates dress the hero and the girl in the selected character's costume.
TEST(EarlyLevelsLook, HeroAndGirlWearTheSelectedCharactersCostume) {
    for (int character : {1, 5, 15}) {
        eng::App app(testsupport::DefaultOptions());
        StoreManager::Characterselected = character;
        eng::Prefs::SetInt("LEVELSUNLOCK", 1);
        app.scenes().LoadNow("InGame");
        app.RunFrame(1.0f / 60);
        ASSERT_TRUE(PlayerController::instance);
        ASSERT_TRUE(GirlCharController::instance);
        EXPECT_EQ(PlayerController::instance->GetComponent<eng::Look>()->currentCostume(),
                  character);
        EXPECT_EQ(GirlCharController::instance->GetComponent<eng::Look>()->currentCostume(),
                  character);
    }
}

}  // namespace

namespace {

// Every pin of the first levels can be tapped: its tap area lies on the play area, clear of the
// overlay's bands at the top (1.5) and bottom (1), and is at least 0.8 across.
TEST(EarlyLevelsLayout, PinsLieInTheTappableBand) {
    for (int level = 1; level <= 3; ++level) {
        eng::App app(testsupport::DefaultOptions());
        eng::Prefs::SetInt("LEVELSUNLOCK", level);
        app.scenes().LoadNow("InGame");
        app.RunFrame(1.0f / 60);
        eng::Object* root = eng::FindObject("Levels/Level" + std::to_string(level));
        ASSERT_TRUE(root && root->activeInHierarchy()) << level;
        auto pins = root->GetComponentsInChildren<Slidelatch>();
        EXPECT_GE(pins.size(), 2u) << "level " << level << " offers a choice";
        for (Slidelatch* pin : pins) {
            for (auto* box : pin->object().GetComponents<eng::BoxCollider>()) {
                if (!box->isTrigger) continue;  // the tap area
                eng::Vec3 c = pin->transform().position();
                eng::Vec3 half = box->size * 0.5f;
                EXPECT_GE(std::min(box->size.x, box->size.y), 0.8f) << pin->object().path();
                EXPECT_GE(c.x + half.x, -4.5f) << pin->object().path();
                EXPECT_LE(c.x - half.x, 4.5f) << pin->object().path();
                EXPECT_LE(c.y + half.y, 8.0f - 1.5f) << pin->object().path();
                EXPECT_GE(c.y - half.y, -8.0f + 1.0f) << pin->object().path();
                // Most of the area is on screen.
                EXPECT_GE(std::min(c.x + half.x, 4.5f) - std::max(c.x - half.x, -4.5f), 0.8f)
                    << pin->object().path();
            }
        }
    }
}

}  // namespace
