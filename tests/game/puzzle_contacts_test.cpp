// Contact rules of liquids, gas and gems: the 2D table on contacts and triggers, followers, the
// 3D gem rules, the gas reaction and the gem pile's push.
#include <gtest/gtest.h>

#include "tests/game/puzzle_support.h"

using namespace puzzletest;
using chartest::ContactWith;
using chartest::EnemyJson;
using chartest::GirlJson;
using chartest::HeroJson;
using chartest::StateOf;

namespace {

// The colour expected on the hero's face and the enemy's body after lava. Burnt gems are compared
// with plain black instead.
const eng::Color kBurnt{0.2f, 0.2f, 0.2f, 1};

// Compares each channel, alpha included, within 0.0001, so float rounding does not fail a test.
bool Near(eng::Color a, eng::Color b) {
    return std::abs(a.r - b.r) < 1e-4f && std::abs(a.g - b.g) < 1e-4f &&
           std::abs(a.b - b.b) < 1e-4f && std::abs(a.a - b.a) < 1e-4f;
}

// A contact component on a tagged object with a kinematic 2D body and a circle.
std::string ContactJson(const std::string& id, const std::string& tag,
                        const std::string& fields = "", eng::Vec3 pos = {}, bool trigger = false) {
    // The id and the name are the same, so one string serves both scene references and lookups.
    // The fields text lands right after the component's type, so when not empty it must begin with
    // a comma, as in ,"isFollowPlayer":true.
    return R"({"id":")" + id + R"(","name":")" + id + R"(","tag":")" + tag + R"(","position":)" +
           Vec(pos) +
           R"(,"components":[{"type":"Rigidbody2D","isKinematic":true},
             {"type":"CircleCollider2D","radius":0.3,"isTrigger":)" +
           (trigger ? "true" : "false") + R"(},
             {"type":"MeshRenderer"},
             {"type":"CheckCollision")" +
           fields + "}]}";
}

// Has no components: it is just the other side of a contact, and its tag is what the rules can
// tell it by.
std::string TaggedJson(const std::string& id, const std::string& tag, eng::Vec3 pos = {}) {
    return R"({"id":")" + id + R"(","name":")" + id + R"(","tag":")" + tag + R"(","position":)" +
           Vec(pos) + "}";
}

// The pool that burns are expected to hide. Tests watch its active flag to time the delay.
std::string PoolJson() {
    return R"({"id":"pool","name":"Pool","components":[{"type":"WaterCreator","isPipe":false}]})";
}

// The five icons start inactive, so finding one active later proves that the game switched it on.
// The # references name the ids of the children below.
std::string UiWithEmoji() {
    return R"({"id":"ui","name":"UI","components":[{"type":"UIController",
        "SmallEmojiIcon":["#e0","#e1","#e2","#e3","#e4"],
        "lavaWaterContactEffect":"#effect"}],
      "children":[{"id":"e0","name":"e0","active":false},{"id":"e1","name":"e1","active":false},
        {"id":"e2","name":"e2","active":false},{"id":"e3","name":"e3","active":false},
        {"id":"e4","name":"e4","active":false},
        {"id":"effect","name":"Splash","active":false}]})";
}

