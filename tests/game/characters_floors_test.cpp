// Floors: landing programs of bases, falls that a landing cancels (or not), lifts, path
// switches and magic holes, for the hero, the enemy and the girl.
#include <gtest/gtest.h>

#include "characters_support.h"
#include "game/characters/ChangePath.h"
#include "game/characters/EnemyPointhandler.h"
#include "game/characters/Pointhandler.h"
#include "game/puzzle/LiftController.h"
#include "game/puzzle/MagicHole.h"
#include "game/puzzle/Slidelatch.h"

using namespace chartest;
using eng::Object;
using eng::RigidbodyConstraints;
using eng::Vec3;

namespace {

// Hosts routines for tests (a pin would be the host in a level).
class RoutineHost : public eng::Component {
public:
    static void Reflect(eng::TypeBuilder<RoutineHost>&) {}
};

}  // namespace
ENG_COMPONENT(RoutineHost)

namespace {

bool Frozen(eng::Rigidbody* rb) {
    return rb->constraints() == RigidbodyConstraints::FreezeAll;
}

// The hero walks off the end of base A, falls 0.2 s later with his pose held, lands on base B
// and, on this first landing, walks B's segment.
TEST_F(World, HeroWalksOffABaseFallsAndLandsOnTheNext) {
    load({UiJson(), BaseJson("A", {0, 0, 0}, {2, 0.4f, 1}),
          BaseJson("B", {3, -3, 0}, {4, 0.4f, 1},
                   R"(,"PlayerCurrentAnim":"Walk","MovePathIndex":0)"),
          // A hair into A: exactly flush boxes of these sizes report no contact.
          HeroJson({0.5f, 0.99f, 0}),
          BookJson("Pointhandler", {"s0", "s1"},
                   {CheckpointJson("s0", 1, {{{2, -2, 0}}, {{4, -2, 0}}}),
                    CheckpointJson("s1", 2, {{{0.5f, 0.99f, 0}}, {{3, 0.99f, 0}}})})});
    PlayerController* h = hero();
    step(3);
    EXPECT_TRUE(h->OnBase);  // landed on A, whose program (Idle) holds him
    EXPECT_TRUE(h->Stopnow);
    h->Movetonextpointfunc(1);
    EXPECT_EQ(StateOf(h->Playeranim.get()), "Wlak");

    // Off the edge (x > 1.3) the contact ends: OnBase clears at once, the body stays held.
    int leftAt = -1;
    for (int i = 0; i < 60 && leftAt < 0; ++i) {
        step();
        if (!h->OnBase) leftAt = i;
    }
    ASSERT_GE(leftAt, 0);
    EXPECT_GT(h->transform().position().x, 1.25f);
    stepSeconds(0.16f);
    EXPECT_TRUE(h->RgBody->isKinematic());
    stepSeconds(0.06f);
    EXPECT_FALSE(h->RgBody->isKinematic()) << "free 0.2 s after leaving the floor";
    EXPECT_FALSE(h->Playeranim->enabled());
    EXPECT_EQ(h->RgBody->constraints(), RigidbodyConstraints::None);

    auto* b = eng::FindObject("B")->GetComponent<BaseController>();
    for (int i = 0; i < 100 && !b->AssignedIndex; ++i)
        step();
    ASSERT_TRUE(b->AssignedIndex) << "landed on B";
    EXPECT_TRUE(h->OnBase);
    EXPECT_TRUE(h->RgBody->isKinematic());
    EXPECT_TRUE(Frozen(h->RgBody.get()));
    EXPECT_TRUE(h->Playeranim->enabled());
    ASSERT_EQ(h->Path.size(), 2u);
    EXPECT_EQ(h->Path[1], (Vec3{4, -2, 0}));
    EXPECT_EQ(Pointhandler::GetCurrentindexvalue(), 2);
    EXPECT_GT(h->transform().position().y, -2.45f) << "not sunk through B";
}

struct LandingCase {
    const char* anim;
    int movePathIndex;
    bool loads;
    bool stops;
    const char* state;  // last trigger seen
};

// The first landing runs the base's program; the second does not.
TEST_F(World, BaseLandingProgramRunsOnceForTheHero) {
    const LandingCase cases[] = {
        {"Walk", 0, true, false, "Wlak"},  // "Walk", "Walk", then "Wlak" from the load
        {"Walk", 100, false, false, "Walk"}, {"Idle", 0, false, true, "Idle"},
        {"Happy", 0, false, false, "Happy"}, {"Jump", 0, false, false, "Jump"},
    };
    for (const LandingCase& c : cases) {
        app.reset();
        app = std::make_unique<eng::App>(testsupport::DefaultOptions());
        load({UiJson(),
              BaseJson("B", {0, 0, 0}, {4, 0.4f, 1},
                       std::string(R"(,"PlayerCurrentAnim":")") + c.anim + R"(","MovePathIndex":)" +
                           std::to_string(c.movePathIndex)),
              HeroJson({0, 5, 0}),
              BookJson("Pointhandler", {"s0"}, {CheckpointJson("s0", 1, {{{1, 5, 0}}})})});
        PlayerController* h = hero();
        Object* base = eng::FindObject("B");
        h->Stopnow = false;
        h->OnCollisionEnter(ContactWith(base, h));
        EXPECT_TRUE(base->GetComponent<BaseController>()->AssignedIndex) << c.anim;
        EXPECT_EQ(h->Movetonextpoint, c.loads) << c.anim;
        EXPECT_EQ(h->Stopnow, c.stops) << c.anim;
        EXPECT_EQ(StateOf(h->Playeranim.get()), c.state) << c.anim;
        EXPECT_TRUE(h->OnBase) << c.anim;
        EXPECT_TRUE(h->RgBody->isKinematic()) << c.anim;
        EXPECT_TRUE(Frozen(h->RgBody.get())) << c.anim;

        // Second landing: only the common part (Stopnow cleared, no program).
        h->Playeranim->Play("Start");
        h->OnCollisionEnter(ContactWith(base, h));
        EXPECT_EQ(StateOf(h->Playeranim.get()), "Start") << c.anim;
        EXPECT_FALSE(h->Stopnow) << c.anim;
        EXPECT_EQ(Pointhandler::GetCurrentindexvalue(), c.loads ? 1 : 0) << c.anim;
    }
}

TEST_F(World, HidingBaseSwitchesItsColliderOffOnEveryLanding) {
    load({UiJson(), BaseJson("B", {0, 0, 0}, {4, 0.4f, 1}, R"(,"isHideCollider":true)"),
          HeroJson({0, 5, 0})});
    Object* base = eng::FindObject("B");
    auto* col = base->GetComponent<eng::Collider>();
    for (int landing = 0; landing < 2; ++landing) {
        col->setEnabled(true);
        hero()->OnCollisionEnter(ContactWith(base, hero()));
        EXPECT_FALSE(col->enabled()) << landing;
    }
}

// A fall started by the hero's own contact-end rule is cancelled by a landing within 0.2 s; one
// run by another component (a pulled pin) fires anyway.
TEST_F(World, LandingCancelsOnlyTheHerosOwnFall) {
    load({UiJson(), BaseJson("A", {0, -20, 0}, {1, 0.4f, 1}),
          BaseJson("B", {5, -20, 0}, {1, 0.4f, 1}),
          R"({"name":"Pin","components":[{"type":"RoutineHost"}]})", HeroJson({0, 5, 0})});
    PlayerController* h = hero();
    Object* a = eng::FindObject("A");
    Object* b = eng::FindObject("B");
    h->OnCollisionEnter(ContactWith(a, h));

    h->OnCollisionExit(ContactWith(a, h));
    EXPECT_FALSE(h->OnBase);
    stepSeconds(0.1f);
    h->OnCollisionEnter(ContactWith(b, h));
    stepSeconds(0.3f);
    EXPECT_TRUE(h->RgBody->isKinematic()) << "own fall cancelled";
    EXPECT_TRUE(h->OnBase);

    // Continuing contact grounds him too (the rule of every physics step while touching).
    h->OnCollisionExit(ContactWith(b, h));
    stepSeconds(0.1f);
    h->OnCollisionStay(ContactWith(a, h));
    stepSeconds(0.3f);
    EXPECT_TRUE(h->RgBody->isKinematic());

    auto* pin = eng::FindObject("Pin")->GetComponent<RoutineHost>();
    pin->StartRoutine(h->CheckBaseCollision());
    stepSeconds(0.1f);
    h->OnCollisionEnter(ContactWith(b, h));
    stepSeconds(0.12f);
    EXPECT_FALSE(h->RgBody->isKinematic()) << "a pin's fall always fires";
    EXPECT_FALSE(h->OnBase);
    EXPECT_EQ(h->RgBody->constraints(), RigidbodyConstraints::None);
    // The next continuing contact grounds him again.
    h->OnCollisionStay(ContactWith(b, h));
    EXPECT_TRUE(h->RgBody->isKinematic());
    EXPECT_TRUE(h->OnBase);
}

// The enemy's and the girl's falls follow the same cancel rule; the enemy keeps OnBase until
// its fall fires, the girl is released by her constraints only.
TEST_F(World, EnemyAndGirlFallsAndLandings) {
    load({UiJson(), BaseJson("A", {0, -20, 0}, {1, 0.4f, 1}),
          BaseJson("B", {5, -20, 0}, {1, 0.4f, 1},
                   R"(,"PlayerCurrentAnim":"Walk","EnemyMovePathIndex":0)"),
          R"({"name":"Pin","components":[{"type":"RoutineHost"}]})", EnemyJson({0, 5, 0}),
          GirlJson({3, 5, 0}),
          BookJson("EnemyPointhandler", {"e0"}, {CheckpointJson("e0", 1, {{{5, 5, 0}}})})});
    EnemyController* e = enemy();
    GirlCharController* g = girl();
    Object* a = eng::FindObject("A");
    Object* b = eng::FindObject("B");

    e->OnCollisionEnter(ContactWith(a, e));
    e->OnCollisionExit(ContactWith(a, e));
    EXPECT_TRUE(e->OnBase) << "kept until the fall fires";
    stepSeconds(0.1f);
    e->OnCollisionEnter(ContactWith(b, e));  // first landing on a Walk base
    EXPECT_TRUE(e->Movetonextpoint);
    EXPECT_EQ(EnemyPointhandler::GetCurrentindexvalue(), 1);
    stepSeconds(0.3f);
    EXPECT_TRUE(e->RgBody->isKinematic());
    e->OnCollisionEnter(ContactWith(b, e));  // second landing: no second load
    EXPECT_EQ(EnemyPointhandler::GetCurrentindexvalue(), 1);

    auto* pin = eng::FindObject("Pin")->GetComponent<RoutineHost>();
    e->RgBody->setConstraints(RigidbodyConstraints::FreezeRotation);
    pin->StartRoutine(e->CheckBaseCollision());
    e->OnCollisionStay(ContactWith(b, e));
    stepSeconds(0.22f);
    EXPECT_FALSE(e->RgBody->isKinematic());
    EXPECT_FALSE(e->OnBase);
    EXPECT_FALSE(e->Anim->enabled());
    EXPECT_EQ(e->RgBody->constraints(), RigidbodyConstraints::FreezeRotation) << "left alone";

    // The girl: frozen on landing, first landing plays the base's animation; released 0.2 s
    // after leaving unless she lands first; never touches the kinematic switch.
    g->OnCollisionEnter(ContactWith(b, g));
    EXPECT_EQ(StateOf(g->Anim.get()), "Walk");
    EXPECT_TRUE(eng::FindObject("B")->GetComponent<BaseController>()->GirlAssignIndex);
    EXPECT_TRUE(Frozen(g->RgBody.get()));
    g->OnCollisionExit(ContactWith(b, g));
    stepSeconds(0.1f);
    g->OnCollisionEnter(ContactWith(a, g));
    stepSeconds(0.3f);
    EXPECT_TRUE(Frozen(g->RgBody.get())) << "own fall cancelled";
    g->OnCollisionExit(ContactWith(a, g));
    stepSeconds(0.22f);
    EXPECT_EQ(g->RgBody->constraints(), RigidbodyConstraints::None);
    EXPECT_FALSE(g->OnBase);
    EXPECT_FALSE(g->RgBody->isKinematic());
    EXPECT_FALSE(g->Anim->enabled());
}

// A girl on a base falls physically when a pin's fall routine runs and lands frozen below.
TEST_F(World, GirlDroppedByAPinLandsFrozenOnTheNextBase) {
    // Floors deep in z and 1 thick: her own fall and the pin's both push (60 units/s), and a
    // thin floor would let her centre pass its middle within one step.
    load({UiJson(), BaseJson("Top", {0, 0, 0}, {2, 0.4f, 4}),
          BaseJson("Low", {0, -4.3f, 0}, {3, 1, 4}, R"(,"PlayerCurrentAnim":"Happy")"),
          R"({"name":"Pin","components":[{"type":"RoutineHost"}]})", GirlJson({0, 0.99f, 0})});
    GirlCharController* g = girl();
    step(3);
    EXPECT_TRUE(g->OnBase);
    eng::FindObject("Top")->SetActive(false);  // the floor goes away
    auto* pin = eng::FindObject("Pin")->GetComponent<RoutineHost>();
    pin->StartRoutine(g->CheckBaseCollision());
    auto* low = eng::FindObject("Low")->GetComponent<BaseController>();
    for (int i = 0; i < 120 && !low->GirlAssignIndex; ++i)
        step();
    ASSERT_TRUE(low->GirlAssignIndex);
    EXPECT_EQ(StateOf(g->Anim.get()), "Happy");
    EXPECT_TRUE(Frozen(g->RgBody.get()));
    float y = g->transform().position().y;
    step(30);
    EXPECT_NEAR(g->transform().position().y, y, 1e-3f) << "held";
}

// Riding: touching a lift makes the rider a child of its Pin; leaving it detaches and drops.
TEST_F(World, LiftRidersBecomeChildrenOfItsPin) {
    load({UiJson(),
          R"({"id":"lift","name":"Lift","tag":"Lift","components":[{"type":"BoxCollider"},
             {"type":"LiftController","Pin":"#plat","MovePathIndex":0,"PlayerCurrentAnim":"Walk"}],
             "children":[{"id":"plat","name":"Platform"}]})",
          HeroJson({0, 5, 0}), EnemyJson({2, 5, 0}), GirlJson({4, 5, 0}),
          BookJson("Pointhandler", {"s0"}, {CheckpointJson("s0", 1, {{{1, 5, 0}}})})});
    Object* liftObj = eng::FindObject("Lift");
    auto* lift = liftObj->GetComponent<LiftController>();
    eng::Transform* plat = &eng::FindObject("Lift/Platform")->transform();

    lift->MoveThePlayer();  // nobody rode it yet
    EXPECT_FALSE(hero()->Movetonextpoint);

    hero()->OnCollisionEnter(ContactWith(liftObj, hero()));
    enemy()->OnCollisionEnter(ContactWith(liftObj, enemy()));
    girl()->OnCollisionEnter(ContactWith(liftObj, girl()));
    EXPECT_EQ(lift->playerReff.get(), hero());
    EXPECT_EQ(lift->EnemyReff.get(), enemy());
    EXPECT_EQ(lift->GirlReff.get(), girl());
    for (Object* rider : {&hero()->object(), &enemy()->object(), &girl()->object()})
        EXPECT_EQ(rider->transform().parent(), plat) << rider->name();

    lift->MoveThePlayer();
    EXPECT_EQ(hero()->transform().parent(), nullptr);
    EXPECT_TRUE(hero()->Movetonextpoint);
    EXPECT_EQ(StateOf(hero()->Playeranim.get()), "Wlak");

    // The enemy leaves even with OnBase clear; the girl, who never stood on a base, stays on.
    enemy()->OnBase = false;
    enemy()->OnCollisionExit(ContactWith(liftObj, enemy()));
    EXPECT_EQ(enemy()->transform().parent(), nullptr);
    girl()->OnCollisionExit(ContactWith(liftObj, girl()));
    EXPECT_EQ(girl()->transform().parent(), plat);

    lift->LockTheLift();
    EXPECT_TRUE(lift->isLock);
    lift->UnlockTheLift();
    EXPECT_FALSE(lift->isLock);
}

