// Leaving lifts and being sent on from a parent: who is detached, who falls; and the enemy's own
// walk, its trigger volume and its fall once it has reached its goal.
#include <gtest/gtest.h>

#include "characters_support.h"
#include "game/characters/ChangePath.h"
#include "game/puzzle/LiftController.h"

using namespace chartest;
using eng::Object;
using eng::Quat;
using eng::RigidbodyConstraints;
using eng::Vec3;

namespace {

std::string LiftJson() {
    return R"({"id":"lift","name":"Lift","tag":"Lift","position":[0,-20,0],
               "components":[{"type":"BoxCollider"},{"type":"LiftController","Pin":"#plat"}],
               "children":[{"id":"plat","name":"Platform"}]})";
}

enum class Rider { Hero, Enemy, Girl };

struct LeaveLiftCase {
    const char* name;
    Rider rider;
    bool onBase;    // OnBase when the contact ends
    bool detached;  // no longer a child of the lift's Pin
    bool falls;     // its body comes loose 0.2 s later
};

// Leaving a lift detaches and drops the hero and the girl only while they stand (OnBase); the
// enemy always.
TEST_F(World, LeavingALiftDetachesAndDropsTheRider) {
    const LeaveLiftCase cases[] = {
        {"hero standing", Rider::Hero, true, true, true},
        {"hero airborne", Rider::Hero, false, false, false},
        {"girl standing", Rider::Girl, true, true, true},
        {"girl never on a base", Rider::Girl, false, false, false},
        {"enemy standing", Rider::Enemy, true, true, true},
        {"enemy airborne", Rider::Enemy, false, true, true},
    };
    for (const LeaveLiftCase& c : cases) {
        app.reset();
        app = std::make_unique<eng::App>(testsupport::DefaultOptions());
        load(
            {UiJson(), LiftJson(), HeroJson({0, 5, 0}), EnemyJson({2, 5, 0}), GirlJson({4, 5, 0})});
        Object* liftObj = eng::FindObject("Lift");
        eng::Transform* plat = &eng::FindObject("Lift/Platform")->transform();
        eng::Component* rider = c.rider == Rider::Hero    ? static_cast<eng::Component*>(hero())
                                : c.rider == Rider::Enemy ? static_cast<eng::Component*>(enemy())
                                                          : static_cast<eng::Component*>(girl());
        rider->OnCollisionEnter(ContactWith(liftObj, rider));
        ASSERT_EQ(rider->transform().parent(), plat) << c.name;
        if (c.rider == Rider::Hero) hero()->OnBase = c.onBase;
        if (c.rider == Rider::Enemy) enemy()->OnBase = c.onBase;
        if (c.rider == Rider::Girl) girl()->OnBase = c.onBase;

        rider->OnCollisionExit(ContactWith(liftObj, rider));
        EXPECT_EQ(rider->transform().parent() == nullptr, c.detached) << c.name;
        if (c.rider == Rider::Hero) {
            EXPECT_FALSE(hero()->OnBase) << c.name << ": cleared at once";
        }
        stepSeconds(0.22f);
        eng::Rigidbody* body = c.rider == Rider::Hero    ? hero()->RgBody.get()
                               : c.rider == Rider::Enemy ? enemy()->RgBody.get()
                                                         : girl()->RgBody.get();
        bool loose = c.rider == Rider::Girl ? body->constraints() == RigidbodyConstraints::None
                                            : !body->isKinematic();
        EXPECT_EQ(loose, c.falls) << c.name;
    }
}

// The hero who has won ignores losing his floor.
TEST_F(World, WinnerKeepsHisFloor) {
    load({UiJson(), BaseJson("B", {0, 0, 0}, {4, 0.4f, 1}), HeroJson({0, 5, 0})});
    Object* base = eng::FindObject("B");
    hero()->OnCollisionEnter(ContactWith(base, hero()));
    hero()->isReachGirl = true;
    hero()->OnCollisionExit(ContactWith(base, hero()));
    EXPECT_TRUE(hero()->OnBase);
    stepSeconds(0.3f);
    EXPECT_TRUE(hero()->RgBody->isKinematic());
}

// A path switch and a magic hole's entry take the character off whatever carried it.
TEST_F(World, SentOnCharactersLeaveTheirParent) {
    load({UiJson(), R"({"id":"carrier","name":"Carrier","position":[0,-20,0]})",
          R"({"name":"Switch","components":[{"type":"BoxCollider"},{"type":"ChangePath",
             "MovePathIndex":0,"EnemyMovePathIndex":0}]})",
          R"({"name":"Start_Posi","components":[{"type":"BoxCollider"}]})", HeroJson({0, 5, 0}),
          EnemyJson({2, 5, 0}),
          BookJson("Pointhandler", {"s0"}, {CheckpointJson("s0", 1, {{{1, 5, 0}}})}),
          BookJson("EnemyPointhandler", {"e0"}, {CheckpointJson("e0", 1, {{{3, 5, 0}}})})});
    eng::Transform* carrier = &eng::FindObject("Carrier")->transform();
    auto* sw = eng::FindObject("Switch")->GetComponent<ChangePath>();

    hero()->transform().SetParent(carrier);
    enemy()->transform().SetParent(carrier);
    sw->ChangePlayerPath();
    sw->ChangeEnemyPath();
    EXPECT_EQ(hero()->transform().parent(), nullptr);
    EXPECT_EQ(enemy()->transform().parent(), nullptr);
    EXPECT_EQ(hero()->transform().position(), (Vec3{0, 5, 0})) << "stays where he was";

    // The enemy leaves its parent at a hole's entry even when the entry has no MagicHole.
    enemy()->transform().SetParent(carrier);
    enemy()->OnCollisionEnter(ContactWith(eng::FindObject("Start_Posi"), enemy()));
    EXPECT_EQ(enemy()->transform().parent(), nullptr);
}

