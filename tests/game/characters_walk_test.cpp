// Segments, route books and the walk forth and back along a loaded segment.
#include <gtest/gtest.h>

#include "characters_support.h"
#include "game/characters/Checkpoint.h"
#include "game/characters/EnemyPointhandler.h"
#include "game/characters/Pointhandler.h"

using namespace chartest;
using eng::Quat;
using eng::Vec3;

namespace {

class Walk : public World {
protected:
    // Segment 0: A (0,0), B (2,0) and C (4,0) facing 10, 20 and 30 degrees; segment 1: one point;
    // segment 2: B switched off; segment 3: an inactive checkpoint.
    void SetUp() override {
        World::SetUp();
        load(
            {UiJson(), HeroJson({0, 0, 0}),
             BookJson("Pointhandler", {"s0", "s1", "s2", "s3"},
                      {CheckpointJson("s0", 2, {{{0, 0, 0}, 10}, {{2, 0, 0}, 20}, {{4, 0, 0}, 30}}),
                       CheckpointJson("s1", 1, {{{1, 3, 0}, 40}}),
                       CheckpointJson("s2", 1,
                                      {{{0, 0, 0}, 10}, {{2, 0, 0}, 20, false}, {{4, 0, 0}, 30}}),
                       CheckpointJson("s3", 1, {{{0, 0, 0}, 10}}, false)})});
        ASSERT_TRUE(hero());
    }
    Vec3 pos() { return hero()->transform().position(); }
    bool facing(float yaw) { return hero()->transform().rotation().approx(Quat::Euler(0, yaw, 0)); }
};

TEST_F(Walk, SegmentLoadSkipsInactiveWaypointsAndInactiveCheckpoints) {
    hero()->Movetonextpointfunc(2);
    ASSERT_EQ(hero()->Path.size(), 2u);
    EXPECT_EQ(hero()->Path[0], (Vec3{0, 0, 0}));
    EXPECT_EQ(hero()->Path[1], (Vec3{4, 0, 0}));
    ASSERT_EQ(hero()->Angle.size(), 2u);
    EXPECT_TRUE(hero()->Angle[1].approx(Quat::Euler(0, 30, 0)));
    EXPECT_EQ(hero()->Nextpoint.get(), &eng::FindObject("Pointhandler/s2")->transform());

    hero()->Movetonextpointfunc(3);  // the checkpoint's own object is inactive
    EXPECT_TRUE(hero()->Path.empty());
    EXPECT_TRUE(hero()->Angle.empty());
    EXPECT_TRUE(hero()->Movetonextpoint);
    EXPECT_EQ(Pointhandler::GetCurrentindexvalue(), 2);
}

// The hero's and the enemy's route books are registered and counted apart: each character loads
// from its own book and raises only that book's counter.
TEST_F(World, HeroAndEnemyRouteBooksAreKeptApart) {
    load({UiJson(), HeroJson({0, 0, 0}), EnemyJson({2, 0, 0}),
          BookJson("Pointhandler", {"s0"}, {CheckpointJson("s0", 1, {{{1, 0, 0}}})}),
          BookJson(
              "EnemyPointhandler", {"e0", "e1"},
              {CheckpointJson("e0", 1, {{{3, 0, 0}}}), CheckpointJson("e1", 1, {{{5, 0, 0}}})})});
    ASSERT_TRUE(Pointhandler::Obj && EnemyPointhandler::Obj);
    enemy()->Movetonextpointfunc(1);
    ASSERT_EQ(enemy()->Path.size(), 1u);
    EXPECT_EQ(enemy()->Path[0], (Vec3{5, 0, 0}));
    EXPECT_EQ(EnemyPointhandler::GetCurrentindexvalue(), 1);
    EXPECT_EQ(Pointhandler::GetCurrentindexvalue(), 0);

    hero()->Movetonextpointfunc(1);  // the hero's book has no segment 1
    EXPECT_TRUE(hero()->Path.empty());
    hero()->MovePlayer();  // his next segment in order is his own segment 0
    ASSERT_EQ(hero()->Path.size(), 1u);
    EXPECT_EQ(hero()->Path[0], (Vec3{1, 0, 0}));
    EXPECT_EQ(Pointhandler::GetCurrentindexvalue(), 1);
    EXPECT_EQ(EnemyPointhandler::GetCurrentindexvalue(), 1);
}

// The counter counts loads, not positions; a number the book lacks loads nothing and counts
// nothing, yet still sends a held hero on along his old path.
TEST_F(Walk, CounterCountsLoadsAndMissingSegmentsKeepThePath) {
    EXPECT_EQ(Pointhandler::GetCurrentindexvalue(), 0);
    hero()->Movetonextpointfunc(2);
    EXPECT_EQ(Pointhandler::GetCurrentindexvalue(), 1);
    hero()->MovePlayer();  // the next segment in order is now segment 1
    ASSERT_EQ(hero()->Path.size(), 1u);
    EXPECT_EQ(hero()->Path[0], (Vec3{1, 3, 0}));
    EXPECT_EQ(Pointhandler::GetCurrentindexvalue(), 2);

    hero()->Stopnow = true;
    hero()->OnBase = false;
    for (int missing : {4, 100, -1}) {
        hero()->Movetonextpointfunc(missing);
        EXPECT_EQ(Pointhandler::GetCurrentindexvalue(), 2) << missing;
        ASSERT_EQ(hero()->Path.size(), 1u) << missing;
        EXPECT_TRUE(hero()->OnBase) << missing;
        EXPECT_FALSE(hero()->Stopnow) << missing;
        EXPECT_EQ(StateOf(hero()->Playeranim.get()), "Wlak") << missing;
    }
}

TEST_F(Walk, SetPlayerPathLoadsTheNextSegmentHalfASecondLater) {
    hero()->SetPlayerPath();
    stepSeconds(0.46f);
    EXPECT_FALSE(hero()->Movetonextpoint);
    stepSeconds(0.1f);
    EXPECT_TRUE(hero()->Movetonextpoint);
    EXPECT_EQ(hero()->Path.size(), 3u);  // segment 0, the first in order
}

// At speed 2 (0.04 per step): heads for A, then B; reaching B he turns to C's facing and heads
// for C; back to B and A still facing C's way; turns to A's facing when A is his target again.
TEST_F(Walk, ForthAndBackAlongABCWithTurnsAtTheEnds) {
    hero()->Movetonextpointfunc(0);
    EXPECT_TRUE(facing(10));  // the first waypoint's facing at once
    EXPECT_EQ(hero()->Pathindexvalue, 0);

    float maxX = 0, minX = 0;
    int turnToC = -1, turnToA = -1, turnBack = -1;
    float lastX = 0;
    for (int i = 1; i <= 160; ++i) {
        step();
        Vec3 p = pos();
        maxX = std::max(maxX, p.x);
        minX = std::min(minX, p.x);
        EXPECT_FLOAT_EQ(p.y, 0);
        if (turnBack < 0 && p.x < lastX) turnBack = i;
        lastX = p.x;
        if (turnToC < 0 && facing(30)) turnToC = i;
        if (turnToC > 0 && turnToA < 0 && facing(10)) turnToA = i;
        if (turnToC < 0) {  // until B is reached
            EXPECT_TRUE(facing(10)) << i;
        }
        if (turnToC > 0 && turnToA < 0) {  // on the way back
            EXPECT_TRUE(facing(30)) << i;
        }
    }
    // B counts as reached within 0.15: at x = 1.88 after 47 steps, and C becomes his target.
    EXPECT_EQ(turnToC, 48);
    // C is reached at x = 3.88 (97 steps); he heads back from there, never past C.
    EXPECT_EQ(turnBack, 98);
    EXPECT_NEAR(maxX, 3.88f, 1e-3f);
    // Within 0.15 of B again at x = 2.12, then A becomes his target and he turns to it.
    EXPECT_EQ(turnToA, 142);
    EXPECT_GE(minX, 0.0f);
    EXPECT_EQ(hero()->Pathindexvalue, 0);
    EXPECT_FALSE(hero()->walkingBack());
}

struct HoldCase {
    const char* name;
    void (*setUp)(PlayerController&);
};

// Nothing moves him while any of the walking guards holds.
TEST_F(Walk, GuardsHoldHimStill) {
    const HoldCase cases[] = {
        {"Stopnow", [](PlayerController& h) { h.Stopnow = true; }},
        {"no floor", [](PlayerController& h) { h.OnBase = false; }},
        {"CurrentAnim Walk",
         [](PlayerController& h) { h.CurrentAnim = PlayerController::PlayerAnimStatus::Walk; }},
        {"paused", [](PlayerController&) { UIController::IsGamePause = true; }},
        {"level won", [](PlayerController&) { UIController::isLevelComplete = true; }},
        {"level lost", [](PlayerController&) { UIController::IsLevelFail = true; }},
        {"dead", [](PlayerController&) { PlayerController::Isdead = true; }},
        {"won", [](PlayerController& h) { h.isReachGirl = true; }},
    };
    for (const HoldCase& c : cases) {
        hero()->transform().setPosition({1, 0, 0});
        hero()->Movetonextpointfunc(0);
        c.setUp(*hero());
        step(5);
        EXPECT_EQ(pos(), (Vec3{1, 0, 0})) << c.name;
        hero()->Stopnow = false;
        hero()->CurrentAnim = PlayerController::PlayerAnimStatus::Idle;
        hero()->isReachGirl = false;
        UIController::IsGamePause = false;
        UIController::isLevelComplete = false;
        UIController::IsLevelFail = false;
        PlayerController::Isdead = false;
    }
}

// Where a step would leave Path he holds still where he is instead.
TEST_F(Walk, IndexNeverLeavesThePath) {
    // One waypoint: he walks to it and stays.
    hero()->transform().setPosition({1, 2, 0});
    hero()->Movetonextpointfunc(1);
    stepSeconds(2);
    EXPECT_LT(eng::Vec3::Distance(pos(), {1, 3, 0}), 0.15f);
    Vec3 held = pos();
    step(20);
    EXPECT_EQ(pos(), held);
    EXPECT_EQ(hero()->Pathindexvalue, 0);

    // An empty path (inactive checkpoint): nothing moves.
    hero()->Movetonextpointfunc(3);
    step(10);
    EXPECT_EQ(pos(), held);

    // A new segment loaded while walking back, standing on its waypoint 0: he holds for that
    // step, turns to waypoint 0's facing and walks on along the new segment.
    hero()->transform().setPosition({0, 0, 0});
    hero()->Movetonextpointfunc(0);
    stepSeconds(2.0f);  // past C and on his way back
    ASSERT_TRUE(hero()->walkingBack());
    hero()->transform().setPosition({0, 0, 0});
    hero()->Movetonextpointfunc(0);
    EXPECT_TRUE(hero()->walkingBack());
    step();
    EXPECT_EQ(pos(), (Vec3{0, 0, 0}));
    EXPECT_EQ(hero()->Pathindexvalue, 0);
    EXPECT_FALSE(hero()->walkingBack());
    step(5);
    EXPECT_GT(pos().x, 0.1f);
    EXPECT_EQ(hero()->Pathindexvalue, 1);
}

}  // namespace
