// Levels 7 to 14 played through the shipped gameplay scene with scripted taps: locks, path
// switches, bombs, lifts, stones, lasers, magic holes and ropes. Each is won by one order of
// taps, lost by another, and decided by nothing while the player waits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LevelPlay.h"
#include "game/characters/GirlCharController.h"
#include "game/characters/PlayerController.h"
#include "game/outcome/UIController.h"
#include "game/state/Levelshandler.h"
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
    float seconds = 12;
};

class MechanicLevels : public testsupport::AppTest, public testing::WithParamInterface<PlayCase> {
protected:
    Outcome play(const PlayCase& c) {
        return levelplay::Play(*app, c.level, c.taps, c.seconds, c.name);
    }
};

TEST_P(MechanicLevels, PlaysToItsOutcome) {
    const PlayCase& c = GetParam();
    Outcome got = play(c);
    EXPECT_EQ(OutcomeName(got), OutcomeName(c.expected)) << c.name;
    if (c.expected == Outcome::Lost && c.victim != Victim::None) {
        EXPECT_EQ(bool(PlayerController::Isdead), c.victim == Victim::Hero) << c.name;
        if (GirlCharController::instance) {
            EXPECT_EQ(GirlCharController::instance->Isdead, c.victim == Victim::Girl) << c.name;
        }
    }
    if (c.expected == Outcome::Won) {
        EXPECT_FALSE(PlayerController::Isdead) << c.name;
    }
}

const char* const kL7Gate = "Levels/Level7/GatePin";
const char* const kL7Trap = "Levels/Level7/TrapPin";
const char* const kL7Wall = "Levels/Level7/WallPin";
const char* const kL8Gate = "Levels/Level8/GatePin";
const char* const kL8Trap = "Levels/Level8/TrapPin";
const char* const kL9Gate = "Levels/Level9/GatePin";
const char* const kL9EnemyBomb = "Levels/Level9/EnemyBombPin";
const char* const kL9HeroBomb = "Levels/Level9/HeroBombPin";
const char* const kL10Lift = "Levels/Level10/Lift";
const char* const kL10Bomb = "Levels/Level10/BombPin";
const char* const kL11Gate = "Levels/Level11/GatePin";
const char* const kL11EnemyStone = "Levels/Level11/EnemyStonePin";
const char* const kL11HeroStone = "Levels/Level11/HeroStonePin";
const char* const kL12Gate = "Levels/Level12/GatePin";
const char* const kL12Hero = "Levels/Level12/HeroPin";
const char* const kL12Block = "Levels/Level12/BlockPin";
const char* const kL13Hero = "Levels/Level13/HeroPin";
const char* const kL13Stone = "Levels/Level13/StonePin";
const char* const kL14Gate = "Levels/Level14/GatePin";
const char* const kL14EnemyRope = "Levels/Level14/EnemyRope/Cutter";
const char* const kL14HeroRope = "Levels/Level14/HeroRope/Cutter";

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
        PlayCase{"L7_wall_loses", 7, {{1, kL7Wall}}, Outcome::Lost, Victim::Girl},
        // Level 8: the switch stops him over the girl's side; the trapdoor must wait for that.
        PlayCase{"L8_gate_then_trap_under_him_wins", 8, {{1, kL8Gate}, {4, kL8Trap}}, Outcome::Won},
        PlayCase{
            "L8_trap_first_loses", 8, {{1, kL8Trap}, {2, kL8Gate}}, Outcome::Lost, Victim::Hero},
        PlayCase{"L8_trap_too_early_loses",
                 8,
                 {{1, kL8Gate}, {2, kL8Trap}},
                 Outcome::Lost,
                 Victim::Hero},
        PlayCase{"L8_gate_alone_decides_nothing", 8, {{1, kL8Gate}}, Outcome::None},
        // Level 9: the bomb on the enemy, then the gate; the other bomb falls on the hero.
        PlayCase{
            "L9_enemy_bomb_then_gate_wins", 9, {{1, kL9EnemyBomb}, {2, kL9Gate}}, Outcome::Won},
        PlayCase{"L9_hero_bomb_loses", 9, {{1, kL9HeroBomb}}, Outcome::Lost, Victim::Hero},
        PlayCase{"L9_gate_alone_loses", 9, {{1, kL9Gate}}, Outcome::Lost, Victim::Hero},
        PlayCase{"L9_hero_bomb_after_the_win_changes_nothing",
                 9,
                 {{1, kL9EnemyBomb}, {2, kL9Gate}, {9, kL9HeroBomb}},
                 Outcome::Won},
        // Level 10: the bomb on the enemy up there, then the lift; the lift alone walks him in.
        PlayCase{"L10_bomb_then_lift_wins", 10, {{1, kL10Bomb}, {2, kL10Lift}}, Outcome::Won},
        PlayCase{"L10_lift_alone_loses", 10, {{1, kL10Lift}}, Outcome::Lost, Victim::Hero},
        PlayCase{"L10_bomb_alone_decides_nothing", 10, {{1, kL10Bomb}}, Outcome::None},
        PlayCase{"L10_lift_there_and_back_decides_nothing",
                 10,
                 {{1, kL10Bomb}, {2, kL10Lift}, {2.3f, kL10Lift}},
                 Outcome::None},
        // Level 11: the stone on the enemy, then the gate; the other stone crushes the hero.
        PlayCase{"L11_enemy_stone_then_gate_wins",
                 11,
                 {{1, kL11EnemyStone}, {2, kL11Gate}},
                 Outcome::Won},
        PlayCase{"L11_hero_stone_loses", 11, {{1, kL11HeroStone}}, Outcome::Lost, Victim::Hero},
        PlayCase{"L11_gate_alone_loses", 11, {{1, kL11Gate}}, Outcome::Lost, Victim::Hero},
        // Level 12: the block into the beam, the hero down, the gate last.
        PlayCase{"L12_block_hero_gate_wins",
                 12,
                 {{1, kL12Block}, {2, kL12Hero}, {3.5f, kL12Gate}},
                 Outcome::Won},
        PlayCase{"L12_hero_into_the_beam_loses", 12, {{1, kL12Hero}}, Outcome::Lost, Victim::Hero},
        PlayCase{"L12_gate_first_lets_the_beam_at_her",
                 12,
                 {{1, kL12Gate}},
                 Outcome::Lost,
                 Victim::Girl},
        PlayCase{"L12_block_and_hero_without_the_gate_decide_nothing",
                 12,
                 {{1, kL12Block}, {2, kL12Hero}},
                 Outcome::None},
        // Level 13: the stone on the guard, then the hero through the hole.
        PlayCase{"L13_stone_then_hero_wins", 13, {{1, kL13Stone}, {2, kL13Hero}}, Outcome::Won},
        PlayCase{
            "L13_hero_first_meets_the_guard", 13, {{1, kL13Hero}}, Outcome::Lost, Victim::Hero},
        // Level 14: cut the rope over the enemy, then the gate; the other weight falls on him.
        PlayCase{
            "L14_enemy_rope_then_gate_wins", 14, {{1, kL14EnemyRope}, {2, kL14Gate}}, Outcome::Won},
        PlayCase{"L14_hero_rope_loses", 14, {{1, kL14HeroRope}}, Outcome::Lost, Victim::Hero},
        PlayCase{"L14_gate_alone_loses", 14, {{1, kL14Gate}}, Outcome::Lost, Victim::Hero}),
    [](const testing::TestParamInfo<PlayCase>& info) { return std::string(info.param.name); });

}  // namespace
