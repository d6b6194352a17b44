// Outcomes reported by the characters: the hero's win and death excluding each other, the enemy
// reaching the girl or the gems, the girl's own and delayed death; costumes and the spawner.
#include <gtest/gtest.h>

#include "characters_support.h"
#include "game/characters/CreateCharacter.h"
#include "game/state/StoreManager.h"

using namespace chartest;
using eng::Object;
using eng::RigidbodyConstraints;
using eng::Vec3;

namespace {

bool Frozen(eng::Rigidbody* rb) {
    return rb->constraints() == RigidbodyConstraints::FreezeAll;
}

struct OutcomeCase {
    const char* name;
    const char* calls;  // 'W' ShowLevelComplete, 'D' CallDeath, in order
    bool won, dead;
};

// Whatever the order and repetition, the first report decides and acts once.
TEST_F(World, WinAndDeathExcludeEachOther) {
    const OutcomeCase cases[] = {
        {"win", "W", true, false},
        {"win twice", "WW", true, false},
        {"death after win", "WD", true, false},
        {"death", "D", false, true},
        {"death twice", "DD", false, true},
        {"win after death", "DW", false, true},
    };
    for (const OutcomeCase& c : cases) {
        app.reset();
        app = std::make_unique<eng::App>(testsupport::DefaultOptions());
        load({UiJson(), HeroJson({0, 5, 0}), GirlJson({3, 5, 0})});
        size_t before = app->pendingInvokeCount();
        for (const char* k = c.calls; *k; ++k)
            (*k == 'W') ? hero()->ShowLevelComplete() : hero()->CallDeath();
        EXPECT_EQ(bool(UIController::isLevelComplete), c.won) << c.name;
        EXPECT_EQ(bool(UIController::IsLevelFail), c.dead) << c.name;
        EXPECT_EQ(bool(PlayerController::Isdead), c.dead) << c.name;
        EXPECT_EQ(hero()->isReachGirl, c.won) << c.name;
        EXPECT_EQ(app->pendingInvokeCount(), before + 1) << c.name << ": one page call";
        EXPECT_EQ(ui()->IsInvoking(c.won ? "ShowLevelComplete" : "ShowLevelFail"), true) << c.name;
        EXPECT_EQ(StateOf(hero()->Playeranim.get()), c.won ? "Happy" : "Die") << c.name;
        EXPECT_EQ(StateOf(girl()->Anim.get()), c.won ? "Start" : "Sad") << c.name;
        EXPECT_TRUE(hero()->RgBody->isKinematic()) << c.name;
    }
}

TEST_F(World, PagesAreCalledAfterTheirDelays) {
    load({UiJson(), HeroJson({0, 5, 0})});
    hero()->ShowLevelComplete();
    stepSeconds(2.44f);
    EXPECT_TRUE(ui()->IsInvoking("ShowLevelComplete"));
    stepSeconds(0.1f);
    EXPECT_FALSE(ui()->IsInvoking("ShowLevelComplete"));

    app.reset();
    app = std::make_unique<eng::App>(testsupport::DefaultOptions());
    load({UiJson(), HeroJson({0, 5, 0})});
    hero()->CallDeath();
    stepSeconds(1.94f);
    EXPECT_TRUE(ui()->IsInvoking("ShowLevelFail"));
    stepSeconds(0.1f);
    EXPECT_FALSE(ui()->IsInvoking("ShowLevelFail"));
}

TEST_F(World, WithoutAGirlTheWinnerTurnsToTheViewerAndJumps) {
    load({UiJson(), HeroJson({0, 5, 0})});
    hero()->transform().setEulerAngles({0, 90, 0});
    hero()->ShowLevelComplete();
    EXPECT_TRUE(hero()->transform().rotation().approx(eng::Quat::Euler(0, -180, 0)));
    EXPECT_EQ(StateOf(hero()->Playeranim.get()), "Jump");
}

// Touching the girl wins even while walking; an enemy contact afterwards changes nothing.
TEST_F(World, HeroReachesTheGirl) {
    load({UiJson(), HeroJson({0, 0.8f, 0}), GirlJson({2, 0.8f, 0}), EnemyJson({6, 0.8f, 0}),
          BookJson("Pointhandler", {"s0"},
                   {CheckpointJson("s0", 2, {{{0, 0.8f, 0}}, {{5, 0.8f, 0}}})})});
    hero()->Movetonextpointfunc(0);
    for (int i = 0; i < 60 && !hero()->isReachGirl; ++i)
        step();
    ASSERT_TRUE(hero()->isReachGirl);
    EXPECT_TRUE(UIController::isLevelComplete);
    EXPECT_EQ(StateOf(girl()->Anim.get()), "Happy");
    EXPECT_EQ(StateOf(hero()->Playeranim.get()), "Happy");
    EXPECT_TRUE(Frozen(hero()->RgBody.get()));
    float x = hero()->transform().position().x;
    EXPECT_LT(x, 1.45f);
    step(10);
    EXPECT_EQ(hero()->transform().position().x, x) << "stops walking";

    hero()->OnCollisionEnter(ContactWith(&enemy()->object(), hero()));
    EXPECT_FALSE(PlayerController::Isdead);
    EXPECT_FALSE(UIController::IsLevelFail);
}

// An enemy colliding with him kills him and freezes the registered enemy; one entering his
// trigger volume kills him and is stopped there, idle and marked dead.
TEST_F(World, EnemyKillsTheHero) {
    load({UiJson(), HeroJson({0, 5, 0}), EnemyJson({3, 5, 0})});
    hero()->OnCollisionEnter(ContactWith(&enemy()->object(), hero()));
    EXPECT_TRUE(PlayerController::Isdead);
    EXPECT_TRUE(hero()->RgBody->isKinematic());
    EXPECT_TRUE(enemy()->RgBody->isKinematic());
    EXPECT_TRUE(Frozen(enemy()->RgBody.get()));

    app.reset();
    app = std::make_unique<eng::App>(testsupport::DefaultOptions());
    load({UiJson(), HeroJson({0, 5, 0}), EnemyJson({3, 5, 0})});
    hero()->OnTriggerEnter(ContactWith(&enemy()->object(), hero()));
    EXPECT_TRUE(PlayerController::Isdead);
    EXPECT_TRUE(hero()->Stopnow);
    EXPECT_EQ(StateOf(hero()->Playeranim.get()), "Die");
    EXPECT_TRUE(enemy()->Isdead);
    EXPECT_EQ(StateOf(enemy()->Anim.get()), "Idle");
    stepSeconds(1.5f);
    EXPECT_TRUE(enemy()->object().activeSelf()) << "stays visible, inert";
}

// The enemy walks into the girl: she is taken (dead, kinematic, frozen, a trigger) without
// playing "Die" or "Sad", and the level fails from the enemy's rule 2 s later.
TEST_F(World, EnemyReachesTheGirl) {
    load({UiJson(), EnemyJson({0, 0.8f, 0}), GirlJson({2, 0.8f, 0}),
          BookJson("EnemyPointhandler", {"e0"},
                   {CheckpointJson("e0", 2, {{{0, 0.8f, 0}, 0}, {{5, 0.8f, 0}, 90}})})});
    enemy()->Movetonextpointfunc(0);
    for (int i = 0; i < 60 && !enemy()->isReachGirl; ++i)
        step();
    ASSERT_TRUE(enemy()->isReachGirl);
    EXPECT_TRUE(UIController::IsLevelFail);
    EXPECT_TRUE(girl()->Isdead);
    EXPECT_TRUE(girl()->RgBody->isKinematic());
    EXPECT_TRUE(Frozen(girl()->RgBody.get()));
    EXPECT_TRUE(girl()->GetComponent<eng::Collider>()->isTrigger);
    EXPECT_TRUE(enemy()->GetComponent<eng::Collider>()->isTrigger);
    EXPECT_EQ(enemy()->RgBody->constraints(), RigidbodyConstraints::None);
    EXPECT_EQ(StateOf(enemy()->Anim.get()), "Idle");
    EXPECT_TRUE(ui()->IsInvoking("ShowLevelFail"));
    float x = enemy()->transform().position().x;
    stepSeconds(1.9f);
    EXPECT_TRUE(ui()->IsInvoking("ShowLevelFail"));
    EXPECT_EQ(enemy()->transform().position().x, x) << "no longer walks";
    stepSeconds(0.2f);
    EXPECT_FALSE(ui()->IsInvoking("ShowLevelFail"));
    EXPECT_NE(StateOf(girl()->Anim.get()), "Die");
    EXPECT_NE(StateOf(girl()->Anim.get()), "Sad");
}

// A dead enemy (its rules silent) touching her kills her 0.5 s later: "Die", then "Sad", and the
// level fails 1 s after that.
TEST_F(World, GirlTouchedByAnEnemyDiesHalfASecondLater) {
    load({UiJson(), EnemyJson({0, 5, 0}), GirlJson({3, 5, 0})});
    enemy()->Isdead = true;
    girl()->OnCollisionEnter(ContactWith(&enemy()->object(), girl()));
    EXPECT_TRUE(Frozen(girl()->RgBody.get()));
    EXPECT_TRUE(girl()->GetComponent<eng::Collider>()->isTrigger);
    stepSeconds(0.46f);
    EXPECT_FALSE(girl()->Isdead);
    stepSeconds(0.1f);
    EXPECT_TRUE(girl()->Isdead);
    EXPECT_EQ(StateOf(girl()->Anim.get()), "Sad");
    EXPECT_TRUE(girl()->RgBody->isKinematic());
    EXPECT_TRUE(UIController::IsLevelFail);
    stepSeconds(0.9f);
    EXPECT_TRUE(ui()->IsInvoking("ShowLevelFail"));
    stepSeconds(0.1f);
    EXPECT_FALSE(ui()->IsInvoking("ShowLevelFail"));

    // A second death does nothing; with the level already failing no second page call.
    size_t before = app->pendingInvokeCount();
    girl()->CallDeath();
    EXPECT_EQ(app->pendingInvokeCount(), before);
}

TEST_F(World, GirlDeathLeavesAnEarlierFailAlone) {
    load({UiJson(), GirlJson({3, 5, 0})});
    UIController::IsLevelFail = true;
    girl()->CallDeath();
    EXPECT_TRUE(girl()->Isdead);
    EXPECT_FALSE(ui()->IsInvoking("ShowLevelFail"));
}

// The enemy: gems fail the level after 1 s; its death fires "Die" once and hides it after 1 s.
TEST_F(World, EnemyGemsAndDeath) {
    load({UiJson(), EnemyJson({0, 5, 0}),
          R"({"name":"Gem","tag":"Gems","components":[{"type":"BoxCollider"}]})"});
    enemy()->OnCollisionEnter(ContactWith(eng::FindObject("Gem"), enemy()));
    EXPECT_TRUE(enemy()->isReachGirl);
    EXPECT_TRUE(UIController::IsLevelFail);
    EXPECT_EQ(StateOf(enemy()->Anim.get()), "Idle");
    stepSeconds(0.94f);
    EXPECT_TRUE(ui()->IsInvoking("ShowLevelFail"));
    stepSeconds(0.1f);
    EXPECT_FALSE(ui()->IsInvoking("ShowLevelFail"));

    app.reset();
    app = std::make_unique<eng::App>(testsupport::DefaultOptions());
    load({UiJson(), EnemyJson({0, 5, 0})});
    enemy()->CallDeath();
    enemy()->Anim->Play("Start");
    enemy()->CallDeath();
    EXPECT_EQ(StateOf(enemy()->Anim.get()), "Start") << "the second call does nothing";
    EXPECT_FALSE(UIController::IsLevelFail) << "its death does not end the level";
    stepSeconds(0.96f);
    EXPECT_TRUE(enemy()->object().activeSelf());
    stepSeconds(0.1f);
    EXPECT_FALSE(enemy()->object().activeSelf());
}

std::string Costumes(const std::string& prefix) {
    std::string kids;
    for (int i = 1; i <= 15; ++i) {
        if (!kids.empty()) kids += ",";
        kids += R"({"id":")" + prefix + std::to_string(i) + R"(","name":")" + prefix +
                std::to_string(i) + "\"}";
    }
    return "[" + kids + "]";
}
std::string CostumeList(const std::string& prefix) {
    std::string list;
    for (int i = 1; i <= 15; ++i) {
        if (!list.empty()) list += ",";
        list += "\"#" + prefix + std::to_string(i) + "\"";
    }
    return "[" + list + "]";
}