// Each test builds a scene, sends one side of a contact by hand and then steps time to see the
// delayed effects. Several tests repeat this for contact and trigger, or for both directions, on a
// new app each time.
class ContactTest : public PuzzleWorld {
protected:
    // The order of the base objects matters: the hero must stay at index 3 and the enemy at index
    // 4, because Material components are inserted into those two strings by index. Extra objects
    // are appended last, so they do not shift these positions and they load after the base ones.
    void world(std::vector<std::string> extra) {
        std::vector<std::string> all = {SoundJson(),
                                        UiWithEmoji(),
                                        PoolJson(),
                                        HeroJson({-3, 0, 0}, R"(,"CharFace":"#hero/Material")"),
                                        EnemyJson({3, 0, 0}, R"(,"charmat":["#enemy/Material"])"),
                                        TaggedJson("lava", "Lava"),
                                        TaggedJson("gems", "Gems"),
                                        TaggedJson("base", "Base")};
        // Faces to darken.
        all[3].insert(all[3].find("{\"type\":\"PlayerController\""), R"({"type":"Material"},)");
        // The controller's charmat reference needs a Material on the same object. If the search
        // text ever stopped matching, insert would get npos and throw std::out_of_range.
        all[4].insert(all[4].find("{\"type\":\"EnemyController\""), R"({"type":"Material"},)");
        for (auto& e : extra)
            all.push_back(e);
        load(all);
    }
    // GoogleTest runs SetUp once per test, so loops that check several variants call this to start
    // each pass on a new app. Without it, a death or a pending call from the first pass would
    // carry over into the next.
    void fresh() {
        app.reset();
        SetUp();
    }
    CheckCollision* cc(const std::string& id) { return comp<CheckCollision>(id); }
    // Runs the handler of self only; the other object is not told. The effects can therefore be
    // checked at once, and a rule that should work from both sides must be tested once for each.
    void contact(const std::string& self, const std::string& other) {
        cc(self)->OnCollisionEnter2D(ContactWith(obj(other)));
    }
    void trigger(const std::string& self, const std::string& other) {
        cc(self)->OnTriggerEnter2D(ContactWith(obj(other)));
    }
    eng::Color heroFace() { return hero()->CharFace->color; }
    eng::Color enemyBody() { return enemy()->charmat[0]->color; }
    bool poolShown() { return obj("Pool")->activeSelf(); }
};

// The hero's proxy meets lava: dark face at once, death and pool hide 2 s later; the trigger
// variant also plays the shock at the moment of contact.
TEST_F(ContactTest, HeroProxyOnLavaDarkensAtOnceDiesAndHidesThePoolTwoSecondsLater) {
    for (bool asTrigger : {false, true}) {
        SCOPED_TRACE(asTrigger ? "trigger" : "contact");
        fresh();
        world({ContactJson("proxy", "Player")});
        // The face and the sound are checked before any stepping, which is what proves they happen
        // at the moment of contact.
        asTrigger ? trigger("proxy", "lava") : contact("proxy", "lava");
        EXPECT_TRUE(Near(heroFace(), kBurnt));
        EXPECT_EQ(plays("Shock"), asTrigger ? 1 : 0);
        // The checks at 1.9 s and 2.1 s bracket the two-second delay.
        stepSeconds(1.9f);
        EXPECT_FALSE(PlayerController::Isdead);
        EXPECT_TRUE(poolShown());
        stepSeconds(0.2f);
        EXPECT_TRUE(PlayerController::Isdead);
        EXPECT_FALSE(poolShown());
        EXPECT_TRUE(UIController::IsLevelFail);
    }
}

// Both variants darken the enemy and hide the pool, but the death belongs to the trigger. At about
// 0.8 s the enemy is alive in either case, at 1.1 s it is dead after a trigger only, and by 2.1 s
// the pool is gone.
TEST_F(ContactTest, EnemyProxyOnLavaDiesOnlyFromTheTrigger) {
    for (bool asTrigger : {false, true}) {
        SCOPED_TRACE(asTrigger ? "trigger" : "contact");
        fresh();
        world({ContactJson("proxy", "Enemy")});
        asTrigger ? trigger("proxy", "lava") : contact("proxy", "lava");
        EXPECT_TRUE(Near(enemyBody(), kBurnt));
        EXPECT_EQ(plays("Shock"), asTrigger ? 1 : 0);
        step();
        EXPECT_TRUE(obj("UI/e4")->activeSelf());  // the enemy's icon
        stepSeconds(0.8f);
        EXPECT_FALSE(enemy()->Isdead);
        stepSeconds(0.3f);
        EXPECT_EQ(enemy()->Isdead, asTrigger);
        EXPECT_TRUE(poolShown());
        stepSeconds(1);
        EXPECT_FALSE(poolShown());
        EXPECT_FALSE(UIController::IsLevelFail);  // the enemy's death does not end the level
    }
}

// The contact goes to the separate collider object, while the death is read from the girl's own
// controller. The pool is still shown at 0.9 s and hidden at 1.1 s.
TEST_F(ContactTest, GirlOnLavaDiesAtOnceAndThePoolHidesAfterOneSecond) {
    world({GirlJson({0, 3, 0}), ContactJson("girlcol", "Girl")});
    contact("girlcol", "lava");
    EXPECT_TRUE(girl()->Isdead);
    stepSeconds(0.9f);
    EXPECT_TRUE(poolShown());
    stepSeconds(0.2f);
    EXPECT_FALSE(poolShown());
}

TEST_F(ContactTest, TwoBurningGemsScheduleOneFailThreeSecondsAfterTheFirst) {
    world({ContactJson("gem1", "Gems"), ContactJson("gem2", "Gems")});
    contact("gem1", "lava");
    EXPECT_TRUE(UIController::IsLevelFail);
    EXPECT_TRUE(ui()->IsInvoking("ShowLevelFail"));
    // Taken after the first burn, so the later comparison also shows that none of its calls ran
    // during the first second.
    size_t pending = app->pendingInvokeCount();
    stepSeconds(1);
    trigger("gem2", "lava");
    EXPECT_EQ(app->pendingInvokeCount(), pending);  // no second fail, no second hide
    for (auto* id : {"gem1", "gem2"})
        EXPECT_TRUE(Near(comp<eng::MeshRenderer>(id)->currentColor(), eng::Color(0, 0, 0, 1)));
    // Now 2.9 s after the first burn and 1.9 s after the second. At 3.1 s nothing may be pending;
    // a fail scheduled by the second gem would still be waiting for second 4.
    stepSeconds(1.9f);
    EXPECT_TRUE(ui()->IsInvoking("ShowLevelFail"));
    EXPECT_TRUE(poolShown());
    stepSeconds(0.2f);
    EXPECT_FALSE(ui()->IsInvoking("ShowLevelFail"));
    EXPECT_FALSE(poolShown());
}

// Rows 1 and 11: the hero's proxy meeting gems. Only the contact switches the proxy's collider
// off; the win is declared once either way.
TEST_F(ContactTest, HeroProxyMeetingGemsWinsOnceAndOnlyTheContactDisablesTheCollider) {
    for (bool asTrigger : {false, true}) {
        SCOPED_TRACE(asTrigger ? "trigger" : "contact");
        fresh();
        world({ContactJson("proxy", "Player")});
        asTrigger ? trigger("proxy", "gems") : contact("proxy", "gems");
        EXPECT_TRUE(UIController::isLevelComplete);
        EXPECT_TRUE(hero()->isReachGirl);
        // The expected value is asTrigger itself: the collider stays enabled after a trigger and
        // is disabled after a contact.
        EXPECT_EQ(obj("proxy")->GetComponent<eng::Collider2D>()->enabled(), asTrigger);
        EXPECT_TRUE(ui()->IsInvoking("ShowLevelComplete"));
    }
}

// The trigger is tried first because the contact marks the enemy as having reached the treasure,
// and after that a trigger without effect would prove nothing.
TEST_F(ContactTest, GemsReachingTheEnemyLoseOnceAndOnlyOnContact) {
    world({ContactJson("gem", "Gems")});
    trigger("gem", "Enemy");
    EXPECT_FALSE(enemy()->isReachGirl);
    EXPECT_FALSE(eng::Log::Contains("GEMs AND ENEMY..."));

    // With the animator off beforehand, the later enabled() check shows that the contact switched
    // it back on.
    enemy()->Anim->setEnabled(false);  // held still, as on a floor
    contact("gem", "Enemy");
    EXPECT_EQ(eng::Log::Count("GEMs AND ENEMY..."), 1);
    EXPECT_TRUE(enemy()->isReachGirl);
    EXPECT_TRUE(enemy()->Anim->enabled());
    EXPECT_EQ(StateOf(enemy()->Anim.get()), "Jump");
    EXPECT_TRUE(ui()->IsInvoking("ShowLevelFail"));
    contact("gem", "Enemy");  // the enemy has already reached the treasure: nothing more
    EXPECT_EQ(eng::Log::Count("GEMs AND ENEMY..."), 1);
    stepSeconds(2.1f);
    EXPECT_TRUE(UIController::IsLevelFail);
}

// Either proxy may be the one that receives the callback, so the rule is checked from both sides.
TEST_F(ContactTest, HeroAndEnemyProxiesMeetingKillTheHero) {
    for (auto [self, other] : {std::pair{"hp", "ep"}, std::pair{"ep", "hp"}}) {
        SCOPED_TRACE(self);
        fresh();
        world({ContactJson("hp", "Player"), ContactJson("ep", "Enemy")});
        contact(self, other);
        EXPECT_TRUE(PlayerController::Isdead);
    }
}

// Reunion cancels the hero's own pending fall, makes the girl happy and declares the win.
TEST_F(ContactTest, HeroMeetingTheGirlCancelsHisOwnFallAndWins) {
    for (auto [self, other] : {std::pair{"hp", "gc"}, std::pair{"gc", "hp"}}) {
        SCOPED_TRACE(self);
        fresh();
        world({GirlJson({0, 3, 0}), ContactJson("hp", "Player"), ContactJson("gc", "Girl")});
        // The fall must already be pending when the two meet, otherwise there would be nothing to
        // cancel. The body still being kinematic 0.4 s later shows that it was dropped.
        hero()->StartOwnFall();
        trigger(self, other);
        EXPECT_TRUE(hero()->isReachGirl);
        EXPECT_EQ(StateOf(girl()->Anim.get()), "Happy");
        EXPECT_TRUE(UIController::isLevelComplete);
        stepSeconds(0.4f);
        EXPECT_TRUE(hero()->RgBody->isKinematic());  // the fall never came
    }
}

// The frozen body is the gem's own, the one that receives the callback; the base has no body at
// all.
TEST_F(ContactTest, GemOnABaseFreezesItsBody) {
    world({ContactJson("gem", "Gems")});
    contact("gem", "base");
    EXPECT_EQ(comp<eng::Rigidbody2D>("gem")->constraints(), eng::RigidbodyConstraints2D::FreezeAll);
}

// With two pools the slot names the one that started last, and only that pool is hidden.
TEST_F(ContactTest, BurnHidesOnlyThePoolThatStartedLast) {
    world(
        {R"({"id":"second","name":"Second","components":[{"type":"WaterCreator","isPipe":false}]})",
         ContactJson("proxy", "Player")});
    // The rest of the test depends on this: the second pool is loaded after the base one, so it
    // should hold the slot.
    ASSERT_EQ(WaterCreator::instance.get(), comp<WaterCreator>("Second"));
    contact("proxy", "lava");
    stepSeconds(2.1f);
    EXPECT_TRUE(poolShown());
    EXPECT_FALSE(obj("Second")->activeSelf());
}

// Characters absent: every row still runs its other steps and nothing breaks.
TEST_F(ContactTest, RowsSkipAbsentCharactersAndSpawner) {
    // There is no UI, hero, enemy, girl or pool controller here. The object named enemy is a bare
    // tag, so the gem's rule is reached without a character behind it.
    load({ContactJson("proxy", "Player"), ContactJson("eproxy", "Enemy"),
          ContactJson("girlcol", "Girl"), ContactJson("gem", "Gems"), TaggedJson("lava", "Lava"),
          TaggedJson("gems", "Gems"), TaggedJson("enemy", "Enemy")});
    for (auto* id : {"proxy", "eproxy", "girlcol", "gem"}) {
        contact(id, "lava");
        trigger(id, "lava");
    }
    contact("proxy", "gems");
    contact("gem", "enemy");
    // Longer than the two-second and three-second delays seen above, so delayed steps also run
    // with the characters absent.
    stepSeconds(3.5f);
    EXPECT_TRUE(UIController::IsLevelFail);  // a burnt gem still marks the loss
    // The contact with the gems switches off the proxy's collider even without a hero to declare
    // the win.
    EXPECT_FALSE(obj("proxy")->GetComponent<eng::Collider2D>()->enabled());
}

// ---- followers ----

TEST_F(ContactTest, FollowersLeaveTheirParentTrackTheirCharacterAndGoWhenItDies) {
    // The proxy starts as a child, half a unit above the hero. Both the detaching and the loss of
    // that offset are checked below.
    std::string heroKid = R"([{"id":"hp","name":"HeroProxy","tag":"Player","position":[0,0.5,0],
        "components":[{"type":"CheckCollision","isFollowPlayer":true}]}])";
    // This local variable hides the fixture's hero() accessor, which is why the test goes through
    // PlayerController::instance.
    std::string hero = HeroJson({-3, 0, 0}, "", heroKid);
    load({SoundJson(), chartest::UiJson(), hero, EnemyJson({3, 0, 0}),
          R"({"id":"ep","name":"EnemyProxy","tag":"Enemy","position":[3,0,0],
              "components":[{"type":"CheckCollision","isFollowEnemy":true}]})"});
    // The pointer is kept for the whole test, which works because the follower is switched off at
    // the end and not destroyed.
    eng::Object* hp = app->scene().Find("HeroProxy");
    ASSERT_NE(hp, nullptr);
    EXPECT_EQ(hp->transform().parent(), nullptr);
    PlayerController::instance->transform().setPosition({-1, 2, 0});
    enemy()->transform().setPosition({2, -1, 0});
    step();
    EXPECT_NEAR(hp->transform().position().x, -1, 1e-4f);
    // The height is 2 and not 2.5, so the follower takes the hero's exact position and drops its
    // starting offset of 0.5.
    EXPECT_NEAR(hp->transform().position().y, 2, 1e-4f);
    EXPECT_NEAR(obj("EnemyProxy")->transform().position().x, 2, 1e-4f);

    // The enemy dies first, so the hero's follower staying active shows that each follower watches
    // its own character. The step is needed because a follower reacts on the next frame.
    enemy()->CallDeath();
    step();
    EXPECT_FALSE(obj("EnemyProxy")->activeSelf());
    EXPECT_TRUE(hp->activeSelf());
    PlayerController::instance->CallDeath();
    step();
    EXPECT_FALSE(hp->activeSelf());
}

}  // namespace
