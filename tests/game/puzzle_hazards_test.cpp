// Bombs, fixed lasers, beams and stones: contacts and ray hits by tag, the held bomb, one
// explosion, the laser's mask and blockers, the beam's drawing, push and frame timer, and no
// hazard acting once the level is decided.
#include <gtest/gtest.h>

#include "engine/core/EffectTimers.h"
#include "engine/core/Log.h"
#include "engine/core/SpawnPool.h"
#include "engine/render/LineRenderer.h"
#include "game/puzzle/BomControler.h"
#include "game/puzzle/CheckStoneCollision.h"
#include "game/puzzle/LaserController.h"
#include "game/puzzle/TarvexBeam.h"
#include "tests/game/puzzle_support.h"

using namespace puzzletest;
using chartest::BaseJson;
using chartest::ContactWith;
using chartest::EnemyJson;
using chartest::GirlJson;
using chartest::HeroJson;
using chartest::UiJson;

namespace {

// The clip names here are the same strings the tests hand to plays(), so a clip renamed here has
// to be renamed in the counts as well. The AudioSource has playOnAwake off, and the SoundManager
// reaches it through the object's own id.
std::string HazardSounds() {
    return R"({"id":"sound","name":"Sound","components":[
        {"type":"AudioSource","playOnAwake":false},
        {"type":"SoundManager","OtherSource":"#sound/AudioSource","Bomb":"Bomb","Stone":"Stone",
         "Shock":"Shock"}]})";
}

// The body starts kinematic, so the bomb hangs at pos until EnableRigidBody lets it go. Boom
// starts inactive and Fuse active, the reverse of what an explosion leaves, so a test can see both
// switches happen.
std::string BombJson(eng::Vec3 pos) {
    return R"({"id":"bomb","name":"Bomb","position":)" + chartest::Vec(pos) +
           R"(,"components":[{"type":"Rigidbody","isKinematic":true},
             {"type":"SphereCollider","radius":0.4},{"type":"BoxCollider2D","size":[0.8,0.8]},
             {"type":"SpriteRenderer"},
             {"type":"BomControler","RgdBody":"#bomb/Rigidbody","BombSprite":"#bomb/SpriteRenderer",
              "Effect":"#boom","DisableObj":"#fuse"}],
           "children":[{"id":"boom","name":"Boom","active":false},{"id":"fuse","name":"Fuse"}]})";
}

// A thing in the way with the given tag and layer.
std::string Block(const std::string& id, eng::Vec3 pos, const std::string& tag, int layer = 0) {
    // The box is 0.3 high and centred on pos, so its top lies 0.15 above it: a block at y 2 ends a
    // ray from above at y 2.15. The id doubles as the name, which is how a test would look it up.
    return R"({"id":")" + id + R"(","name":")" + id + R"(","tag":")" + tag + R"(","layer":)" +
           std::to_string(layer) + R"(,"position":)" + chartest::Vec(pos) +
           R"(,"components":[{"type":"BoxCollider","size":[3,0.3,1]}]})";
}

class HazardTest : public PuzzleWorld {
protected:
    // GoogleTest runs SetUp once per test, not once per table row, so a row that needs an
    // untouched world rebuilds it here. The old world goes first; the automatic TearDown at the
    // end of the test then matches the last SetUp made here.
    void fresh() {
        TearDown();
        SetUp();
    }
    // A scene without an enemy gives false instead of a null access.
    bool enemyDead() { return enemy() && enemy()->Isdead; }
};

// ---- bombs ----

TEST_F(HazardTest, HeldBombIgnoresEveryContactEvenTheHeros) {
    load({HazardSounds(), UiJson(), BombJson({0, 3, 0}), HeroJson({5, 0.8f, 0})});
    auto* bomb = comp<BomControler>("Bomb");
    // The hero stands 5 units away, so this contact is made by hand. EnableRigidBody has not been
    // called, which is what makes the bomb count as held.
    bomb->OnCollisionEnter(ContactWith(&hero()->object()));
    step(10);
    EXPECT_FALSE(bomb->hasExploded());
    EXPECT_FALSE(PlayerController::Isdead);
    EXPECT_EQ(plays("Bomb"), 0);
}

