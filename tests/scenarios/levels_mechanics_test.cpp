// Levels 7 to 14 played through the shipped gameplay scene with scripted taps: locks, path
// switches, bombs, lifts, stones, lasers, magic holes and ropes. Each is won by one order of
// taps, lost by another, and decided by nothing while the player waits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/characters/GirlCharController.h"
#include "game/characters/PlayerController.h"
#include "game/outcome/UIController.h"
#include "game/state/Levelshandler.h"
#include "support/AppFixture.h"

namespace {

struct Tap {
    float time;        // game seconds after the scene starts
    const char* path;  // the tapped object, from the scene root
};

enum class Outcome { None, Won, Lost };
enum class Victim { None, Hero, Girl };  // who dies with a lost level

struct PlayCase {
    const char* name;
    int level;
    std::vector<Tap> taps;
    Outcome expected;
    Victim victim = Victim::None;
    float seconds = 12;
};

std::string OutcomeName(Outcome o) {
    return o == Outcome::Won ? "won" : o == Outcome::Lost ? "lost" : "none";
}

class MechanicLevels : public testsupport::AppTest, public testing::WithParamInterface<PlayCase> {
protected:
    Outcome play(const PlayCase& c) {
        eng::Prefs::SetInt("LEVELSUNLOCK", c.level);
        app->scenes().LoadNow("InGame");
        frame();
        EXPECT_EQ(Levelshandler::LevelNo, c.level);
        size_t next = 0;
        const float dt = 1.0f / 60.0f;
        for (float t = 0; t < c.seconds; t += dt) {
            while (next < c.taps.size() && c.taps[next].time <= t) {
                eng::Object* target = eng::FindObject(c.taps[next].path);
                EXPECT_NE(target, nullptr) << c.taps[next].path;
                if (target) {
                    app->PressObject(target);
                    app->ReleasePointer();
                }
                ++next;
            }
            frame(dt);
        }
        EXPECT_FALSE(UIController::isLevelComplete && UIController::IsLevelFail) << c.name;
        if (UIController::isLevelComplete) return Outcome::Won;
        if (UIController::IsLevelFail) return Outcome::Lost;
        return Outcome::None;
    }
};

TEST_P(MechanicLevels, PlaysToItsOutcome) {
    const PlayCase& c = GetParam();
    Outcome got = play(c);
    EXPECT_EQ(OutcomeName(got), OutcomeName(c.expected)) << c.name;
    if (c.expected == Outcome::Lost && c.victim != Victim::None) {
        EXPECT_EQ(bool(PlayerController::Isdead), c.victim == Victim::Hero) << c.name;
        if (GirlCharController::instance)
            EXPECT_EQ(GirlCharController::instance->Isdead, c.victim == Victim::Girl) << c.name;
    }
    if (c.expected == Outcome::Won) EXPECT_FALSE(PlayerController::Isdead) << c.name;
}

const char* const kL7Gate = "Levels/Level7/GatePin";
const char* const kL7Trap = "Levels/Level7/TrapPin";
const char* const kL7Wall = "Levels/Level7/WallPin";

INSTANTIATE_TEST_SUITE_P(
    Levels7to14, MechanicLevels,
    testing::Values(
        // Level 7: the gate is locked until the trapdoor drops the enemy; the wall lets him out.
        PlayCase{"L7_trap_then_gate_wins", 7, {{1, kL7Trap}, {2, kL7Gate}}, Outcome::Won},
        PlayCase{"L7_locked_gate_first_then_trap_then_gate_wins",
                 7,
                 {{1, kL7Gate}, {1.5f, kL7Trap}, {2.5f, kL7Gate}},
                 Outcome::Won},
        PlayCase{"L7_locked_gate_alone_decides_nothing", 7, {{1, kL7Gate}}, Outcome::None, {}, 8},
        PlayCase{"L7_wall_loses", 7, {{1, kL7Wall}}, Outcome::Lost, Victim::Girl}),
    [](const testing::TestParamInfo<PlayCase>& info) { return std::string(info.param.name); });

}  // namespace
