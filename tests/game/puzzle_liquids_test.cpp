// Liquid spawners and drops: the grid with its glow and smoke cells, the pipe, the pour of
// copies, lava burning what it touches, gas removing water drops.
#include <gtest/gtest.h>

#include "game/puzzle/Createwater.h"
#include "game/puzzle/LavaParticle.h"
#include "game/puzzle/WaterCollision.h"
#include "tests/game/puzzle_support.h"

using namespace puzzletest;

namespace {

// Templates live under an inactive holder so that they take no part in the level themselves.
std::string Templates() {
    // The templates are active themselves and only their holder is off, so a copy placed under an
    // active parent is active at once. The drop's radius of 0.4 leaves a gap of 0.2 between
    // neighbours one unit apart, so a new grid does not push itself apart.
    return R"({"id":"templates","name":"Templates","active":false,"children":[
      {"id":"drop","name":"Drop","tag":"Water","components":[
        {"type":"Rigidbody2D"},{"type":"CircleCollider2D","radius":0.4}]},
      {"id":"glow","name":"Glow"},
      {"id":"smoke","name":"Smoke"}]})";
}

// The extra fields come last and must begin with a comma. The pipe test repeats isPipe there,
// relying on the later value being used.
std::string Spawner(const std::string& type, int rows, int columns, const std::string& extra = "") {
    return R"({"id":"pool","name":"Pool","position":[1,2,0],"components":[
      {"type":"WaterCreator","waterParticle":"#drop","lavaParticleRef":"#glow",
       "lavaSmokeRef":"#smoke","waterContainer":"#pipe","isPipe":false,"_liquidType":")" +
           type + R"(","rows":)" + std::to_string(rows) + R"(,"columns":)" +
           std::to_string(columns) + extra + R"(}]},
      {"id":"pipe","name":"Pipe"})";
}

class LiquidTest : public PuzzleWorld {
protected:
    eng::Transform& pool() { return obj("Pool")->transform(); }
    // Cells (column, row) of grid drops that carry a child named `effect`.
    std::vector<std::pair<int, int>> cellsWith(const std::string& effect) {
        // A drop is recognised by the name its effect's copy gets, the template's name plus
        // "(Clone)". Rounding recovers the cell although the drop has fallen a little: a height of
        // 2.97 still gives row 3.
        std::vector<std::pair<int, int>> out;
        for (eng::Transform* d : pool().children())
            for (eng::Transform* e : d->children())
                if (e->object().name() == effect + "(Clone)")
                    out.push_back({int(std::lround(d->localPosition().x)),
                                   int(std::lround(d->localPosition().y))});
        return out;
    }
};

TEST_F(LiquidTest, WaterGridFillsRowByRowOneUnitApartWithStrongerGravity) {
    load({Templates(), Spawner("water", 3, 4, R"(,"GScale":0.5)")});
    ASSERT_EQ(pool().childCount(), 12);
    // Children are in the order of their creation, row by row: drop 6 of a grid four wide has
    // column 6 % 4 = 2 and row 6 / 4 = 1.
    for (int i = 0; i < 12; ++i) {
        eng::Transform* d = pool().GetChild(i);
        // Placed at (column, row); one physics step of falling has passed since.
        EXPECT_NEAR(d->localPosition().x, float(i % 4), 1e-4f) << i;
        EXPECT_NEAR(d->localPosition().y, float(i / 4), 0.05f) << i;
        // Grid drops get ten times GScale: 0.5 becomes 5 here, and 2 becomes 20 in the lava test.
        EXPECT_FLOAT_EQ(d->object().GetComponent<eng::Rigidbody2D>()->gravityScale, 5);
        EXPECT_EQ(d->childCount(), 0);
        EXPECT_EQ(d->object().GetComponent<WaterCollision>(), nullptr);
        EXPECT_TRUE(d->object().activeInHierarchy());
    }
    EXPECT_EQ(WaterCreator::instance.get(), comp<WaterCreator>("Pool"));
}