// Each row drops the bomb on one thing and names who may die of it. Only one character stands
// below in a row; the others wait 8 units off to either side, so a death there would mean the
// explosion reached beyond its contact.
TEST_F(HazardTest, ReleasedBombExplodesOnItsFirstContactByTag) {
    struct Case {
        const char* name;
        const char* below;  // what it falls on
        bool explodes, heroDies, enemyDies;
    } cases[] = {
        {"base", "base", true, false, false},       {"pin", "pin", true, false, false},
        {"hero", "hero", true, true, false},        {"enemy", "enemy", true, false, true},
        {"untagged", "other", false, false, false},
    };
    for (const Case& c : cases) {
        fresh();
        // The name is copied into a std::string so that the comparisons below compare text and not
        // pointers.
        std::string below = c.below;
        std::vector<std::string> objs{HazardSounds(), UiJson(), BombJson({0, 3, 0}),
                                      HeroJson({8, 0.8f, 0}), EnemyJson({-8, 0.8f, 0})};
        if (below == "base") objs.push_back(BaseJson("floor", {0, 0, 0}, {3, 0.4f, 2}));
        if (below == "pin") objs.push_back(Block("floor", {0, 0, 0}, "pin"));
        if (below == "other") objs.push_back(Block("floor", {0, 0, 0}, "Untagged"));
        // Slots 3 and 4 hold the hero and the enemy in the list built above. These two lines
        // replace by index, so an object inserted earlier in that list would make them overwrite
        // the wrong entry.
        if (below == "hero") objs[3] = HeroJson({0, 0.8f, 0});
        if (below == "enemy") objs[4] = EnemyJson({0, 0.8f, 0});
        load(objs);
        auto* bomb = comp<BomControler>("Bomb");
        // The release goes through the call by name, with no delay, where other tests call the
        // method directly. The string must therefore stay equal to the method's name.
        bomb->Invoke("EnableRigidBody", 0);
        stepSeconds(1);
        EXPECT_EQ(bomb->hasExploded(), c.explodes) << c.name;
        EXPECT_EQ(bool(PlayerController::Isdead), c.heroDies) << c.name;
        EXPECT_EQ(enemyDead(), c.enemyDies) << c.name;
        EXPECT_EQ(plays("Bomb"), c.explodes ? 1 : 0) << c.name;
        // The untagged floor ends here: the checks that follow describe what an explosion switches
        // on and off.
        if (!c.explodes) continue;
        EXPECT_TRUE(obj("Bomb/Boom")->activeSelf()) << c.name;
        EXPECT_FALSE(obj("Bomb/Fuse")->activeSelf()) << c.name;
        EXPECT_FALSE(comp<eng::SpriteRenderer>("Bomb")->enabled()) << c.name;
        EXPECT_FALSE(comp<eng::BoxCollider2D>("Bomb")->enabled()) << c.name;
        // The bomb object must stay active for now, because Boom is its child and would vanish
        // with it. Only the sprite and the 2D collider are switched off at once; the object itself
        // goes later.
        EXPECT_TRUE(obj("Bomb")->activeSelf()) << c.name;
        stepSeconds(1.5f);  // hidden 2 s after the explosion
        EXPECT_FALSE(obj("Bomb")->activeSelf()) << c.name;
    }
}

TEST_F(HazardTest, BombExplodesOnceAndALaterContactKillsNobody) {
    load({HazardSounds(), UiJson(), BombJson({0, 3, 0}), HeroJson({8, 0.8f, 0}),
          BaseJson("floor", {0, 0, 0}, {3, 0.4f, 2})});
    auto* bomb = comp<BomControler>("Bomb");
    bomb->EnableRigidBody();
    stepSeconds(1);
    // This is an ASSERT because the contact below only means something as a second one. Without
    // the explosion on the floor it would be the first.
    ASSERT_TRUE(bomb->hasExploded());
    // The hero is 8 units from the floor, so this contact made by hand is the one thing that could
    // kill him. The sound count of 1 below covers both contacts together.
    bomb->OnCollisionEnter(ContactWith(&hero()->object()));
    step();
    EXPECT_FALSE(PlayerController::Isdead);
    EXPECT_EQ(plays("Bomb"), 1);
}