// No character chosen yet in this run, characters 1 and 4 unlocked: both wear costume element 3
// and the choice becomes 4. Indices outside the lists hide every costume.
TEST_F(World, CostumesFollowTheSelectedCharacter) {
    eng::Prefs::SetString("Characterstatus", "100100000000000");
    load({UiJson(), HeroJson({0, 5, 0}, R"(,"BoyTops":)" + CostumeList("T"), Costumes("T")),
          GirlJson({3, 5, 0}, R"(,"GirlCostumes":)" + CostumeList("G")),
          R"({"name":"GirlTops","children":)" + Costumes("G") + "}"});
    EXPECT_EQ(StoreManager::Characterselected, 4);
    EXPECT_TRUE(eng::Log::Contains("StoreManager.Characterselected:==4"));
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(hero()->BoyTops[i]->activeSelf(), i == 3) << i;
        EXPECT_EQ(girl()->GirlCostumes[i]->activeSelf(), i == 3) << i;
    }
    for (int outside : {-1, 15, 99}) {
        hero()->ChangeCostumes(outside);
        girl()->ChangeCostumes(outside);
        for (int i = 0; i < 15; ++i) {
            EXPECT_FALSE(hero()->BoyTops[i]->activeSelf()) << outside;
            EXPECT_FALSE(girl()->GirlCostumes[i]->activeSelf()) << outside;
        }
    }
    girl()->ChangeCostumes(7);
    EXPECT_TRUE(girl()->GirlCostumes[7]->activeSelf());
}