struct SwitchCase {
    const char* name;
    int heroIndex, enemyIndex;
    const char* toucher;  // "Hero" or "Enemy"
    bool used;
};

// A switch is used up by the first character it is set up for; one set to 100 for the toucher
// ignores it and stays usable.
TEST_F(World, PathSwitchWorksOnceForWhoeverItServes) {
    const SwitchCase cases[] = {
        {"hero ignored", 100, 100, "Hero", false},
        {"hero switched", 0, 100, "Hero", true},
        {"enemy switched", 100, 0, "Enemy", true},
        {"both set, hero first", 0, 0, "Hero", true},
        {"both set, enemy first", 0, 0, "Enemy", true},
    };
    for (const SwitchCase& c : cases) {
        app.reset();
        app = std::make_unique<eng::App>(testsupport::DefaultOptions());
        load({UiJson(),
              R"({"name":"Switch","components":[{"type":"BoxCollider"},{"type":"ChangePath",
                 "MovePathIndex":)" +
                  std::to_string(c.heroIndex) + R"(,"MoveTime":1.5,"EnemyMovePathIndex":)" +
                  std::to_string(c.enemyIndex) + R"(,"EnemyMoveTime":0.5}]})",
              HeroJson({0, 5, 0}), EnemyJson({2, 5, 0}),
              BookJson("Pointhandler", {"s0"}, {CheckpointJson("s0", 1, {{{1, 5, 0}}})}),
              BookJson("EnemyPointhandler", {"e0"}, {CheckpointJson("e0", 1, {{{3, 5, 0}}})})});
        Object* sw = eng::FindObject("Switch");
        Object* toucher = eng::FindObject(c.toucher);
        sw->GetComponent<ChangePath>()->OnCollisionEnter(ContactWith(toucher));
        EXPECT_EQ(sw->GetComponent<eng::Collider>()->enabled(), !c.used) << c.name;
        bool heroSwitch = std::string(c.toucher) == "Hero" && c.heroIndex != 100;
        bool enemySwitch = std::string(c.toucher) == "Enemy" && c.enemyIndex != 100;
        float delay = heroSwitch ? 1.5f : 0.5f;
        stepSeconds(delay - 0.06f);
        EXPECT_FALSE(hero()->Movetonextpoint || enemy()->Movetonextpoint) << c.name;
        stepSeconds(0.1f);
        EXPECT_EQ(hero()->Movetonextpoint, heroSwitch) << c.name;
        EXPECT_EQ(enemy()->Movetonextpoint, enemySwitch) << c.name;
        if (heroSwitch) {
            EXPECT_EQ(StateOf(hero()->Playeranim.get()), "Walk") << c.name;
        }
        if (enemySwitch) {
            EXPECT_EQ(StateOf(enemy()->Anim.get()), "Walk") << c.name;
        }
    }
}

