// Lifts: taps (unlocked, locked, paused, hero dead), travel and arrival, the send-on after
// MoveTime, the object lists, the lock shake, the other lift and the companion lock object.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/puzzle/LockAndUnlockTheLift.h"
#include "tests/game/puzzle_support.h"

using namespace puzzletest;
using chartest::BookJson;
using chartest::CheckpointJson;
using chartest::HeroJson;
using chartest::StateOf;
using chartest::UiJson;

namespace {

// A lift that is its own platform (Pin), resting at y 0 and moving up to y 4; `fields` is
// appended to its LiftController.
std::string LiftJson(const std::string& fields = "", const std::string& name = "Lift") {
    // All ids derive from the name, so two lifts can share a scene. The Rest and Top markers are
    // objects of their own and not children, since they must stay put while the lift moves. Extra
    // fields must begin with a comma, and the result is three objects for a list, not one.
    return R"({"id":")" + name + R"(","name":")" + name + R"(","tag":"Lift","components":[
        {"type":"Rigidbody","isKinematic":true},{"type":"BoxCollider","size":[2,0.4,2]},
        {"type":"LiftController","Pin":"#)" +
           name + R"(","InitalPosi":"#)" + name + R"(Rest","FinalPosi":"#)" + name +
           R"(Top","MoveTime":0.5,"MovePathIndex":0,"PlayerCurrentAnim":"Walk")" + fields +
           R"(}]},{"id":")" + name + R"(Rest","name":")" + name +
           R"(Rest","position":[0,0,0]},{"id":")" + name + R"(Top","name":")" + name +
           R"(Top","position":[0,4,0]})";
}

class LiftTest : public PuzzleWorld {
protected:
    LiftController* lift(const std::string& name = "Lift") { return comp<LiftController>(name); }
    float liftY() { return obj("Lift")->transform().position().y; }
    // Further objects follow the sound, the overlay and the lift, so they can refer to the lift by
    // its id.
    void loadLift(const std::string& fields = "", std::vector<std::string> more = {}) {
        std::vector<std::string> objs{SoundJson(), UiJson(), LiftJson(fields)};
        for (auto& m : more)
            objs.push_back(m);
        load(objs);
    }
};

// The rows separate the toggle from the travel. With the hero dead a tap still toggles, sounds and
// logs, but the platform stays. A pause swallows the tap without a sound, while a lock answers
// with the lock sound.
TEST_F(LiftTest, TapsByStateOfTheLiftAndTheGame) {
    struct Case {
        const char* name;
        bool locked, paused, heroDead;
        bool toggles, moves;
        int unlockSounds, lockSounds;
    } cases[] = {
        {"unlocked", false, false, false, true, true, 1, 0},
        {"locked", true, false, false, false, false, 0, 1},
        {"paused", false, true, false, false, false, 0, 0},
        {"hero dead", false, false, true, true, false, 1, 0},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        loadLift(std::string(",\"isLock\":") + (c.locked ? "true" : "false"));
        UIController::IsGamePause = c.paused;
        PlayerController::Isdead = c.heroDead;
        // Lines written while loading are dropped, so the log check below sees only what the tap
        // and the second after it wrote.
        eng::Log::Clear();
        tap("Lift");
        stepSeconds(1);
        EXPECT_EQ(lift()->Isdrag, c.toggles) << c.name;
        // Half a unit lies clearly between rest at 0 and the top at 4, so the check does not
        // depend on how far the lift gets in one second.
        EXPECT_EQ(liftY() > 0.5f, c.moves) << c.name;
        EXPECT_EQ(plays("PinUnlock"), c.unlockSounds) << c.name;
        EXPECT_EQ(plays("pinLock"), c.lockSounds) << c.name;
        EXPECT_EQ(eng::Log::Contains("Isdrag:==True....Lift"), c.toggles) << c.name;
        // Both flags are static and outlive the world, so they are put back before the next row or
        // test.
        UIController::IsGamePause = false;
        PlayerController::Isdead = false;
    }
}