TEST_F(HazardTest, BombLandingOnTheHeroAfterAWinDoesNothing) {
    load({HazardSounds(), UiJson(), BombJson({0, 3, 0}), HeroJson({0, 0.8f, 0})});
    // The win is set before the release, so the bomb is already loose in a decided level when it
    // meets the hero. A bomb that is merely held would also do nothing, but for another reason.
    UIController::isLevelComplete = true;
    comp<BomControler>("Bomb")->EnableRigidBody();
    stepSeconds(1);
    EXPECT_FALSE(comp<BomControler>("Bomb")->hasExploded());
    EXPECT_FALSE(PlayerController::Isdead);
}

// ---- fixed lasers ----

std::string LaserJson(eng::Vec3 pos, const std::string& dir = "down") {
    // The direction text goes into RayCastDir unchanged, and its spelling is mixed: down and up in
    // lower case, Right and Left with a capital. A new case has to use the same spelling.
    return R"({"id":"laser","name":"Laser","position":)" + chartest::Vec(pos) +
           R"(,"components":[{"type":"LineRenderer"},
             {"type":"LaserController","isRacast":true,"RayCastDir":")" +
           dir + R"("}]})";
}

// The victim stands 3 units from the laser along its ray. The other characters stay near (20, 20),
// off all four rays and 3 units apart: with the hero as victim, the girl is at x 23 and the enemy
// at x 26. A wrong death therefore points to the tag or the direction.
TEST_F(HazardTest, LaserKillsWhomItsRayMeetsByTag) {
    struct Case {
        const char* name;
        const char* victim;
        const char* dir;
    } cases[] = {{"hero below", "hero", "down"},
                 {"girl to the right", "girl", "Right"},
                 {"enemy to the left", "enemy", "Left"},
                 {"hero above", "hero", "up"}};
    for (const Case& c : cases) {
        fresh();
        std::string dir = c.dir, victim = c.victim;
        eng::Vec3 at = dir == "down"    ? eng::Vec3{0, -3, 0}
                       : dir == "up"    ? eng::Vec3{0, 3, 0}
                       : dir == "Right" ? eng::Vec3{3, 0, 0}
                                        : eng::Vec3{-3, 0, 0};
        eng::Vec3 away{20, 20, 0};
        load({UiJson(), LaserJson({0, 0, 0}, dir), HeroJson(victim == "hero" ? at : away),
              GirlJson(victim == "girl" ? at : away + eng::Vec3{3, 0, 0}),
              EnemyJson(victim == "enemy" ? at : away + eng::Vec3{6, 0, 0})});
        step();
        EXPECT_EQ(bool(PlayerController::Isdead), victim == "hero") << c.name;
        EXPECT_EQ(girl()->Isdead, victim == "girl") << c.name;
        // The hero and the girl die in the frame of the hit, but the enemy's death is a delayed
        // call. It is checked twice, once before the 0.2 s are over and once 0.25 s later.
        EXPECT_FALSE(enemyDead()) << c.name << ": the enemy dies 0.2 s later";
        stepSeconds(0.25f);
        EXPECT_EQ(enemyDead(), victim == "enemy") << c.name;
    }
}

TEST_F(HazardTest, LaserSchedulesTheEnemysDeathOnceWhileItsRayRestsOnHim) {
    load({UiJson(), LaserJson({0, 0, 0}), EnemyJson({0, -3, 0})});
    // The count is taken after load, which has already run a frame with the enemy in the ray, so
    // his death is part of it. Were another call made on each frame, five more steps would raise
    // the count by five.
    const size_t scheduled = app->pendingInvokeCount();  // the first frame's call
    step(5);  // five more frames on the enemy, all inside the 0.2 s delay
    EXPECT_EQ(app->pendingInvokeCount(), scheduled);
    stepSeconds(0.2f);
    EXPECT_TRUE(enemyDead());
}

