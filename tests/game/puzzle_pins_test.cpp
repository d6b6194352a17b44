// Pins: taps, locks, linked pins, lift locks, and the consequences scheduled after the pull.
#include <gtest/gtest.h>

#include "tests/game/puzzle_support.h"

using namespace puzzletest;
using chartest::EnemyJson;
using chartest::HeroJson;
using chartest::StateOf;

namespace {

// Drives pins through small JSON scenes and checks what a tap sets in motion. A test loads pins
// together with the objects their fields refer to, taps by name, then moves simulated time forward
// and reads the state of pins, characters and sounds. A tap already runs one frame, so immediate
// effects can be checked right after it, while delayed ones need stepSeconds. Pins affect each
// other through references in their JSON fields, so the wiring of the scene decides the outcome.
// The parameterised fixture further down builds on this class to run one rule over a table of
// cases.
class PinTest : public PuzzleWorld {
protected:
    Slidelatch* pin(const std::string& id = "pin") { return comp<Slidelatch>(id); }
    // True when no collider on the object is disabled, and also true for an object with no
    // colliders. A false result proves just one disabled collider, not that they are off together.
    bool collidersOn(const std::string& id) {
        for (auto* c : obj(id)->GetComponents<eng::Collider>())
            if (!c->enabled()) return false;
        return true;
    }
};

TEST_F(PinTest, LockedPinRefusesEveryTapAndKeepsItsColliders) {
    // The companion in Pinobj matters here: with it set, a pull that slipped through would hide
    // both objects, and the last two checks would notice.
    load({SoundJson(), PinJson("pin", {0, 0, 0}, R"(,"isLock":true,"Pinobj":"#mark")"),
          Plain("mark")});
    for (int i = 1; i <= 3; ++i) {
        tap("pin");
        // The play count is cumulative, so comparing it with i (1, 2, 3) proves that a tap plays
        // the refusal sound exactly once.
        EXPECT_EQ(plays("pinLock"), i);
        EXPECT_EQ(pin()->Anim->currentState(), "lock");
        stepSeconds(0.5f);  // the refusal shake runs out
    }
    EXPECT_EQ(plays("PinUnlock"), 0);
    EXPECT_FALSE(pin()->isLastMove);
    EXPECT_TRUE(collidersOn("pin"));
    // The loop has already taken 1.5 s; one more second goes well past the 0.5 s after which a
    // pulled pin hides.
    stepSeconds(1);
    EXPECT_TRUE(obj("pin")->activeSelf());
    EXPECT_TRUE(obj("mark")->activeSelf());
}

TEST_F(PinTest, PullSlidesPlaysUnlockAndSwitchesCollidersOffOnce) {
    load({SoundJson(), PinJson("pin", {0, 0, 0})});
    tap("pin");
    EXPECT_EQ(pin()->Anim->currentState(), "move");
    EXPECT_EQ(plays("PinUnlock"), 1);
    EXPECT_TRUE(pin()->isLastMove);
    // The loop checks the colliders one by one because a false collidersOn would be satisfied by a
    // single disabled one.
    for (auto* c : obj("pin")->GetComponents<eng::Collider>())
        EXPECT_FALSE(c->enabled());
    // Sampled after the first tap. Entering "move" again would leave the state name unchanged, so
    // the enter count is what reveals a restarted slide.
    int enters = pin()->Anim->stateEnterCount();
    tap("pin");  // a second tap on a pulled pin does nothing
    EXPECT_EQ(plays("PinUnlock"), 1);
    EXPECT_EQ(plays("pinLock"), 0);
    EXPECT_EQ(pin()->Anim->stateEnterCount(), enters);
}

TEST_F(PinTest, PressWhilePausedIsNotRegisteredAndReleaseWhilePausedIsIgnored) {
    load({SoundJson(), chartest::UiJson(), PinJson("pin", {0, 0, 0})});
    // The pause covers the press alone and is lifted before the release, so the pin can stay put
    // only because the press was not registered.
    UIController::IsGamePause = true;
    app->PressObject(obj("pin"));
    UIController::IsGamePause = false;
    app->ReleasePointer();
    step();
    EXPECT_FALSE(pin()->isLastMove);

    // The mirror case: the press lands outside the pause and the release inside it.
    app->PressObject(obj("pin"));
    UIController::IsGamePause = true;
    app->ReleasePointer();
    step();
    EXPECT_FALSE(pin()->isLastMove);
    EXPECT_TRUE(pin()->isMouseDown);  // still waiting for a release outside the pause
    UIController::IsGamePause = false;
    // A fresh press and release complete the pull, so the press left hanging by the ignored
    // release does not block the pin.
    tap("pin");
    EXPECT_TRUE(pin()->isLastMove);
}

TEST_F(PinTest, ScriptedCallWithoutPressDoesNothing) {
    load({SoundJson(), PinJson("pin", {0, 0, 0})});
    // Neither call follows a pointer press, so calling the methods in their usual order is not
    // enough to pull the pin.
    pin()->CheckCurrentMoveType();
    pin()->CheckLockAndMove();
    EXPECT_FALSE(pin()->isLastMove);
    EXPECT_EQ(plays("PinUnlock"), 0);
}

TEST_F(PinTest, LinkedPinStaysLockedUntilItsKeeperIsPulledAndTakesItsSegment) {
    load({SoundJson(), PinJson("keeper", {0, 2, 0}, R"(,"OtherPinReff":"#locked/Slidelatch")"),
          PinJson("locked", {0, 0, 0}, R"(,"Player_MoveIndex":7)")});
    // The lock is in place straight after loading: the keeper sets it through OtherPinReff, with
    // nothing in the locked pin's own fields.
    EXPECT_TRUE(pin("locked")->Lockedbyotherpin);
    tap("locked");
    EXPECT_EQ(plays("pinLock"), 1);
    EXPECT_FALSE(pin("locked")->isLastMove);

    tap("keeper");
    EXPECT_FALSE(pin("locked")->Lockedbyotherpin);
    // The keeper's JSON gives no index to hand over, so 7 is replaced by the default 0. Zero
    // counts as a real segment here and must not be treated as "not set".
    EXPECT_EQ(pin("locked")->Player_MoveIndex, 0);  // OtherPinMoveIndex, 0 included
    tap("locked");
    EXPECT_TRUE(pin("locked")->isLastMove);
}

TEST_F(PinTest, PinLocksItsLiftUntilPulledUnlessTheLockIsOff) {
    auto lift = [](const std::string& id) { return Plain(id, R"([{"type":"LiftController"}])"); };
    load({SoundJson(), lift("lift"), lift("free"),
          PinJson("pin", {0, 0, 0}, R"(,"LiftReff":"#lift/LiftController")"),
          PinJson("off", {0, 3, 0}, R"(,"isLiftLock":false,"LiftReff":"#free/LiftController")")});
    EXPECT_TRUE(comp<LiftController>("lift")->isLock);
    EXPECT_FALSE(comp<LiftController>("free")->isLock);
    // Locked by hand so that the last check means something: if "off" released its lift despite
    // isLiftLock being false, this flag would drop to false.
    comp<LiftController>("free")->isLock = true;
    tap("pin");
    tap("off");
    EXPECT_FALSE(comp<LiftController>("lift")->isLock);
    EXPECT_TRUE(comp<LiftController>("free")->isLock);
}

// The pull hides the pin after 0.5 s; the delayed consequences still run after that.
TEST_F(PinTest, DelayedConsequencesRunAfterThePinHidItself) {
    // The delays count from the tap: the hero at 1 s, the hidden object at 1.5 s, the target at 2
    // s. The steps below stop shortly before or after these moments, so a consequence that comes
    // too early fails as well as one that never comes.
    load({SoundJson(), chartest::UiJson(), HeroJson({-3, 0, 0}), Plain("target", "[]", {}, true),
          Plain("hidden", "[]", {}, false), Plain("companion"),
          PinJson("pin", {0, 0, 0}, R"(,"Pinobj":"#companion","DisableObject":"#target",
            "DisableTime":2,"EnableObject":"#hidden","EnableTime":1.5,"isPlayerMove":true,
            "Player_MoveIndex":4,"PlayerMoveTime":1)")});
    tap("pin");
    stepSeconds(0.4f);
    EXPECT_TRUE(obj("pin")->activeSelf());
    stepSeconds(0.2f);  // 0.6 s
    EXPECT_FALSE(obj("pin")->activeSelf());
    EXPECT_FALSE(obj("companion")->activeSelf());
    EXPECT_NE(StateOf(hero()->Playeranim.get()), "Wlak");
    stepSeconds(0.5f);  // 1.1 s
    EXPECT_EQ(StateOf(hero()->Playeranim.get()), "Wlak");
    EXPECT_TRUE(hero()->OnBase);
    EXPECT_FALSE(obj("hidden")->activeSelf());
    stepSeconds(0.5f);  // 1.6 s
    EXPECT_TRUE(obj("hidden")->activeSelf());
    EXPECT_TRUE(obj("target")->activeSelf());
    stepSeconds(0.5f);  // 2.1 s
    EXPECT_FALSE(obj("target")->activeSelf());
}

TEST_F(PinTest, DisabledObjectWithAnActionStartsItAndStaysVisible) {
    load({SoundJson(), Plain("pile", R"([{"type":"GemController"}])"), Plain("companion"),
          PinJson("pin", {0, 0, 0}, R"(,"Pinobj":"#companion","DisableObject":"#pile")")});
    tap("pin");
    // No DisableTime is given, so the default delay applies, and these two frames are enough for
    // the start to arrive.
    step(2);
    EXPECT_TRUE(comp<GemController>("pile")->Startactionnow);
    EXPECT_TRUE(obj("pile")->activeSelf());
}

// Without a companion object the pin does its immediate work only.
TEST_F(PinTest, PinWithoutCompanionActsAtOnceButNeverHidesOrDelays) {
    // The pin has no Pinobj. Its fields fall into two groups: DisableObject, EnableObject and the
    // player move must stay without effect, while the references to gems, pin, lift, bomb and hero
    // must act at once.
    load({SoundJson(), chartest::UiJson(), HeroJson({0, 1, 0}),
          Plain("pile", R"([{"type":"GemController"}])"), Plain("target"),
          Plain("hidden", "[]", {}, false), Plain("lift", R"([{"type":"LiftController"}])"),
          PinJson("locked", {0, 4, 0}),
          Plain("bomb", R"([{"type":"Rigidbody","isKinematic":true,"useGravity":false},
                            {"type":"BoxCollider"},
                            {"type":"BomControler","RgdBody":"#bomb/Rigidbody"}])",
                {3, 3, 0}),
          PinJson("pin", {0, 0, 0}, R"(,"DisableObject":"#target","EnableObject":"#hidden",
            "isPlayerMove":true,"Player_MoveIndex":1,"gemcontroller":"#pile/GemController",
            "OtherPinReff":"#locked/Slidelatch","LiftReff":"#lift/LiftController",
            "Bomb":"#bomb/BomControler","PlayerReff":"#hero/PlayerController")")});
    tap("pin");
    EXPECT_TRUE(pin()->isLastMove);
    EXPECT_FALSE(pin("locked")->Lockedbyotherpin);
    EXPECT_FALSE(comp<LiftController>("lift")->isLock);
    EXPECT_TRUE(comp<GemController>("pile")->Startactionnow);
    EXPECT_FALSE(comp<eng::Rigidbody>("bomb")->isKinematic());  // released at the next calls
    stepSeconds(0.3f);
    EXPECT_FALSE(hero()->RgBody->isKinematic());  // the fall routine ran on the pin
    // Brings the total to about 3.3 s, far beyond the 0.5 s hide, so a consequence that was merely
    // late would have shown by now.
    stepSeconds(3);
    EXPECT_TRUE(obj("pin")->activeSelf());
    EXPECT_TRUE(obj("target")->activeSelf());
    EXPECT_FALSE(obj("hidden")->activeSelf());
    EXPECT_NE(StateOf(hero()->Playeranim.get()), "Wlak");
}

// Fall routines started by a pin are not the characters' own, so a landing cannot cancel them.
TEST_F(PinTest, FallRoutinesOfAllThreeCharactersRunOnThePin) {
    load({SoundJson(), chartest::UiJson(), HeroJson({-3, 1, 0}), EnemyJson({0, 1, 0}),
          chartest::GirlJson({3, 1, 0}),
          PinJson("pin", {0, -3, 0}, R"(,"PlayerReff":"#hero/PlayerController",
            "EnemyReff":"#enemy/EnemyController","GirlReff":"#girl/GirlCharController")")});
    tap("pin");
    // Cancelling right after the tap would stop a routine owned by the character. The bodies still
    // being released 0.3 s later shows that the pin runs the routines.
    hero()->CancelOwnFall();
    enemy()->CancelOwnFall();
    girl()->CancelOwnFall();
    stepSeconds(0.3f);
    EXPECT_FALSE(hero()->RgBody->isKinematic());
    EXPECT_FALSE(enemy()->RgBody->isKinematic());
    // The girl's release is read from her body's constraints, not from the kinematic flag used for
    // the other two.
    EXPECT_EQ(girl()->RgBody->constraints(), eng::RigidbodyConstraints::None);
}

// One row of the walking rule. An index of 100 means no segment, and otherEnemyIndex is used only
// when withOtherPin is true.
struct MoveCase {
    const char* name;
    int playerIndex;
    bool isPlayerMove;
    bool withOtherPin;
    int otherEnemyIndex;
    bool walks;
};

class PinMovePlayerTest : public PinTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(PinMovePlayerTest, HeroWalksOnlyWhenTheRuleAllows) {
    const MoveCase& k = GetParam();
    // For the row FlagAndSegment this gives Player_MoveIndex 3 and isPlayerMove true. Pinobj has
    // to be there, because a pin without a companion runs no delayed moves and the walking rows
    // would fail.
    std::string fields = R"(,"Pinobj":"#companion","PlayerMoveTime":0.8,"Player_MoveIndex":)" +
                         std::to_string(k.playerIndex) + R"(,"isPlayerMove":)" +
                         (k.isPlayerMove ? "true" : "false");
    if (k.withOtherPin)
        fields += R"(,"OtherPin":"#other/Slidelatch","OtherPinEnemyMoveIndex":)" +
                  std::to_string(k.otherEnemyIndex);
    // The hero rides a lift platform: walking detaches him.
    load({SoundJson(), chartest::UiJson(), Plain("companion"),
          R"({"id":"platform","name":"platform","position":[-3,0,0],"children":[)" +
              HeroJson({0, 1, 0}) + "]}",
          PinJson("other", {0, 3, 0}), PinJson("pin", {0, 0, 0}, fields)});
    tap("pin");
    // 0.7 s is still before PlayerMoveTime of 0.8, so the hero must stand in every row; the next
    // 0.2 s takes the clock past it.
    stepSeconds(0.7f);
    EXPECT_NE(StateOf(hero()->Playeranim.get()), "Wlak");
    stepSeconds(0.2f);
    EXPECT_EQ(StateOf(hero()->Playeranim.get()) == "Wlak", k.walks);
    // Both sides are compared with k.walks, so a hero who stays must also stay attached to the
    // platform.
    EXPECT_EQ(hero()->transform().parent() == nullptr, k.walks);
}

// The rows spell out the rule: the hero needs an index other than 100, and then either the pin's
// own flag or another pin whose enemy index is 100. With index 3, no flag and enemy index 100 he
// walks; with enemy index 2 he does not; with his own index at 100 he stays whatever the rest
// says.
INSTANTIATE_TEST_SUITE_P(
    Rules, PinMovePlayerTest,
    ::testing::Values(MoveCase{"NoSegmentDespiteTheFlag", 100, true, false, 100, false},
                      MoveCase{"FlagAndSegment", 3, true, false, 100, true},
                      MoveCase{"NoFlagNoOtherPin", 3, false, false, 100, false},
                      MoveCase{"OtherPinLeavingTheEnemyAlone", 3, false, true, 100, true},
                      MoveCase{"OtherPinWithAnEnemySegment", 3, false, true, 2, false},
                      MoveCase{"OtherPinLeavingTheEnemyAloneButNoSegment", 100, false, true, 100,
                               false}),
    [](const ::testing::TestParamInfo<MoveCase>& i) { return std::string(i.param.name); });

TEST_F(PinTest, EnemyWalksItsSegmentWhateverItsFlagSays) {
    load({SoundJson(), chartest::UiJson(), EnemyJson({3, 1, 0}), Plain("companion"),
          PinJson("pin", {0, 0, 0}, R"(,"Pinobj":"#companion","Enemy_MoveIndex":2,
            "isEnemyMove":false,"EnemyMoveTime":0.3)"),
          PinJson("none", {0, 3, 0}, R"(,"Pinobj":"#companion","Enemy_MoveIndex":100)")});
    // The pin without a segment goes first, since once the enemy walks the absence of a walk can
    // no longer be shown.
    tap("none");
    stepSeconds(0.2f);
    EXPECT_NE(StateOf(enemy()->Anim.get()), "Walk");
    tap("pin");
    stepSeconds(0.4f);
    EXPECT_EQ(StateOf(enemy()->Anim.get()), "Walk");
    EXPECT_TRUE(enemy()->OnBase);
}

TEST_F(PinTest, PullOverridesTheOtherPinsSegmentsExceptWhereTheValueIs100) {
    // Both targets start with 5 and 6. "both" writes 1 and 2 over them, while "neither" leaves the
    // two override fields at their defaults, so the second target keeps its values.
    load({SoundJson(), PinJson("other", {0, 3, 0}, R"(,"Player_MoveIndex":5,"Enemy_MoveIndex":6)"),
          PinJson("both", {0, 0, 0}, R"(,"OtherPin":"#other/Slidelatch",
            "OtherPinPlayerMoveIndex":1,"OtherPinEnemyMoveIndex":2)"),
          PinJson("other2", {3, 3, 0}, R"(,"Player_MoveIndex":5,"Enemy_MoveIndex":6)"),
          PinJson("neither", {3, 0, 0}, R"(,"OtherPin":"#other2/Slidelatch")")});
    tap("both");
    tap("neither");
    EXPECT_EQ(pin("other")->Player_MoveIndex, 1);
    EXPECT_EQ(pin("other")->Enemy_MoveIndex, 2);
    EXPECT_EQ(pin("other2")->Player_MoveIndex, 5);
    EXPECT_EQ(pin("other2")->Enemy_MoveIndex, 6);
}

TEST_F(PinTest, DirectionTellsSidewaysPins) {
    using M = Slidelatch::MoveType;
    // A bare Slidelatch outside any scene is enough, because the answer is expected to depend on
    // CurrentMoveType alone.
    Slidelatch p;
    for (auto [type, sideways] : {std::pair{M::up, false}, std::pair{M::down, false},
                                  std::pair{M::left, true}, std::pair{M::right, true}}) {
        p.CurrentMoveType = type;
        EXPECT_EQ(p.GetDirection(), sideways) << eng::EnumName(type);
    }
}

}  // namespace