TEST_F(LiftTest, TravelsOutAndBackSlowingDownAndLogsArrivalOnce) {
    loadLift();
    tap("Lift");
    float last = liftY(), lastStep = 0;
    // After the loop lastStep holds the advance of the twentieth frame alone. It must still be
    // above zero, so the lift is travelling and has not jumped to its end.
    for (int i = 0; i < 20; ++i) {
        step();
        lastStep = liftY() - last;
        last = liftY();
    }
    EXPECT_GT(lastStep, 0);
    stepSeconds(3);
    EXPECT_NEAR(liftY(), 4, 0.05f);
    // isMove marks the arrival at the top. The tap that sends the lift back clears it at once,
    // before any frame runs.
    EXPECT_TRUE(lift()->isMove);
    EXPECT_EQ(eng::Log::Count("....Lift"), 1);
    tap("Lift");  // back to rest
    EXPECT_FALSE(lift()->isMove);
    EXPECT_TRUE(eng::Log::Contains("Isdrag:==False....Lift"));
    stepSeconds(4);
    EXPECT_NEAR(liftY(), 0, 0.05f);
}

TEST_F(LiftTest, RidingHeroIsSentOnAfterMoveTimeOnlyWhileHeRidesAndTheLevelIsOpen) {
    struct Case {
        const char* name;
        bool rides, leaves, decided;
        bool sent;
    } cases[] = {
        {"rides", true, false, false, true},
        {"never touched", false, false, false, false},
        {"touched and left", true, true, false, false},
        {"level won", true, false, true, false},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        // Far from the platform, so only the contact given by hand counts.
        loadLift("", {HeroJson({10, 1, 0}),
                      BookJson("Pointhandler", {"s0"},
                               {CheckpointJson("s0", 1, {{{0, 5, 0}}, {{3, 5, 0}}})})});
        // The contact makes the hero a rider by placing him under the lift, which is why clearing
        // his parent on the next line counts as leaving.
        if (c.rides) hero()->OnCollisionEnter(chartest::ContactWith(obj("Lift"), hero()));
        if (c.leaves) hero()->transform().SetParent(nullptr);
        // The level is decided before the tap, so the lift still travels and arrives; only sending
        // the hero on must fail to happen.
        if (c.decided) UIController::isLevelComplete = true;
        tap("Lift");
        // Arrival (within 1.0 of the top) comes after about a second; the hero goes 0.5 s later.
        for (int i = 0; i < 200 && !lift()->isMove; ++i)
            step();
        ASSERT_TRUE(lift()->isMove) << c.name;
        // The two waits enclose the MoveTime of 0.5 s: after 0.4 s the hero must still stand,
        // after 0.6 s he must have gone.
        stepSeconds(0.4f);
        EXPECT_FALSE(hero()->Movetonextpoint) << c.name << ": not before MoveTime";
        stepSeconds(0.2f);
        EXPECT_EQ(hero()->Movetonextpoint, c.sent) << c.name;
        if (c.sent) {
            // Being sent on also takes him off the lift, otherwise its movement would go on
            // carrying him.
            EXPECT_EQ(hero()->transform().parent(), nullptr);
            EXPECT_EQ(StateOf(hero()->Playeranim.get()), "Wlak");  // the hero's walk trigger
        }
        UIController::isLevelComplete = false;
    }
}

TEST_F(LiftTest, ToggleSwitchesTheObjectListsAndADoubleTapTurnsBack) {
    loadLift(R"(,"EnableObjs":["#on"],"DisableObjs":["#off"],"EnableSingleObject":"#single",
               "EnableSingleObjTime":0.5)",
             {Plain("on"), Plain("off"), Plain("single")});
    EXPECT_FALSE(obj("on")->activeSelf()) << "lists match the rest state at creation";
    EXPECT_TRUE(obj("off")->activeSelf());
    EXPECT_FALSE(obj("single")->activeSelf());
    // The lists switch in the tap itself, with no frame in between. The single object waits for
    // its own 0.5 s and is still off.
    tap("Lift");
    EXPECT_TRUE(obj("on")->activeSelf());
    EXPECT_FALSE(obj("off")->activeSelf());
    EXPECT_FALSE(obj("single")->activeSelf());
    tap("Lift");  // straight back: the pending single activation still fires
    EXPECT_FALSE(lift()->Isdrag);
    EXPECT_FALSE(obj("on")->activeSelf());
    EXPECT_TRUE(obj("off")->activeSelf());
    // 0.6 s is just past the single object's delay. The second tap turned the lists back but did
    // not cancel that call, so the object comes on although the lift is returning.
    stepSeconds(0.6f);
    EXPECT_TRUE(obj("single")->activeSelf());
    EXPECT_LT(liftY(), 1.0f) << "turned back mid-way";
}