// Laser, block and hero stand in one column at y 4, 2 and 0, so the hero lives only if the block
// stops the ray. The stone row has no special tag: an ordinary object on layer 0 is enough to
// block, while layer 8 lets the ray through.
TEST_F(HazardTest, PinOrStoneInTheWayBlocksTheLaserButLayerEightDoesNot) {
    struct Case {
        const char* name;
        const char* tag;
        int layer;
        bool heroDies;
    } cases[] = {{"pin", "pin", 0, false},
                 {"stone", "Untagged", 0, false},
                 {"path switch on layer 8", "Untagged", 8, true}};
    for (const Case& c : cases) {
        fresh();
        load({UiJson(), LaserJson({0, 4, 0}), Block("thing", {0, 2, 0}, c.tag, c.layer),
              HeroJson({0, 0, 0})});
        step(3);
        EXPECT_EQ(bool(PlayerController::Isdead), c.heroDies) << c.name;
        auto* line = comp<eng::LineRenderer>("Laser");
        // Point 1 is read next and exists only if the line has two points, so a wrong count must
        // stop the test here.
        ASSERT_EQ(line->positionCount(), 2);
        // Drawn to where it ends: the blocker's top (y 2.15) or the hero's head (y 0.8).
        EXPECT_NEAR(line->GetPosition(1).y, c.heroDies ? 0.8f : 2.15f, 0.02f) << c.name;
    }
}

TEST_F(HazardTest, LaserSparesTheGirlOnceTheLevelIsWon) {
    // The girl starts at x 5, clear of the ray, because load already runs a frame and the laser
    // would kill her before the win could be set. She is moved under it afterwards.
    load({UiJson(), LaserJson({0, 0, 0}), GirlJson({5, -3, 0})});
    UIController::isLevelComplete = true;
    girl()->transform().setPosition({0, -3, 0});
    step(3);
    EXPECT_FALSE(girl()->Isdead);
}

// ---- beams ----

// A beam pointing right (forward turned onto +x). `fields` is appended to its TarvexBeam.
std::string BeamJson(const std::string& fields = "", bool active = true) {
    // The string holds three objects separated by commas, so it fits into a list of objects but
    // not where one value is expected. Extra fields must begin with a comma. They come after the
    // defaults, and the 2D test repeats isRacast2d there, relying on the later value being used.
    return R"({"id":"beam","name":"Beam","active":)" + std::string(active ? "true" : "false") +
           R"(,"rotation":[0,90,0],"components":[
             {"type":"LineRenderer","useWorldSpace":false,"positions":[[0,0,0],[0,0,1]]},
             {"type":"TarvexBeam","MaxBeamLength":6,"beamScale":2,"rayImpact":"#impact",
              "rayMuzzle":"#muzzle","isRacast2d":false)" +
           fields + R"(}]},{"id":"impact","name":"Impact"},{"id":"muzzle","name":"Muzzle"})";
}

TEST_F(HazardTest, BeamThatMeetsNothingIsDrawnFullLengthWithItsImpactAtTheTip) {
    load({UiJson(), BeamJson()});
    step();
    auto* line = comp<eng::LineRenderer>("Beam");
    // The line is in local space, so its length shows along z, while the impact and muzzle objects
    // are measured in the world, where the beam's turn has made that direction x.
    EXPECT_NEAR(line->GetPosition(1).z, 6, 1e-4f);
    EXPECT_NEAR(obj("Impact")->transform().position().x, 6, 1e-3f);
    EXPECT_NEAR(obj("Muzzle")->transform().position().x, 0.1f, 1e-3f);
    // The texture repeats with the length: 6 units times beamScale 2, divided by 10, gives 1.2.
    EXPECT_NEAR(line->textureScale.x, 6 * 2 / 10.0f, 1e-4f);
}

TEST_F(HazardTest, BeamKillsTheHeroItMeetsAndLogsTheHit) {
    load({UiJson(), BeamJson(), HeroJson({4, 0, 0})});
    step();
    EXPECT_TRUE(PlayerController::Isdead);
    EXPECT_TRUE(eng::Log::Contains("hitPoint Name:==Player"));
    auto* beam = comp<TarvexBeam>("Beam");
    EXPECT_NEAR(beam->beamLength, 3.7f, 0.02f);  // to the hero's near side
    // On a hit the impact is pulled back half a unit from the surface: 3.7 - 0.5 = 3.2. With
    // nothing hit it sits at the full length, as the test above shows.
    EXPECT_NEAR(obj("Impact")->transform().position().x, 3.2f, 0.02f);
}