// The component is added to the copies by the spawner, since the template has none; the plain
// water test above checks that it stays absent without isGasLevel.
TEST_F(LiquidTest, WaterInAGasLevelGetsTheGasRuleOnEveryDrop) {
    load({Templates(), Spawner("water", 2, 3, R"(,"isGasLevel":true)")});
    ASSERT_EQ(pool().childCount(), 6);
    for (eng::Transform* d : pool().children())
        EXPECT_NE(d->object().GetComponent<WaterCollision>(), nullptr);
}

// Both cells are written as column first, then row, while the grid's size gives rows first.
struct EffectCase {
    int rows, columns;
    std::pair<int, int> glow, smoke;
};

// Glow and smoke share the middle column, columns / 2 rounded down: 4 and 5 columns give 2, 3 give
// 1, 1 gives 0. The glow sits in the last row and the smoke in row 0, so a single row puts both on
// one drop, as the 1x3 case shows.
TEST_F(LiquidTest, LavaGridCarriesGlowAndSmokeOnTheirCells) {
    for (const EffectCase& k :
         {EffectCase{4, 4, {2, 3}, {2, 0}}, EffectCase{6, 5, {2, 4}, {2, 0}},
          EffectCase{1, 3, {1, 0}, {1, 0}}, EffectCase{2, 1, {0, 1}, {0, 0}}}) {
        SCOPED_TRACE(std::to_string(k.rows) + "x" + std::to_string(k.columns));
        // The old world is released before SetUp builds the next one, so no pool from an earlier
        // case is left to be counted.
        app.reset();
        SetUp();
        load({Templates(), Spawner("lava", k.rows, k.columns, R"(,"GScale":2)")});
        EXPECT_EQ(pool().childCount(), k.rows * k.columns);
        EXPECT_EQ(cellsWith("Glow"), (std::vector<std::pair<int, int>>{k.glow}));
        EXPECT_EQ(cellsWith("Smoke"), (std::vector<std::pair<int, int>>{k.smoke}));
        EXPECT_FLOAT_EQ(pool().GetChild(0)->object().GetComponent<eng::Rigidbody2D>()->gravityScale,
                        20);
    }
}

// Three spawners share one scene: a 3 by 3 grid without glow or smoke references, one with no rows
// and one with a negative column count. The last two must create nothing rather than fail.
TEST_F(LiquidTest, LavaWithoutEffectTemplatesAndEmptyGridsStayPlain) {
    load({Templates(),
          R"({"id":"pool","name":"Pool","components":[{"type":"WaterCreator",
             "waterParticle":"#drop","isPipe":false,"rows":3,"columns":3}]})",
          R"({"id":"none","name":"None","components":[{"type":"WaterCreator",
             "waterParticle":"#drop","isPipe":false,"rows":0,"columns":5}]})",
          R"({"id":"neg","name":"Neg","components":[{"type":"WaterCreator",
             "waterParticle":"#drop","isPipe":false,"rows":4,"columns":-2}]})"});
    EXPECT_EQ(pool().childCount(), 9);
    for (eng::Transform* d : pool().children())
        EXPECT_EQ(d->childCount(), 0);
    EXPECT_EQ(obj("None")->transform().childCount(), 0);
    EXPECT_EQ(obj("Neg")->transform().childCount(), 0);
}