// Two waypoints: the enemy turns to waypoint 1's facing as it sets off towards it, walks back
// keeping it, turns to waypoint 0's facing as soon as it heads for it, and repeats. Loading
// fires "Walk" and leaves StopNow alone; StopNow holds it.
TEST_F(World, EnemyWalksTwoWaypointsForthAndBack) {
    load({UiJson(), EnemyJson({0, 5, 0}),
          BookJson("EnemyPointhandler", {"e0"},
                   {CheckpointJson("e0", 2, {{{0, 5, 0}, 10}, {{2, 5, 0}, 20}})})});
    EnemyController* e = enemy();
    auto facing = [&](float yaw) {
        return e->transform().rotation().approx(Quat::Euler(0, yaw, 0));
    };
    e->StopNow = true;
    e->Movetonextpointfunc(0);
    EXPECT_TRUE(e->StopNow);
    EXPECT_EQ(StateOf(e->Anim.get()), "Walk");
    EXPECT_TRUE(facing(10));
    step(10);
    EXPECT_EQ(e->transform().position(), (Vec3{0, 5, 0})) << "StopNow holds it";
    e->StopNow = false;

    step();  // waypoint 0 reached at once: waypoint 1 is the target
    EXPECT_EQ(e->Pathindexvalue, 1);
    EXPECT_TRUE(facing(20));
    EXPECT_TRUE(e->walkingBack());
    // 0.04 per step: within 0.15 of waypoint 1 from x = 1.88 (47 steps), then back.
    step(46);
    EXPECT_EQ(e->Pathindexvalue, 1);
    EXPECT_TRUE(facing(20));
    step();
    EXPECT_EQ(e->Pathindexvalue, 0);
    EXPECT_TRUE(facing(10)) << "turns as soon as it heads for waypoint 0";
    EXPECT_FALSE(e->walkingBack());
    EXPECT_NEAR(e->transform().position().x, 1.84f, 1e-4f) << "never past waypoint 1";
    // Within 0.15 of waypoint 0 again from x = 0.12, 43 steps on.
    step(43);
    EXPECT_EQ(e->Pathindexvalue, 0);
    EXPECT_TRUE(facing(10));
    step();
    EXPECT_EQ(e->Pathindexvalue, 1);
    EXPECT_TRUE(facing(20));
    EXPECT_TRUE(e->walkingBack());
}

// Something tagged "Base" entering the enemy's trigger volume makes it kinematic and solid again,
// whatever its state; a fall routine that fires after it has reached its goal does nothing.
TEST_F(World, EnemyTriggerVolumeAndFallAfterItsGoal) {
    load({UiJson(), BaseJson("B", {0, -20, 0}, {4, 0.4f, 1}),
          R"({"name":"Other","tag":"Untagged","components":[{"type":"BoxCollider"}]})",
          R"({"name":"Gem","tag":"Gems","components":[{"type":"BoxCollider"}]})",
          EnemyJson({0, 5, 0})});
    EnemyController* e = enemy();
    auto* own = e->GetComponent<eng::Collider>();
    own->isTrigger = true;
    e->RgBody->setKinematic(false);
    e->Isdead = true;
    e->OnTriggerEnter(ContactWith(eng::FindObject("Other"), e));
    EXPECT_TRUE(own->isTrigger);
    EXPECT_FALSE(e->RgBody->isKinematic());
    e->OnTriggerEnter(ContactWith(eng::FindObject("B"), e));
    EXPECT_FALSE(own->isTrigger);
    EXPECT_TRUE(e->RgBody->isKinematic());

    app.reset();
    app = std::make_unique<eng::App>(testsupport::DefaultOptions());
    load({UiJson(), R"({"name":"Gem","tag":"Gems","components":[{"type":"BoxCollider"}]})",
          EnemyJson({0, 5, 0})});
    e = enemy();
    e->OnBase = true;
    e->StartOwnFall();
    // The gems cancel its own pending fall; a pin's fall reaching it afterwards does nothing.
    e->OnCollisionEnter(ContactWith(eng::FindObject("Gem"), e));
    auto* host = eng::FindObject("Gem")->GetComponent<eng::Collider>();
    host->StartRoutine(e->CheckBaseCollision());
    stepSeconds(0.3f);
    EXPECT_TRUE(e->OnBase);
    EXPECT_TRUE(e->RgBody->isKinematic());
    EXPECT_TRUE(e->Anim->enabled());
}

}  // namespace
