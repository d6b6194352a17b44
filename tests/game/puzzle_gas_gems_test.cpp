// The gas reaction (on a gem, the girl and the hero's follower) and the gem pile's push, with
// the real particle systems and physics worlds.
#include <gtest/gtest.h>

#include "tests/game/puzzle_support.h"

using namespace puzzletest;
using chartest::GirlJson;
using chartest::HeroJson;

namespace {

// A gas cloud above the origin, streaming straight down.
std::string GasJson(eng::Vec3 pos = {0, 2, 0}) {
    return R"({"id":"gas","name":"Gas","position":)" + Vec(pos) +
           R"(,"components":[{"type":"ParticleSystem","rateOverTime":40,"startSpeed":5,
             "startLifetime":3,"direction":[0,-1,0],"spreadAngle":0},{"type":"GasPoison"}]})";
}

// A 2D receiver of the gas: kinematic body, circle, optional mesh renderer.
std::string Receiver(const std::string& name, const std::string& tag, const std::string& fields,
                     bool mesh = true) {
    return R"({"id":"r","name":")" + name + R"(","tag":")" + tag +
           R"(","components":[{"type":"Rigidbody2D","isKinematic":true},
             {"type":"CircleCollider2D","radius":0.3},)" +
           (mesh ? R"({"type":"MeshRenderer"},)" : "") + R"({"type":"CheckCollision")" + fields +
           "}]}";
}

class GasTest : public PuzzleWorld {
protected:
    // Steps until the receiver counts its first hit; returns false if it never comes.
    bool untilFirstHit(const std::string& name) {
        for (int i = 0; i < 100; ++i) {
            if (comp<CheckCollision>(name)->hits > 0) return true;
            step();
        }
        return false;
    }
    bool gasAlive() { return app->scene().Find("Gas") != nullptr; }
};

TEST_F(GasTest, GasOnAGemBurnsItFailsOnceAndVanishesSoonAfter) {
    load({chartest::UiJson(), Receiver("Gem", "Gems", ""), GasJson()});
    ASSERT_TRUE(untilFirstHit("Gem"));
    EXPECT_EQ(comp<eng::MeshRenderer>("Gem")->currentColor(), eng::Color(0, 0, 0, 1));
    EXPECT_TRUE(UIController::IsLevelFail);
    EXPECT_TRUE(ui()->IsInvoking("ShowLevelFail"));
    stepSeconds(0.34f);
    EXPECT_TRUE(gasAlive());
    stepSeconds(0.1f);
    EXPECT_FALSE(gasAlive());  // 0.2 s to DestroySelf, 0.2 s more to the removal
    EXPECT_EQ(comp<CheckCollision>("Gem")->hits, 1);
    stepSeconds(2.2f);
    EXPECT_FALSE(ui()->IsInvoking("ShowLevelFail"));  // ran 2.5 s after the hit
}

TEST_F(GasTest, GemWithoutMeshRendererKeepsItsColourAndDeclaresNothing) {
    load({chartest::UiJson(), Receiver("Gem", "Gems", "", false), GasJson()});
    ASSERT_TRUE(untilFirstHit("Gem"));
    EXPECT_FALSE(UIController::IsLevelFail);
    stepSeconds(0.5f);
    EXPECT_FALSE(gasAlive());  // the cloud still goes
}

TEST_F(GasTest, GasOnTheGirlKillsHerAfterAFifthOfASecondAndTheCloudGoes) {
    load(
        {chartest::UiJson(), GirlJson({4, 0, 0}), Receiver("GirlCollider", "Girl", ""), GasJson()});
    ASSERT_TRUE(untilFirstHit("GirlCollider"));
    stepSeconds(0.14f);
    EXPECT_FALSE(girl()->Isdead);
    stepSeconds(0.08f);
    EXPECT_TRUE(girl()->Isdead);
    stepSeconds(0.22f);
    EXPECT_FALSE(gasAlive());
}

// The follower (larger than the hero's own body, so that the gas meets it first) deactivates
// itself the frame after the hero's death, which ends the removal it
// started: that cloud stays, and later particles are ignored.
TEST_F(GasTest, GasOnTheHeroFollowerKillsHimAndTheCloudStays) {
    std::string follower = R"([{"id":"hp","name":"HeroProxy","tag":"Player",
        "components":[{"type":"Rigidbody2D","isKinematic":true},
          {"type":"BoxCollider2D","size":[0.8,1.8]},
          {"type":"CheckCollision","isFollowPlayer":true}]}])";
    load({chartest::UiJson(), HeroJson({0, -0.5f, 0}, "", follower), GasJson({0, 2.5f, 0})});
    ASSERT_TRUE(untilFirstHit("HeroProxy"));
    stepSeconds(0.14f);
    EXPECT_FALSE(PlayerController::Isdead);
    stepSeconds(0.08f);
    EXPECT_TRUE(PlayerController::Isdead);
    step();
    EXPECT_FALSE(obj("HeroProxy")->activeSelf());
    stepSeconds(1);
    EXPECT_TRUE(gasAlive());
    EXPECT_EQ(comp<CheckCollision>("HeroProxy")->hits, 1);
}

