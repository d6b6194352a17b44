// Ropes, weights and cutters: the chain built from its template hangs in a line under its hook,
// the weight hangs below its last link and drops when cut; one cut per cutter; missing parts.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/physics/Physics2D.h"
#include "game/puzzle/RopeCutters.h"
#include "game/puzzle/Ropes.h"
#include "game/puzzle/Weights.h"
#include "tests/game/puzzle_support.h"

using namespace puzzletest;

namespace {

// A hook at (0, 5); links 0.5 long hanging by hinges from the end of the one above; a weight of
// mass 5. The template's own automatic anchor is on, which the rope must switch off.
std::string RopeJson(int links, bool withHook = true) {
    std::string hook = withHook ? R"("hook":"#hook/Rigidbody2D",)" : "";
    return R"({"id":"hook","name":"Hook","position":[0,5,0],"components":[
               {"type":"Rigidbody2D","bodyType":"Static"}]},
             {"id":"rope","name":"Rope","position":[0,5,0],"components":[
               {"type":"Ropes",)" +
           hook + R"("linkPrefab":"#link","weigth":"#weight/Weights","links":)" +
           std::to_string(links) + R"(}],
              "children":[{"id":"link","name":"Link","active":false,"position":[0,-0.5,0],
                "components":[{"type":"Rigidbody2D","mass":0.5},
                  {"type":"HingeJoint2D","anchor":[0,0.25],"connectedAnchor":[0,-0.25],
                   "autoConfigureConnectedAnchor":true}]},
               {"id":"cutter","name":"Cutter","position":[1,3,0],"components":[
                 {"type":"BoxCollider","size":[1,1,1]},
                 {"type":"RopeCutters","Object":"#link"}]}]},
             {"id":"weight","name":"Weight","position":[0,2,0],"components":[
               {"type":"Rigidbody2D","mass":5},{"type":"BoxCollider2D","size":[0.6,0.6]},
               {"type":"Weights"}]})";
}

class RopeTest : public PuzzleWorld {
protected:
    void loadRope(int links, bool withHook = true) {
        load({chartest::UiJson(), SoundJson(), RopeJson(links, withHook)});
    }
    Ropes* rope() { return comp<Ropes>("Rope"); }
    eng::Rigidbody2D* weightBody() { return comp<eng::Rigidbody2D>("Weight"); }
};

TEST_F(RopeTest, ChainHangsInALineUnderItsHookWithTheWeightBelowTheLastLink) {
    loadRope(4);
    ASSERT_EQ(rope()->chain().size(), 4u);
    stepSeconds(2);
    for (size_t i = 0; i < 4; ++i) {
        eng::Vec3 p = rope()->chain()[i]->transform().position();
        EXPECT_NEAR(p.x, 0, 0.05f) << "link " << i;
        EXPECT_NEAR(p.y, 4.5f - 0.5f * float(i), 0.05f) << "link " << i;
        EXPECT_TRUE(rope()->chain()[i]->activeSelf());
        EXPECT_EQ(rope()->chain()[i]->transform().parent(), &obj("Rope")->transform());
    }
    // 0.6 below the last link's origin.
    EXPECT_NEAR(obj("Weight")->transform().position().y, 3.0f - 0.6f, 0.05f);
    auto* joint = comp<Weights>("Weight")->ropeJoint();
    ASSERT_NE(joint, nullptr);
    EXPECT_FALSE(joint->autoConfigureConnectedAnchor);
    EXPECT_EQ(joint->connectedBody.get(), rope()->chain()[3]->GetComponent<eng::Rigidbody2D>());
}

TEST_F(RopeTest, CutterDropsTheWeightOnceAndTheChainStaysHanging) {
    loadRope(3);
    stepSeconds(1);
    tap("Rope/Cutter");
    EXPECT_FALSE(comp<Weights>("Weight")->ropeJoint()->enabled());
    const float v = weightBody()->velocity().y;
    EXPECT_LT(v, -90) << "an impulse of 500 on a weight of mass 5";
    EXPECT_EQ(plays("RopeCut"), 1);
    tap("Rope/Cutter");  // a second tap on the same cutter does nothing
    EXPECT_GT(weightBody()->velocity().y, v - 1);
    EXPECT_EQ(plays("RopeCut"), 1);
    stepSeconds(0.5f);
    EXPECT_LT(obj("Weight")->transform().position().y, -20);
    EXPECT_NEAR(rope()->chain()[2]->transform().position().y, 3.5f, 0.1f) << "chain stays";
}

TEST_F(RopeTest, LinkCountsAtTheEdges) {
    loadRope(1);
    EXPECT_EQ(rope()->chain().size(), 1u);
    stepSeconds(1);
    EXPECT_NEAR(obj("Weight")->transform().position().y, 4.5f - 0.6f, 0.05f);

    TearDown();
    SetUp();
    loadRope(0);
    EXPECT_TRUE(rope()->chain().empty());
    EXPECT_EQ(comp<Weights>("Weight")->ropeJoint(), nullptr);
    stepSeconds(0.5f);
    EXPECT_LT(obj("Weight")->transform().position().y, 1) << "nothing holds it";
}

TEST_F(RopeTest, MissingHookOrRopeLogsOneLineNamingTheObject) {
    loadRope(3, false);
    EXPECT_TRUE(rope()->chain().empty());
    int lines = 0;
    for (auto& l : eng::Log::Lines())
        if (l.text.rfind("Ropes on Rope:", 0) == 0) ++lines;
    EXPECT_EQ(lines, 1);

    // A cutter whose target's parent carries no rope.
    comp<RopeCutters>("Rope/Cutter")->Object = &obj("Hook")->transform();
    tap("Rope/Cutter");
    tap("Rope/Cutter");
    lines = 0;
    for (auto& l : eng::Log::Lines())
        if (l.text.rfind("RopeCutters on Rope/Cutter:", 0) == 0) ++lines;
    EXPECT_EQ(lines, 1);
}

}  // namespace