TEST_F(LiquidTest, PipeEmitsADropEveryFifthOfASecondThatLivesFiveSeconds) {
    // With no rows or columns the grid adds no drops, so whatever hangs under the pipe was
    // emitted.
    load({Templates(), Spawner("water", 0, 0, R"(,"isPipe":true)")});  // one frame has run
    eng::Transform& pipe = obj("Pipe")->transform();
    // Frames last 0.02 s, so together with the one run by load this makes 9 x 0.02 = 0.18 s, just
    // short of the first drop at 0.2 s.
    step(8);  // 0.18 s
    EXPECT_EQ(pipe.childCount(), 0);
    step(3);  // 0.24 s
    ASSERT_EQ(pipe.childCount(), 1);
    eng::Transform* d = pipe.GetChild(0);
    EXPECT_EQ(d->localScale(), eng::Vec3(2.5f, 2.5f, 2.5f));
    EXPECT_FLOAT_EQ(d->object().GetComponent<eng::Rigidbody2D>()->gravityScale, 1);
    EXPECT_NEAR(d->position().x, 1, 1e-3f);  // born at the spawner
    stepSeconds(1.76f);                      // 2 s: one drop per 0.2 s, at most one a frame
    // 2 s at one drop per 0.2 s gives 10. The range allows one fewer, since a drop can only appear
    // on a frame and may slip to the next one.
    EXPECT_GE(pipe.childCount(), 9);
    EXPECT_LE(pipe.childCount(), 10);
    stepSeconds(6);  // drops live 5 s, so about 25 stay alive
    // 5 s of life at 0.2 s apart gives 25. If each interval slips by one frame to 0.22 s, 5 / 0.22
    // leaves 22, which is the lower bound.
    EXPECT_GE(pipe.childCount(), 22);
    EXPECT_LE(pipe.childCount(), 25);
}

TEST_F(LiquidTest, HideLavaAndWaterTakesTheWholeGridAway) {
    load({Templates(), Spawner("lava", 2, 2)});
    // The call by name is queued even with no delay, so a frame has to run before the pool is off.
    comp<WaterCreator>("Pool")->Invoke("HideLavaAndWater", 0);
    step();
    EXPECT_FALSE(obj("Pool")->activeSelf());
    for (eng::Transform* d : pool().children())
        EXPECT_FALSE(d->object().activeInHierarchy());
}

TEST_F(LiquidTest, PourDropsItsCopiesTenMillisecondsApartBesideTheSpout) {
    load({Templates(), R"({"id":"spout","name":"Spout","position":[2,3,0],"components":[
          {"type":"Createwater","Watersample":"#drop","LiquidCount":25}]})"});
    auto copies = [&] {
        // Copies of the pour have no parent, so they are counted among the scene's roots. The
        // template sits under its holder and is not one of them.
        int n = 0;
        for (eng::Object* r : app->scene().roots())
            if (r->name() == "Drop(Clone)") ++n;
        return n;
    };
    EXPECT_GE(copies(), 1);
    EXPECT_LT(copies(), 25);
    // 25 copies 0.01 s apart need 0.25 s, here given as a single long frame. The pour must release
    // every copy that is due in it, unlike the pipe, which emits at most one a frame.
    app->RunFrame(0.25f);
    EXPECT_EQ(copies(), 25);
    for (eng::Object* r : app->scene().roots())
        if (r->name() == "Drop(Clone)") {
            EXPECT_EQ(r->transform().parent(), nullptr);
            // The copies start 0.2 to the right of the spout, which stands at x 2.
            EXPECT_NEAR(r->transform().position().x, 2.2f, 1e-4f);
        }
}

// ---- lava burning ----

std::string LavaDrop(eng::Vec3 pos) {
    return R"({"id":"lava","name":"LavaDrop","tag":"Lava","position":)" + Vec(pos) +
           R"(,"components":[{"type":"Rigidbody2D"},{"type":"CircleCollider2D","radius":0.2},
             {"type":"LavaParticle"}]})";
}
// The block has no rigid body, so it stays where it is. Its top is at 0.25, and a lava drop of
// radius 0.2 started at y 0.6 has only 0.15 to fall.
std::string Target(const std::string& name, const std::string& tag, int layer) {
    return R"({"id":"t","name":")" + name + R"(","tag":")" + tag + R"(","layer":)" +
           std::to_string(layer) + R"(,"components":[{"type":"BoxCollider2D","size":[4,0.5]}]})";
}
std::string UiWithSplash() {
    return R"({"id":"ui","name":"UI","components":[{"type":"UIController",
      "lavaWaterContactEffect":"#splash"}],"children":[{"id":"splash","name":"Splash"}]})";
}