TEST_F(GasTest, RemovalRunsOnlyOnce) {
    load({Plain("gasobj", R"([{"type":"GasPoison"}])"), Plain("host")});
    auto* gas = comp<GasPoison>("gasobj");
    auto* host = obj("host")->AddComponent<CheckCollision>();
    host->StartRoutine(gas->DestroyGradually());
    host->StartRoutine(gas->DestroyGradually());
    EXPECT_TRUE(gas->isOnce);
    EXPECT_EQ(app->routineCount(), 1u);
    stepSeconds(0.25f);
    EXPECT_EQ(app->scene().Find("gasobj"), nullptr);
}

// ---- gem piles ----

std::string Pile2D() {
    auto gem = [](const std::string& name, float x) {
        return R"({"name":")" + name + R"(","tag":"Gems","position":[)" + std::to_string(x) +
               R"(,0,0],"components":[{"type":"Rigidbody2D","isKinematic":true,"gravityScale":0,
                 "constraints":"FreezeAll"},{"type":"CircleCollider2D","radius":0.15},
                 {"type":"CheckCollision"}]})";
    };
    return R"({"id":"pile","name":"Pile","components":[{"type":"GemController"}],"children":[)" +
           gem("A", 0) + "," + gem("B", 1) + "]}";
}

TEST_F(GasTest, PushedPileFreesItsTwoDGemsAndSpeedsThemUpEveryFrame) {
    load({Pile2D()});
    auto* pile = comp<GemController>("Pile");
    EXPECT_EQ(GemController::instance.get(), pile);
    auto* a = comp<eng::Rigidbody2D>("Pile/A");
    pile->Startactionnow = true;
    step();
    EXPECT_FALSE(a->isKinematic());
    EXPECT_TRUE(a->simulated());
    EXPECT_EQ(a->constraints(), eng::RigidbodyConstraints2D::None);
    step(25);  // an impulse of 0.5 every frame on a body of mass 1, no gravity
    EXPECT_NEAR(a->velocity().y, -12.5f, 0.6f);
    EXPECT_NEAR(comp<eng::Rigidbody2D>("Pile/B")->velocity().y, -12.5f, 0.6f);
}

TEST_F(GasTest, FallGemsReleasesWithoutAPush) {
    load({Pile2D()});
    comp<GemController>("Pile")->FallGems();
    step(10);
    auto* a = comp<eng::Rigidbody2D>("Pile/A");
    EXPECT_FALSE(a->isKinematic());
    EXPECT_EQ(a->constraints(), eng::RigidbodyConstraints2D::None);
    EXPECT_NEAR(a->velocity().y, 0, 1e-4f);
}

// Two 3D gems pushed down; the one above a pin touches it and stops the whole pile.
TEST_F(GasTest, ThreeDGemTouchingAPinStopsThePilesPush) {
    auto gem = [](const std::string& name, float x) {
        return R"({"name":")" + name + R"(","tag":"Gems","position":[)" + std::to_string(x) +
               R"(,0,0],"components":[{"type":"Rigidbody","useGravity":false,"isKinematic":true},
                 {"type":"SphereCollider","radius":0.15},{"type":"CheckCollision"}]})";
    };
    load({R"({"id":"pile","name":"Pile","components":[{"type":"GemController"}],"children":[)" +
              gem("A", 0) + "," + gem("B", 2) + "]}",
          R"({"name":"Pin","tag":"pin","position":[0,-1,0],"components":[
              {"type":"BoxCollider","size":[1,0.3,1]}]})"});
    auto* pile = comp<GemController>("Pile");
    pile->Startactionnow = true;
    auto* a = comp<eng::Rigidbody>("Pile/A");
    auto* b = comp<eng::Rigidbody>("Pile/B");
    step(5);
    EXPECT_FALSE(a->isKinematic());
    EXPECT_LT(b->velocity().y, -1.5f);  // 20 units/s^2 every frame
    for (int i = 0; i < 60 && pile->Startactionnow; ++i)
        step();
    EXPECT_FALSE(pile->Startactionnow);
    EXPECT_EQ(a->constraints(), eng::RigidbodyConstraints::FreezeAll);
    float vb = b->velocity().y;
    step(10);
    EXPECT_NEAR(b->velocity().y, vb, 1e-3f);  // no more push on the other gem either
}

TEST_F(GasTest, ThreeDGemLandingOnABaseIsHeldUntilThePushResumes) {
    load({R"({"id":"pile","name":"Pile","components":[{"type":"GemController"}],"children":[
            {"name":"A","tag":"Gems","components":[{"type":"Rigidbody","useGravity":false},
              {"type":"SphereCollider","radius":0.15},{"type":"CheckCollision"}]}]})",
          R"({"name":"Floor","tag":"Base","position":[0,-0.5,0],"components":[
              {"type":"BoxCollider","size":[2,0.3,1]}]})"});
    auto* a = comp<eng::Rigidbody>("Pile/A");
    a->setVelocity({0, -3, 0});
    for (int i = 0; i < 30 && !a->isKinematic(); ++i)
        step();
    EXPECT_TRUE(a->isKinematic());
    EXPECT_EQ(a->constraints(), eng::RigidbodyConstraints::FreezeAll);
    comp<GemController>("Pile")->Startactionnow = true;
    step();
    EXPECT_FALSE(a->isKinematic());  // the pile's push releases it again
}

}  // namespace
