// The puzzle templates carry what their rules need: pins that slide, hide and can be tapped
// through the drops, drops with their tags, stand-ins that follow, gas that removes itself.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/physics/ParticleSystem.h"
#include "game/puzzle/LavaParticle.h"
#include "tests/game/puzzle_support.h"

using namespace puzzletest;

namespace {

// Loads the puzzle templates one at a time and checks that they carry the tags, components and
// flags the puzzle rules rely on. The include helper places a template in a scene as the object T,
// and the tests inspect that object directly. Tests that go through several templates rebuild the
// app in between, so pointers taken from one round must not be used in the next. Two checks go
// beyond the stored data: picking a pin behind a drop, and letting time pass over an unstarted gem
// pile.
class TemplateTest : public PuzzleWorld {
protected:
    eng::Object* include(const std::string& file) {
        load({R"({"include":"templates/)" + file + R"(","id":"t","name":"T"})"});
        return obj("T");
    }
};

TEST_F(TemplateTest, PinsSlideHideAndTakeTapsInFrontOfDrops) {
    for (const char* file : {"PinSideways.json", "PinUpright.json"}) {
        SCOPED_TRACE(file);
        // The old app is destroyed before SetUp builds the next one, so the second template does
        // not share a world with the first.
        app.reset();
        SetUp();
        eng::Object* pin = include(file);
        auto* latch = pin->GetComponent<Slidelatch>();
        ASSERT_NE(latch, nullptr);
        EXPECT_EQ(pin->tag(), "pin");
        ASSERT_TRUE(latch->Anim);
        EXPECT_TRUE(latch->Anim->HasTrigger("move"));
        EXPECT_TRUE(latch->Anim->HasTrigger("lock"));
        EXPECT_TRUE(latch->Pinobj);  // so the pull hides it and runs the delayed consequences
        EXPECT_NE(pin->GetComponent<eng::BoxCollider2D>(), nullptr);  // holds drops
        bool solid = false, tapArea = false;
        for (auto* box : pin->GetComponents<eng::BoxCollider>()) {
            if (box->isTrigger) {
                // Takes the smaller side, so the same test serves sideways and upright pins. A
                // trigger of 3 by 1 gives 1 and passes; one of 3 by 0.3 would fail.
                tapArea = std::min(box->size.x, box->size.y) >= 0.8f;
            } else {
                solid = true;
            }
        }
        EXPECT_TRUE(solid);
        EXPECT_TRUE(tapArea);
        // A drop lying on the middle of the pin does not take the tap.
        load({R"({"include":"templates/)" + std::string(file) + R"(","id":"t","name":"T"})",
              R"({"name":"Drop","components":[{"type":"CircleCollider2D","radius":0.2}]})"});
        // The drop has no position in its JSON and so sits at the origin, the very point being
        // picked. T is looked up again because the scene was loaded anew.
        EXPECT_EQ(app->PickAt(app->camera().WorldToScreen({0, 0, 0})), obj("T"));
    }
}

TEST_F(TemplateTest, DropsCarryTheirTagsAndLavaBurns) {
    eng::Object* lava = include("LavaDrop.json");
    EXPECT_EQ(lava->tag(), "Lava");
    EXPECT_NE(lava->GetComponent<LavaParticle>(), nullptr);
    EXPECT_NE(lava->GetComponent<eng::Rigidbody2D>(), nullptr);
    app.reset();
    SetUp();
    eng::Object* water = include("WaterDrop.json");
    EXPECT_EQ(water->tag(), "Water");
    EXPECT_EQ(water->GetComponent<LavaParticle>(), nullptr);
}

TEST_F(TemplateTest, LavaEffectsStayOutOfTheGasRulesAndGasCanRemoveItself) {
    for (const char* file : {"LavaGlow.json", "LavaSmoke.json"}) {
        app.reset();
        SetUp();
        auto* ps = include(file)->GetComponent<eng::ParticleSystem>();
        ASSERT_NE(ps, nullptr) << file;
        // The gas template below must have this switched on; the two lava effects must not, which
        // keeps their particles out of collision handling.
        EXPECT_FALSE(ps->collision) << file;
    }
    app.reset();
    SetUp();
    eng::Object* gas = include("GasCloud.json");
    EXPECT_NE(gas->GetComponent<GasPoison>(), nullptr);
    EXPECT_TRUE(gas->GetComponent<eng::ParticleSystem>()->collision);
}

// One template with its expected tag and follow flags; the girl's row has both flags false.
struct StandIn {
    const char* file;
    const char* tag;
    bool followsHero, followsEnemy;
};

TEST_F(TemplateTest, StandInsFollowTheirCharacterAsTriggers) {
    for (const StandIn& k : {StandIn{"HeroFollower.json", "Player", true, false},
                             StandIn{"EnemyFollower.json", "Enemy", false, true},
                             StandIn{"GirlCollider.json", "Girl", false, false}}) {
        SCOPED_TRACE(k.file);
        app.reset();
        SetUp();
        eng::Object* o = include(k.file);
        EXPECT_EQ(o->tag(), k.tag);
        auto* cc = o->GetComponent<CheckCollision>();
        ASSERT_NE(cc, nullptr);
        EXPECT_EQ(cc->isFollowPlayer, k.followsHero);
        EXPECT_EQ(cc->isFollowEnemy, k.followsEnemy);
        auto* body = o->GetComponent<eng::Rigidbody2D>();
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(body->isKinematic());
        EXPECT_TRUE(o->GetComponent<eng::Collider2D>()->isTrigger);
    }
}

TEST_F(TemplateTest, GemPilesHoldTheirGemsUntilStarted) {
    for (const char* file : {"GemPile2D.json", "GemPile3D.json"}) {
        SCOPED_TRACE(file);
        app.reset();
        SetUp();
        eng::Object* pile = include(file);
        ASSERT_NE(pile->GetComponent<GemController>(), nullptr);
        // An assertion that ends the test, because the first child is read further down.
        ASSERT_GT(pile->transform().childCount(), 0);
        for (eng::Transform* g : pile->transform().children()) {
            EXPECT_EQ(g->object().tag(), "Gems");
            EXPECT_NE(g->object().GetComponent<CheckCollision>(), nullptr);
            EXPECT_NE(g->object().GetComponent<eng::MeshRenderer>(), nullptr);  // can burn
        }
        eng::Vec3 before = pile->transform().GetChild(0)->position();
        // Half a second of free fall at ordinary gravity would be more than one unit, so the
        // tolerance of 0.0001 leaves no doubt that the gems are held.
        stepSeconds(0.5f);
        EXPECT_NEAR(pile->transform().GetChild(0)->position().y, before.y, 1e-4f);
    }
}

}  // namespace