struct BurnCase {
    const char* tag;
    int layer;
    int burns;
};

// There are two separate tests, layer 12 and a character's tag, and each that holds burns once.
// The player on layer 12 meets both and gives 2, a base on layer 12 gives 1, and a base on layer 0
// gives none.
TEST_F(LiquidTest, LavaBurnsLayerTwelveAndCharactersOncePerTestThatHolds) {
    for (const BurnCase& k :
         {BurnCase{"Player", 12, 2}, BurnCase{"Girl", 0, 1}, BurnCase{"Enemy", 0, 1},
          BurnCase{"Base", 12, 1}, BurnCase{"Base", 0, 0}, BurnCase{"Lava", 11, 0}}) {
        SCOPED_TRACE(std::string(k.tag) + " on layer " + std::to_string(k.layer));
        app.reset();
        SetUp();
        load({UiWithSplash(), LavaDrop({0, 0.6f, 0}), Target("Block", k.tag, k.layer)});
        auto splashes = [&] {
            int n = 0;
            for (eng::Object* r : app->scene().roots())
                if (r->name() == "Splash(Clone)") ++n;
            return n;
        };
        stepSeconds(0.3f);  // the drop lands
        EXPECT_EQ(eng::Log::Count("...Block"), k.burns);
        EXPECT_EQ(splashes(), k.burns);
        // Both objects go a moment after the contact, so they are looked up only now. With no
        // burn, both must still be there.
        stepSeconds(0.2f);
        EXPECT_EQ(app->scene().Find("Block") == nullptr, k.burns > 0);
        EXPECT_EQ(app->scene().Find("LavaDrop") == nullptr, k.burns > 0);
    }
}

// The overlay keeps its effect inactive so that it does not play at load; the copy must play.
TEST_F(LiquidTest, BurnPlaysACopyOfAnInactiveEffectWhereTheOtherObjectIs) {
    load({R"({"id":"ui","name":"UI","components":[{"type":"UIController",
            "lavaWaterContactEffect":"#splash"}],"children":[{"id":"splash","name":"Splash",
            "active":false,"components":[{"type":"ParticleSystem","loop":false,"burstCount":5,
            "rateOverTime":0,"collision":false}]}]})",
          LavaDrop({0.5f, 0.6f, 0}), Target("Block", "Player", 0)});
    stepSeconds(0.3f);
    ASSERT_EQ(eng::Log::Count("...Block"), 1);
    eng::Object* copy = nullptr;
    // This drop belongs to no level, so the copy is looked for among the roots.
    for (eng::Object* r : app->scene().roots())
        if (r->name() == "Splash(Clone)") copy = r;
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->activeInHierarchy());
    EXPECT_TRUE(copy->GetComponent<eng::ParticleSystem>()->isAlive());
    EXPECT_NEAR(copy->transform().position().x, 0, 1e-4f);  // the block's centre, not the drop's
    EXPECT_FALSE(obj("UI/Splash")->activeSelf());
}