TEST_F(HazardTest, RailGunBeamGivesAFreeBodyOneVelocityChangeOfSevenPerHit) {
    // Gravity is off, so the sideways speed checked below comes from the beam alone.
    load({UiJson(), BeamJson(R"(,"fxType":"RailGun")"),
          R"({"id":"box","name":"Box","position":[3,0,0],"components":[
             {"type":"Rigidbody","useGravity":false},{"type":"BoxCollider"}]})"});
    step();
    auto* body = comp<eng::Rigidbody>("Box");
    step();
    EXPECT_NEAR(body->velocity().x, 7, 0.05f);
    // A push on each frame would have added 7 five more times and brought the speed to 42.
    step(5);  // the ray still rests on it: no further push
    EXPECT_NEAR(body->velocity().x, 7, 0.05f);
}

// The wall stands at x 1 and H2 behind it at x 3. On layer 0 the wall is met first; on layer 8 the
// ray passes it and finds H2. The wall's near side is at 1 - 0.1 = 0.9, beyond the beam length of
// 0.5, so the 2D ray is not cut to MaxBeamLength.
TEST_F(HazardTest, BeamsTwoDRayTellsTheHeroAndSkipsLayerEight) {
    for (int layer : {0, 8}) {
        fresh();
        load({UiJson(), BeamJson(R"(,"isRacast2d":true,"MaxBeamLength":0.5)"),
              R"({"id":"wall","name":"Wall","layer":)" + std::to_string(layer) +
                  R"(,"position":[1,0,0],"components":[{"type":"BoxCollider2D","size":[0.2,2]}]})",
              R"({"id":"h2","name":"H2","tag":"Player","position":[3,0,0],"components":[
                 {"type":"BoxCollider2D"}]})"});
        step();
        auto* beam = comp<TarvexBeam>("Beam");
        // The name is read through the hit's object next, so a miss has to stop the test here.
        ASSERT_TRUE(beam->hit2d) << layer;
        EXPECT_EQ(beam->hit2d.object->name(), layer == 8 ? "H2" : "Wall");
    }
}

TEST_F(HazardTest, PooledBeamRunsOneFrameTimerAndStopsItWhenTakenBack) {
    // The beam in the scene is inactive and serves as the template; the pool hands out copies of
    // it, and the checks look at the copy.
    load({UiJson(), BeamJson(R"(,"BeamFrames":["Beam","Laser","Rope"],"FrameStep":0.1)", false)});
    auto& pool = app->Get<eng::SpawnPool>();
    auto& timers = app->Get<eng::EffectTimers>();
    eng::Object* beamObj = pool.Spawn(*obj("Beam"), {0, 0, 0}, eng::Quat::Euler({0, 90, 0}));
    auto* beam = beamObj->GetComponent<TarvexBeam>();
    auto* line = beamObj->GetComponent<eng::LineRenderer>();
    EXPECT_EQ(line->texture, "Beam");
    // frameNo is the index of the frame to show next: texture 0 is on the line, so it reads 1.
    // Taking the beam back sets it to 0 again.
    EXPECT_EQ(beam->frameNo, 1);
    EXPECT_NE(beam->FrameTimerID, -1);
    stepSeconds(0.11f);
    EXPECT_EQ(line->texture, "Laser");
    beam->Animate();  // again while out: the timer is replaced, not doubled
    EXPECT_EQ(timers.runningCount(), 1u);
    pool.Despawn(*beamObj);
    // -1 stands for no timer. A timer left running would go on changing the texture of an idle
    // copy, and the next hand-out would add a second one.
    EXPECT_EQ(beam->FrameTimerID, -1);
    EXPECT_EQ(beam->frameNo, 0);
    EXPECT_EQ(timers.runningCount(), 0u);
    EXPECT_FALSE(beamObj->activeSelf());
    EXPECT_EQ(pool.Spawn(*obj("Beam"), {}, {}), beamObj) << "the idle copy is handed out again";
    EXPECT_EQ(timers.runningCount(), 1u);
    EXPECT_EQ(pool.copiesOf(*obj("Beam")), 1);
}