// Through a magic hole: shrink 0.5 s, appear at the exit, grow 0.5 s, pause in "Idle" 0.2 s
// (from 0.85 s), then walk on; the entry no longer reacts.
TEST_F(World, MagicHoleTeleportsTheHeroOnce) {
    load({UiJson(),
          R"({"id":"hole","name":"Hole","children":[
               {"id":"entry","name":"Start_Posi","components":[{"type":"BoxCollider"},
                 {"type":"MagicHole","EndPoint":"#exit"}]},
               {"id":"exit","name":"Exit","position":[6,2,0],"rotation":[0,0,15]}]})",
          HeroJson({0, 5, 0})});
    PlayerController* h = hero();
    Object* entry = eng::FindObject("Hole/Start_Posi");
    ASSERT_TRUE(entry);

    h->OnCollisionEnter(ContactWith(entry, h));
    EXPECT_FALSE(entry->GetComponent<eng::Collider>()->enabled());
    stepSeconds(0.26f);
    EXPECT_NEAR(h->transform().localScale().x, 0.5f, 0.06f);
    stepSeconds(0.26f);
    EXPECT_EQ(h->transform().position(), (Vec3{6, 2, 0}));
    EXPECT_TRUE(h->transform().localRotation().approx(eng::Quat::Euler(0, 0, 15)));
    stepSeconds(0.36f);
    EXPECT_TRUE(h->Stopnow);
    EXPECT_EQ(StateOf(h->Playeranim.get()), "Idle");
    stepSeconds(0.2f);
    EXPECT_FALSE(h->Stopnow);
    EXPECT_EQ(StateOf(h->Playeranim.get()), "Walk");
    EXPECT_NEAR(h->transform().localScale().x, 1.0f, 1e-4f);

    // The enemy: no pause, ends at 0.8, and the girl ignores the hole.
    app.reset();
    app = std::make_unique<eng::App>(testsupport::DefaultOptions());
    load({UiJson(),
          R"({"id":"hole","name":"Hole","children":[
               {"id":"entry","name":"Start_Posi","components":[{"type":"BoxCollider"},
                 {"type":"MagicHole","EndPoint":"#exit"}]},
               {"id":"exit","name":"Exit","position":[6,2,0]}]})",
          EnemyJson({0, 5, 0}), GirlJson({3, 5, 0})});
    entry = eng::FindObject("Hole/Start_Posi");
    enemy()->OnCollisionEnter(ContactWith(entry, enemy()));
    girl()->OnCollisionEnter(ContactWith(entry, girl()));
    EXPECT_TRUE(entry->GetComponent<eng::Collider>()->enabled());
    stepSeconds(1.1f);
    EXPECT_EQ(enemy()->transform().position(), (Vec3{6, 2, 0}));
    EXPECT_NEAR(enemy()->transform().localScale().x, 0.8f, 1e-4f);
    EXPECT_EQ(girl()->transform().position(), (Vec3{3, 5, 0}));
    EXPECT_EQ(MagicHole::instance.get(), entry->GetComponent<MagicHole>());
}

