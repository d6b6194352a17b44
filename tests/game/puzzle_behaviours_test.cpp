// Small level behaviours: the collision hazard, the timed and water switch-offs and the
// self-destruct timer.
#include <gtest/gtest.h>

#include "game/puzzle/AutoDestroy.h"
#include "game/puzzle/DisableCollionObject.h"
#include "game/puzzle/DisableThis.h"
#include "game/puzzle/TimedDisable.h"
#include "tests/game/puzzle_support.h"

using namespace puzzletest;
using chartest::ContactWith;
using chartest::EnemyJson;
using chartest::HeroJson;
using chartest::UiJson;

namespace {

// The tests call the collision handlers directly, so no physics contact is needed, and then step
// game time to just before and just after a delay to bracket it.
class BehaviourTest : public PuzzleWorld {};

// The flag is written out as a JSON literal. At height 20 the hazard is far from the characters at
// height 0, so the contact a test sends is the one that counts.
std::string Hazard(bool isDisable) {
    return Plain("spikes",
                 std::string(R"([{"type":"DisableCollionObject","isDisable":)") +
                     (isDisable ? "true" : "false") + "}]",
                 {0, 20, 0});
}

TEST_F(BehaviourTest, HazardWithIsDisableHidesAndKillsTheHeroInOneContact) {
    load({UiJson(), Hazard(true), HeroJson({5, 0, 0})});
    comp<DisableCollionObject>("spikes")->OnCollisionEnter(ContactWith(&hero()->object()));
    EXPECT_FALSE(hero()->object().activeSelf());
    EXPECT_TRUE(PlayerController::Isdead);
}

// OtherEnemy carries just the tag and no controller, so the death must reach the enemy that
// enemy() returns.
TEST_F(BehaviourTest, HazardKillsTheRegisteredEnemyWhicheverEnemyObjectTouchesIt) {
    load({UiJson(), Hazard(false), EnemyJson({5, 0, 0}),
          R"({"id":"other","name":"OtherEnemy","tag":"Enemy","position":[9,0,0]})"});
    comp<DisableCollionObject>("spikes")->OnCollisionEnter(ContactWith(obj("OtherEnemy")));
    EXPECT_TRUE(enemy()->Isdead);
    EXPECT_TRUE(obj("OtherEnemy")->activeSelf()) << "isDisable is clear";
}

// Hazard(true) would both hide and kill, so the two checks show that the flag blocks each effect.
TEST_F(BehaviourTest, HazardDoesNothingOnceTheLevelIsDecided) {
    load({UiJson(), Hazard(true), HeroJson({5, 0, 0})});
    UIController::isLevelComplete = true;
    comp<DisableCollionObject>("spikes")->OnCollisionEnter(ContactWith(&hero()->object()));
    EXPECT_TRUE(hero()->object().activeSelf());
    EXPECT_FALSE(PlayerController::Isdead);
}

// With a delay of 0.5 s the wall is still there at 0.4 s and gone at 0.55 s. The last second is
// twice the delay, long enough to expose a second timer.
TEST_F(BehaviourTest, TimedDisableCountsFromTheFirstStartOnly) {
    load({UiJson(), Plain("wall", R"([{"type":"TimedDisable","Disabletime":0.5}])")});
    stepSeconds(0.4f);
    EXPECT_TRUE(obj("wall")->activeSelf());
    stepSeconds(0.15f);
    EXPECT_FALSE(obj("wall")->activeSelf());
    obj("wall")->SetActive(true);
    stepSeconds(1);
    EXPECT_TRUE(obj("wall")->activeSelf()) << "reactivation schedules nothing";
}

TEST_F(BehaviourTest, DisableThisGoesHalfASecondAfterTheFirstWaterDropAndOnlyOnWater) {
    load({UiJson(), Plain("mud", R"([{"type":"DisableThis","Disabletime":0.5}])"),
          R"({"id":"drop","name":"Drop","tag":"Water","position":[9,0,0]})",
          R"({"id":"lava","name":"LavaDrop","tag":"Lava","position":[9,2,0]})"});
    auto* mud = comp<DisableThis>("mud");
    mud->OnCollisionEnter2D(ContactWith(obj("LavaDrop")));
    // The name must match the scheduled method's spelling exactly, or this check would pass
    // without testing anything.
    EXPECT_FALSE(mud->IsInvoking("DiasableIt"));
    // Counted after the lava contact, so the difference below comes from the five water drops
    // alone.
    const size_t before = app->pendingInvokeCount();
    for (int i = 0; i < 5; ++i)
        mud->OnCollisionEnter2D(ContactWith(obj("Drop")));
    EXPECT_EQ(app->pendingInvokeCount(), before + 1) << "one switch-off for many drops";
    stepSeconds(0.45f);
    EXPECT_TRUE(obj("mud")->activeSelf());
    stepSeconds(0.1f);
    EXPECT_FALSE(obj("mud")->activeSelf());
}

// The JSON gives no lifetime, so the default is what gets tested, at 4.9 s and 5.1 s. The lookup
// goes through the scene because the object is removed, not just switched off.
TEST_F(BehaviourTest, AutoDestroyAtItsDefaultRemovesItsObjectFiveSecondsAfterStart) {
    load({UiJson(), Plain("flash", R"([{"type":"AutoDestroy"}])")});
    EXPECT_FLOAT_EQ(comp<AutoDestroy>("flash")->lifetime(), 5);
    stepSeconds(4.9f);
    EXPECT_NE(app->scene().Find("flash"), nullptr);
    stepSeconds(0.2f);
    EXPECT_EQ(app->scene().Find("flash"), nullptr);
}

}  // namespace