TEST_F(HazardTest, PlasmaBeamHumsWhileOutAndClosesWhenTakenBack) {
    load({UiJson(), BeamJson(R"(,"fxType":"PlasmaBeam")", false)});
    auto& pool = app->Get<eng::SpawnPool>();
    auto& audio = app->Get<eng::AudioSystem>();
    eng::Object* beamObj = pool.Spawn(*obj("Beam"), {0, 0, 0}, {});
    step();
    EXPECT_TRUE(audio.isPlaying("PlasmaLoop"));
    pool.Despawn(*beamObj);
    step();
    EXPECT_FALSE(audio.isPlaying("PlasmaLoop"));
    EXPECT_EQ(plays("PlasmaClose"), 1);
    // The same template is handed out again, so the count of 2 shows that the hum starts anew each
    // time and is not played again on every frame in between.
    pool.Spawn(*obj("Beam"), {0, 0, 0}, {});
    step();
    EXPECT_EQ(plays("PlasmaLoop"), 2) << "one hum per hand-out";
}

// ---- stones ----

std::string StoneJson(eng::Vec3 pos) {
    // The body is free from the start, so the stone falls as soon as it is loaded, unlike the
    // bomb. It begins with FreezeRotation, so both outcomes, FreezeAll on a base and None on a
    // character, are real changes.
    return R"({"id":"stone","name":"Stone","position":)" + chartest::Vec(pos) +
           R"(,"components":[{"type":"Rigidbody","constraints":"FreezeRotation"},
             {"type":"SphereCollider","radius":0.4},{"type":"CheckStoneCollision"}]})";
}

TEST_F(HazardTest, StoneKillsTheHeroOrEnemyItLandsOnAndRestsOnBases) {
    struct Case {
        const char* name;
        const char* below;
        bool heroDies, enemyDies;
        int stoneSounds, shockSounds;
    } cases[] = {{"hero", "hero", true, false, 1, 1},
                 {"enemy", "enemy", false, true, 1, 1},
                 {"base", "base", false, false, 1, 0}};
    for (const Case& c : cases) {
        fresh();
        std::string below = c.below;
        std::vector<std::string> objs{HazardSounds(), UiJson(), StoneJson({0, 3, 0}),
                                      HeroJson({8, 0.8f, 0}), EnemyJson({-8, 0.8f, 0})};
        if (below == "base") objs.push_back(BaseJson("floor", {0, 0, 0}, {3, 0.4f, 2}));
        if (below == "hero") objs[3] = HeroJson({0, 0.8f, 0});
        if (below == "enemy") objs[4] = EnemyJson({0, 0.8f, 0});
        load(objs);
        eng::Object* stone = obj("Stone");
        // Stepping stops in the frame of the first sound, because the stone is gone 0.2 s after
        // its contact and a fixed wait could overrun that. The limit of 100 frames keeps a stone
        // that hits nothing from looping forever.
        for (int i = 0; i < 100 && plays("Stone") == 0; ++i)
            step();
        EXPECT_EQ(bool(PlayerController::Isdead), c.heroDies) << c.name;
        EXPECT_EQ(plays("Stone"), c.stoneSounds) << c.name;
        EXPECT_EQ(plays("Shock"), c.shockSounds) << c.name;
        EXPECT_EQ(stone->GetComponent<eng::Rigidbody>()->constraints(),
                  below == "base" ? eng::RigidbodyConstraints::FreezeAll
                                  : eng::RigidbodyConstraints::None)
            << c.name;
        EXPECT_TRUE(stone->activeSelf()) << c.name;
        stepSeconds(0.25f);
        EXPECT_FALSE(stone->activeSelf()) << c.name << ": gone 0.2 s after the contact";
        // The enemy is checked only after the extra 0.25 s, whereas the hero's death is expected
        // in the frame of the contact.
        EXPECT_EQ(enemyDead(), c.enemyDies) << c.name;
    }
}

}  // namespace