// The face and body tints: grey at start, burnt by lava.
TEST_F(World, FaceAndBodyTints) {
    load({UiJson(),
          HeroJson({0, 5, 0}, R"(,"CharFace":"#face/Material")",
                   R"([{"id":"face","name":"Face","components":[{"type":"Material"}]}])"),
          EnemyJson({3, 5, 0}, R"(,"charmat":["#mat/Material"])"),
          R"({"id":"mat","name":"Mat","components":[{"type":"Material"}]})"});
    EXPECT_EQ(hero()->CharFace->color, eng::Color(0.55f, 0.55f, 0.55f, 1));
    EXPECT_EQ(enemy()->charmat[0]->color, eng::Color(0.57f, 0.57f, 0.57f, 1));
    hero()->ChangeCharMaterial();
    enemy()->ChangeCharMaterial();
    EXPECT_EQ(hero()->CharFace->color, eng::Color(0.2f, 0.2f, 0.2f, 1));
    EXPECT_EQ(enemy()->charmat[0]->color, eng::Color(0.2f, 0.2f, 0.2f, 1));
}

// The spawner copies the selected template where it stands and starts it in its animation.
TEST_F(World, SpawnerCopiesTheSelectedCharacter) {
    std::string tmpl = HeroJson({0, 0, 0});
    tmpl.insert(1, R"("active":false,)");
    load({UiJson(), tmpl,
          R"({"name":"Spawner","position":[2,3,0],"components":[{"type":"CreateCharacter",
             "AllCharacter":["#hero"]}]})"});
    step();
    PlayerController* copy = hero();
    ASSERT_TRUE(copy);
    EXPECT_NE(&copy->object(), eng::FindObject("Hero"));
    EXPECT_TRUE(copy->object().activeInHierarchy());
    EXPECT_EQ(copy->transform().position(), (Vec3{2, 3, 0}));
    EXPECT_EQ(StateOf(copy->Playeranim.get()), "Walk");
}

}  // namespace

namespace {

// She turns towards the hero's side of the view: a half turn when he stands to her left.
TEST_F(World, GirlTurnsToTheHerosSide) {
    load({UiJson(), HeroJson({-2, 5, 0}), GirlJson({3, 5, 0})});
    girl()->ChangeDirection();
    EXPECT_TRUE(girl()->transform().rotation().approx(eng::Quat::Euler(0, 180, 0)));
    hero()->transform().setPosition({6, 5, 0});
    girl()->ChangeDirection();
    EXPECT_TRUE(girl()->transform().rotation().approx(eng::Quat::Identity()));
}

}  // namespace