// The effect's copy goes under the level the drop belongs to, and is destroyed once it has
// played (emission plus particle lifetime), so copies never pile up or outlive their level.
TEST_F(LiquidTest, TheBurnEffectsCopyLivesInTheLevelUntilItHasPlayed) {
    load({R"({"id":"ui","name":"UI","components":[{"type":"UIController",
            "lavaWaterContactEffect":"#splash"}],"children":[{"id":"splash","name":"Splash",
            "active":false,"components":[{"type":"ParticleSystem","loop":false,"burstCount":5,
            "duration":0.3,"startLifetime":0.4,"rateOverTime":0,"collision":false}]}]})",
          R"({"name":"Level","components":[{"type":"LevelBounds"}],"children":[)" +
              LavaDrop({0.5f, 0.6f, 0}) + "]}",
          Target("Block", "Player", 0)});
    stepSeconds(0.3f);
    ASSERT_EQ(eng::Log::Count("...Block"), 1);
    eng::Object* copy = app->scene().Find("Level/Splash(Clone)");
    ASSERT_NE(copy, nullptr) << "under the level";
    EXPECT_TRUE(copy->activeInHierarchy());
    // The copy lives for 0.3 s of emission plus 0.4 s of particle life, 0.7 s from the contact. It
    // must still exist 0.8 s after loading and be gone at 1.1 s, which fits a contact between 0.1
    // and 0.4 s.
    stepSeconds(0.5f);
    EXPECT_NE(app->scene().Find("Level/Splash(Clone)"), nullptr) << "still playing";
    stepSeconds(0.3f);
    EXPECT_EQ(app->scene().Find("Level/Splash(Clone)"), nullptr) << "gone once played";
}

TEST_F(LiquidTest, BurnWithoutOverlayStillDestroysBothAfterAFractionOfASecond) {
    load({LavaDrop({0, 0.5f, 0}), Target("Hero proxy", "Player", 0)});
    // Stepping stops in the frame of the contact, so the waits below are measured from it. They
    // place the removal between 0.12 and 0.18 s later.
    for (int i = 0; i < 30 && !eng::Log::Contains("...Hero proxy"); ++i)
        step();
    ASSERT_TRUE(eng::Log::Contains("...Hero proxy"));
    stepSeconds(0.12f);
    EXPECT_NE(app->scene().Find("Hero proxy"), nullptr);
    stepSeconds(0.06f);
    EXPECT_EQ(app->scene().Find("Hero proxy"), nullptr);
    EXPECT_EQ(app->scene().Find("LavaDrop"), nullptr);
}

// ---- gas on water ----

std::string GasJson(eng::Vec3 pos, const std::string& extra = "") {
    // With no spread the particles fall in a straight line, at speed 6 for up to 3 s, so they
    // reach only what lies directly below the emitter.
    return R"({"id":"gas","name":"Gas","position":)" + Vec(pos) +
           R"(,"components":[{"type":"ParticleSystem","rateOverTime":60,"startSpeed":6,
             "startLifetime":3,"direction":[0,-1,0],"spreadAngle":0,"loop":true)" +
           extra + R"(},{"type":"GasPoison"}]})";
}

TEST_F(LiquidTest, GasRemovesExactlyTheWaterDropsItReaches) {
    // Two columns of water, the gas aims down the left one only.
    load({Templates(), R"({"id":"floor","name":"Floor","position":[0,-0.6,0],"components":[
            {"type":"BoxCollider2D","size":[10,0.2]}]})",
          R"({"id":"pool","name":"Pool","position":[-2,0,0],"components":[{"type":"WaterCreator",
             "waterParticle":"#drop","isPipe":false,"_liquidType":"water","rows":1,"columns":2,
             "isGasLevel":true,"GScale":0}]})",
          GasJson({-2, 3, 0})});
    // Both references are taken before any gas arrives, because removing the left drop would shift
    // the child indices. Each turns false once its object is destroyed, which is what the checks
    // read. The drops hang at x -2 and -1, held by a GScale of 0, and the gas falls at x -2.
    eng::Ref<eng::Object> rightDrop(&obj("Pool")->transform().GetChild(1)->object());
    eng::Ref<eng::Object> leftDrop(&obj("Pool")->transform().GetChild(0)->object());
    stepSeconds(1);
    EXPECT_FALSE(leftDrop);
    EXPECT_TRUE(rightDrop);
    EXPECT_GE(eng::Log::Count("____ gas hits water"), 1);
}

}  // namespace