// While the game is paused no contact rule of any character acts.
TEST_F(World, PausedGameIgnoresContacts) {
    load({UiJson(), BaseJson("B", {0, 0, 0}, {4, 0.4f, 1}, R"(,"PlayerCurrentAnim":"Idle")"),
          HeroJson({0, 5, 0}), EnemyJson({2, 5, 0}), GirlJson({4, 5, 0})});
    UIController::IsGamePause = true;
    Object* base = eng::FindObject("B");
    hero()->OnCollisionEnter(ContactWith(base, hero()));
    enemy()->OnCollisionEnter(ContactWith(base, enemy()));
    girl()->OnCollisionEnter(ContactWith(base, girl()));
    hero()->OnCollisionEnter(ContactWith(&enemy()->object(), hero()));
    auto* b = base->GetComponent<BaseController>();
    EXPECT_FALSE(b->AssignedIndex || b->EnemyAssignedIndex || b->GirlAssignIndex);
    EXPECT_FALSE(hero()->OnBase || enemy()->OnBase || girl()->OnBase);
    EXPECT_FALSE(PlayerController::Isdead);
}

}  // namespace

namespace {

std::string PinObject(const std::string& id, const char* moveType, const std::string& fields) {
    return R"({"id":")" + id + R"(","name":")" + id +
           R"(","tag":"pin","position":[0,-20,0],"components":[{"type":"BoxCollider"},
             {"type":"Slidelatch","CurrentMoveType":")" +
           moveType + "\"" + fields + "}]}";
}

// A sideways pin is a floor: it records who stands on it and may send the hero or the enemy
// on at once; an upright pin is no floor for anyone.
TEST_F(World, SidewaysPinsAreFloorsThatMaySendCharactersOn) {
    load(
        {UiJson(),
         PinObject(
             "side", "left",
             R"(,"isPlayerMove":true,"Player_MoveIndex":0,"isEnemyMove":true,"Enemy_MoveIndex":0)"),
         PinObject("upright", "up", R"(,"isPlayerMove":true,"Player_MoveIndex":0)"),
         HeroJson({0, 5, 0}), EnemyJson({2, 5, 0}), GirlJson({4, 5, 0}),
         BookJson("Pointhandler", {"s0"}, {CheckpointJson("s0", 1, {{{1, 5, 0}}})}),
         BookJson("EnemyPointhandler", {"e0"}, {CheckpointJson("e0", 1, {{{3, 5, 0}}})})});
    Object* side = eng::FindObject("side");
    Object* upright = eng::FindObject("upright");
    auto* latch = side->GetComponent<Slidelatch>();

    hero()->OnCollisionEnter(ContactWith(upright, hero()));
    hero()->OnCollisionStay(ContactWith(upright, hero()));
    enemy()->OnCollisionEnter(ContactWith(upright, enemy()));
    girl()->OnCollisionEnter(ContactWith(upright, girl()));
    EXPECT_FALSE(hero()->OnBase || hero()->Movetonextpoint);
    EXPECT_FALSE(enemy()->OnBase || enemy()->Movetonextpoint);
    EXPECT_FALSE(girl()->OnBase);
    EXPECT_FALSE(upright->GetComponent<Slidelatch>()->PlayerReff);

    hero()->RgBody->setKinematic(false);
    hero()->OnCollisionEnter(ContactWith(side, hero()));
    enemy()->OnCollisionEnter(ContactWith(side, enemy()));
    girl()->OnCollisionEnter(ContactWith(side, girl()));
    EXPECT_EQ(latch->PlayerReff.get(), hero());
    EXPECT_EQ(latch->EnemyReff.get(), enemy());
    EXPECT_EQ(latch->GirlReff.get(), girl());
    EXPECT_TRUE(hero()->OnBase && hero()->Movetonextpoint);
    EXPECT_TRUE(hero()->RgBody->isKinematic() && Frozen(hero()->RgBody.get()));
    EXPECT_TRUE(enemy()->OnBase && enemy()->Movetonextpoint);
    EXPECT_TRUE(girl()->OnBase && Frozen(girl()->RgBody.get()));

    // Leaving a sideways pin drops the hero 0.2 s later, unless he lands first.
    hero()->OnCollisionExit(ContactWith(side, hero()));
    EXPECT_FALSE(hero()->OnBase);
    stepSeconds(0.22f);
    EXPECT_FALSE(hero()->RgBody->isKinematic());
}

}  // namespace