TEST_F(LiftTest, LockedTapsShakeAndRestoreTheScaleEvenWhenTheyComeFast) {
    loadLift(R"(,"isLock":true)");
    tap("Lift");
    step(5);
    EXPECT_NE(obj("Lift")->transform().localScale().y, 1.0f) << "shaking";
    // The second shake begins while the scale is off its rest value. It must come back to 1 and
    // not to the value it found, or quick taps would leave the lift deformed for good.
    tap("Lift");  // while the first shake runs
    stepSeconds(0.5f);
    EXPECT_FLOAT_EQ(obj("Lift")->transform().localScale().y, 1.0f);
    EXPECT_EQ(plays("pinLock"), 2);
    EXPECT_FALSE(lift()->Isdrag);
    // The same tap works once the lock is gone, so nothing but the lock held it back.
    lift()->UnlockTheLift();
    tap("Lift");
    EXPECT_TRUE(lift()->Isdrag);
}

// The flag works the other way round from its name: true leaves the other lift open, false locks
// it. This is settled when the lifts are created. Second has no lock of its own in its fields, so
// a lock found on it comes from the first lift.
TEST_F(LiftTest, OtherLiftIsLockedAtCreationUnlessTheFlagSaysOtherwise) {
    for (bool keepOpen : {false, true}) {
        TearDown();
        SetUp();
        load({SoundJson(), UiJson(), LiftJson("", "Second"),
              LiftJson(std::string(R"(,"OtherLift":"#Second/LiftController",)") +
                       "\"LockOtherLiftAfterMove\":" + (keepOpen ? "true" : "false"))});
        EXPECT_EQ(lift("Second")->isLock, !keepOpen);
        tap("Lift");  // moving this lift locks nothing later
        stepSeconds(3);
        EXPECT_EQ(lift("Second")->isLock, !keepOpen);
    }
}

TEST_F(LiftTest, LockObjectUnlocksWhileActiveAndLocksWhileInactive) {
    loadLift("", {R"({"id":"lock","name":"Lock","active":false,"components":[
                     {"type":"LockAndUnlockTheLift","LiftReff":"#Lift/LiftController"}]})"});
    EXPECT_FALSE(lift()->isLock) << "an object never activated does nothing";
    obj("Lock")->SetActive(true);
    // The lift was already unlocked, so this check alone would prove little; the log line below
    // shows that enabling really ran.
    EXPECT_FALSE(lift()->isLock);
    EXPECT_TRUE(eng::Log::Contains("Lock..OnEnable >>Lift"));
    obj("Lock")->SetActive(false);
    EXPECT_TRUE(lift()->isLock);
    EXPECT_TRUE(eng::Log::Contains("Lock..OnDisable >>Lift"));
}

// The object starts active, so enabling it unlocks the lift and logs. Its start then switches it
// off, and disabling locks the lift. The lock is thus the last of three steps, and the order
// matters for the result.
TEST_F(LiftTest, LockObjectWithDisableitLocksItsLiftOnceItStarts) {
    loadLift("", {R"({"id":"lock","name":"Lock","components":[
                     {"type":"LockAndUnlockTheLift","LiftReff":"#Lift/LiftController",
                      "Disableit":true}]})"});
    EXPECT_TRUE(lift()->isLock);
    EXPECT_FALSE(obj("Lock")->activeSelf());
    EXPECT_TRUE(eng::Log::Contains("Lock..OnEnable >>Lift"));
}

TEST_F(LiftTest, MissingReferencesLogOneLineAndTheLiftDoesNothing) {
    load({SoundJson(), UiJson(),
          R"({"id":"Lift","name":"Lift","tag":"Lift","components":[{"type":"BoxCollider"},
             {"type":"LiftController","Pin":"#Lift"}]})",
          R"({"id":"lock","name":"Lock","components":[{"type":"LockAndUnlockTheLift"}]})"});
    tap("Lift");
    step(30);
    EXPECT_FALSE(lift()->Isdrag);
    EXPECT_EQ(plays("PinUnlock"), 0);
    // One warning is expected from each of the two components, found by component and object name.
    // The count is taken after a tap and 30 frames, so a warning repeated on each frame would show
    // up.
    int warnings = 0;
    for (auto& l : eng::Log::Lines())
        if (l.level == eng::LogLevel::Warning &&
            (l.text.find("LiftController on Lift") != std::string::npos ||
             l.text.find("LockAndUnlockTheLift on Lock") != std::string::npos))
            ++warnings;
    EXPECT_EQ(warnings, 2);
    // This runs the disabling path with no lift set, which has to pass without touching one.
    obj("Lock")->SetActive(false);  // no lift to lock: nothing happens
}

}  // namespace
