// The in-level overlay: level label, key reward and its timing, win and loss flow, the skip, the
// reaction icons and the pause for the shop and the settings page.
#include <gtest/gtest.h>

#include "engine/anim/Tween.h"
#include "engine/ui/OutcomeProbe.h"
#include "game/characters/EnemyController.h"
#include "game/characters/GirlCharController.h"
#include "game/characters/PlayerController.h"
#include "outcome_support.h"

namespace {

using namespace outcometest;

// A page of later work, reached by its "Open" method by name.
class LaterPage : public eng::Component {
public:
    // Counted rather than flagged, so that a page opened twice by one call would be noticed.
    int opened = 0;
    void Open() { ++opened; }
    static void Reflect(eng::TypeBuilder<LaterPage>& t) { t.method("Open", &LaterPage::Open); }
};
ENG_COMPONENT(LaterPage)

TEST_F(OverlayTest, CreationShowsTheSelectedLevelAndTheStoredKeys) {
    // Level 7 with two stored keys: the slots fill from the first one, so slots 0 and 1 show and
    // slot 2 stays hidden.
    load(7, 2);
    EXPECT_EQ(ui->LevelNo->text, "Level 7");
    EXPECT_TRUE(active("Levels/Level7"));
    EXPECT_FALSE(active("Levels/Level1"));
    EXPECT_EQ(ui->Keycount, 2);
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ(ui->Allkeys[slot]->gameObject()->activeSelf(), slot < 2) << slot;
    EXPECT_FALSE(UIController::isLevelComplete);
    EXPECT_FALSE(UIController::IsLevelFail);
    EXPECT_FALSE(UIController::IsGamePause);
    EXPECT_TRUE(audio().isPlaying("InGame"));
}

TEST_F(OverlayTest, FirstRunStoresTheScenesKeyCount) {
    load(1);
    EXPECT_EQ(stored("KEYS"), 0);
}

TEST_F(OverlayTest, ReloadsClearTheOutcomeFlags) {
    // The flags are static and outlive a scene. If loading did not clear them, a level would start
    // out already won, lost or paused.
    UIController::isLevelComplete = true;
    UIController::IsLevelFail = true;
    UIController::IsGamePause = true;
    load(2);
    EXPECT_FALSE(UIController::isLevelComplete || UIController::IsLevelFail ||
                 UIController::IsGamePause);
}

struct KeyCase {
    int level;
    // Empty means that nothing is stored, which must act like zero keys: level 3 then ends with
    // one.
    std::optional<int> keysBefore;
    int keysAfter;
    bool flies;         // the big key animation plays
    // 0 stands for a page that opens without waiting for a key.
    double opensAfter;  // seconds from ShowLevelComplete to the open page
};

TEST_F(OverlayTest, EveryThirdLevelGrantsAKeyBeforeThePageOpens) {
    // A key is granted when the level divides by 3 and fewer than three keys are held. Level 6
    // with 2 keys goes to 3, level 6 with 3 stays at 3, and level 5 grants none. With a key the
    // page opens at 1.55 s: 0.3 s of wait, 1 s of flight and another 0.25 s.
    const KeyCase cases[] = {
        {3, 0, 1, true, 1.55}, {3, 3, 3, false, 0}, {3, std::nullopt, 1, true, 1.55},
        {4, 0, 0, false, 0},   {4, 3, 3, false, 0}, {6, 0, 1, true, 1.55},
        {6, 2, 3, true, 1.55}, {6, 3, 3, false, 0}, {5, 2, 2, false, 0},
        {9, 1, 2, true, 1.55},
    };
    for (const auto& c : cases) {
        restart();
        load(c.level, c.keysBefore);
        const std::string name = "level " + std::to_string(c.level) + " with " +
                                 std::to_string(c.keysBefore.value_or(-1)) + " keys";
        ui->ShowLevelComplete();
        // Checked before any time passes, so leaving the game during the animation cannot lose the
        // key.
        EXPECT_EQ(stored("KEYS"), c.keysAfter) << name;  // stored at once
        EXPECT_EQ(active(ui->BigKeyParent), c.flies) << name;
        // Yields the seconds that passed until the page was open. The next line checks the page
        // itself, as a time alone would not prove that it opened.
        double took = until([&] { return open(lc); });
        EXPECT_TRUE(open(lc)) << name;
        EXPECT_NEAR(took, c.opensAfter, 0.05) << name;
        EXPECT_TRUE(UIController::isLevelComplete) << name;
        EXPECT_FALSE(active(ui->BigKeyParent)) << name;
        EXPECT_EQ(audio().playCount("Key"), c.flies ? 1 : 0) << name;
        EXPECT_EQ(audio().playCount("Coins"), c.flies ? 1 : 0) << name;  // as the key lands
        // The new key shows in its slot; the level is hidden behind the page.
        for (int slot = 0; slot < 3; ++slot)
            EXPECT_EQ(ui->Allkeys[slot]->gameObject()->activeSelf(), slot < c.keysAfter)
                << name << " slot " << slot;
        EXPECT_FALSE(active(("Levels/Level" + std::to_string(c.level)).c_str())) << name;
    }
}

TEST_F(OverlayTest, TheBigKeyFliesIntoItsSlotAndShrinks) {
    load(3, 1);
    ui->ShowLevelComplete();
    // With one key held, the new one belongs in the second slot, index 1.
    eng::Vec3 slot = ui->Allkeys[1]->transform().position();
    // 0.01 s before the end of the flight, while the key can still be measured: it must be almost
    // at the slot and almost at size zero.
    advance(0.3f + 0.99f);
    eng::Transform& key = ui->BigKey->transform();
    EXPECT_NEAR(key.position().x, slot.x, 2.0f);
    EXPECT_NEAR(key.position().y, slot.y, 2.0f);
    EXPECT_LT(key.localScale().x, 0.05f);
}

TEST_F(OverlayTest, OnceAPageIsOpenTheOtherOutcomeIsIgnored) {
    load(2);
    ui->ShowLevelComplete();
    // Level 2 grants no key, so the complete page is open without a wait.
    frame();
    ASSERT_TRUE(open(lc));
    ui->ShowLevelFail();
    EXPECT_FALSE(open(lf));
    // The flag has to stay clear as well as the page closed, or other code would read a won level
    // as lost.
    EXPECT_FALSE(UIController::IsLevelFail);
    ui->LevelCompleted();  // a repeat changes nothing
    EXPECT_TRUE(open(lc));

    // The second half needs a new app, because the open complete page would block the loss.
    restart();
    load(2);
    ui->ShowLevelFail();
    EXPECT_TRUE(open(lf));
    EXPECT_TRUE(UIController::IsLevelFail);
    EXPECT_FALSE(active("Levels/Level2"));
    ui->ShowLevelFail();
    EXPECT_TRUE(open(lf));
}

TEST_F(OverlayTest, TheProgramLearnsTheOutcomeFromTheOpenPage) {
    load(2);
    // The probe must say "none" before either page opens; each half below then sees it change
    // within the call itself, with no frame in between.
    EXPECT_EQ(eng::OutcomeProbe::Get(), "none");
    ui->ShowLevelFail();
    EXPECT_EQ(eng::OutcomeProbe::Get(), "lost");
    restart();
    load(2);
    ui->ShowLevelComplete();
    EXPECT_EQ(eng::OutcomeProbe::Get(), "won");
}

struct SkipCase {
    int level;
    std::optional<int> unlocked;  // nothing stored when empty
    int expected;
};

TEST_F(OverlayTest, SkipRaisesTheHighestLevelOnlyFromTheHighestAndReloadsAfterTwoSeconds) {
    // Level 2 as the highest unlocks 3, while a replay of level 2 with 5 unlocked keeps 5. A
    // missing entry ends at 3 too, and on level 25 the stored number still rises to 26.
    const SkipCase cases[] = {{2, 2, 3}, {2, 5, 5}, {2, std::nullopt, 3}, {25, 25, 26}};
    for (const auto& c : cases) {
        restart();
        load(c.level, {}, {}, c.unlocked.value_or(c.level));
        // Deleted only after loading, so level 2 is already selected when the skip meets the
        // missing entry.
        if (!c.unlocked) eng::Prefs::DeleteKey("LEVELSUNLOCK");
        ui->Levelskipingame();
        EXPECT_TRUE(active(ui->SkipLevelPage)) << c.level;
        // 1.9 s and then 2.4 s enclose the two-second delay: no load before it, exactly one after
        // it.
        advance(1.9f);
        EXPECT_EQ(loads(), 0) << c.level;
        advance(0.5f);
        EXPECT_EQ(loads(), 1) << c.level;
        EXPECT_EQ(stored("LEVELSUNLOCK"), c.expected) << c.level;
    }
}

TEST_F(OverlayTest, SkipButtonWithoutAnAdManagerOnlyMarksTheRequest) {
    load(2);
    ui->SkipLevel();
    EXPECT_TRUE(ui->Ingamepage);
    // Longer than the two seconds a real skip takes, so a reload started by the button alone would
    // be seen.
    advance(3);
    EXPECT_EQ(loads(), 0);
    EXPECT_FALSE(active(ui->SkipLevelPage));
}

TEST_F(OverlayTest, ShopAndSettingsPauseAndOpenTheirPages) {
    load(2);
    // The scene's own pages open and pause.
    ui->ShowSettingPage();
    EXPECT_TRUE(UIController::IsGamePause);
    EXPECT_TRUE(ui->SettingPage->gameObject()->activeInHierarchy());
    // Closed by method name, the same way by which pages are opened, so the test needs no page
    // type. Closing must also end the pause.
    UIController::CallByName(ui->SettingPage.get(), "Close");
    EXPECT_FALSE(UIController::IsGamePause);
    // Both slots are emptied before the next two calls. A pause set without a page would leave
    // nothing that could lift it.
    ui->SettingPage = nullptr;
    ui->upgradepage = nullptr;
    // With an empty slot nothing opens, and nothing would end a pause: the level goes on.
    ui->ShowSettingPage();
    ui->ShowUpgradePage();
    EXPECT_FALSE(UIController::IsGamePause);

    // These pages share only the method name "Open" with the scene's pages, which shows that the
    // controller depends on the name and not on a class.
    auto* settings = eng::CreateObject("Settings")->AddComponent<LaterPage>();
    auto* shop = eng::CreateObject("Shop")->AddComponent<LaterPage>();
    ui->SettingPage = settings;
    ui->upgradepage = shop;
    ui->ShowSettingPage();
    EXPECT_TRUE(UIController::IsGamePause);
    EXPECT_EQ(settings->opened, 1);
    // Cleared by hand, because LaterPage has no method that ends the pause; the next check would
    // otherwise pass on the old value.
    UIController::IsGamePause = false;
    ui->ShowUpgradePage();
    EXPECT_TRUE(UIController::IsGamePause);
    EXPECT_EQ(shop->opened, 1);
}

TEST_F(OverlayTest, ReactionIconsGrowThenShrinkAndStayActiveAtZeroSize) {
    load(2);
    ui->StartRoutine(ui->ShowEmojiIcons(1));  // no hero, girl or enemy in this scene
    eng::Object* big = ui->BigEmojiIcon[1].get();
    EXPECT_FALSE(big->activeSelf());  // waits for the next frame
    frame();
    EXPECT_TRUE(big->activeSelf());
    // An icon grows for 0.5 s, holds until 1 s and shrinks until 1.5 s. At 0.8 s it is full size;
    // one second later it is at zero but still active.
    advance(0.8f);
    EXPECT_NEAR(big->transform().localScale().x, 1.0f, 0.02f);
    advance(1.0f);
    EXPECT_TRUE(big->activeSelf());
    EXPECT_NEAR(big->transform().localScale().x, 0.0f, 0.02f);
    EXPECT_FALSE(ui->BigEmojiIcon[0]->activeSelf());
    for (auto& small : ui->SmallEmojiIcon)
        EXPECT_FALSE(small->activeSelf());

    // Without an enemy the enemy's icon stays hidden.
    ui->StartRoutine(ui->ShowEnemyEmoji());
    advance(0.6f);
    EXPECT_FALSE(ui->SmallEmojiIcon[4]->activeSelf());
}

// Bare hero, girl and enemy, each with an emoji anchor of its own.
struct ReactionCase {
    // Reaction i uses small icon i for the girl and i + 2 for the hero; icon 4 is the enemy's.
    int index;
    int girlIcon, heroIcon;
};

TEST_F(OverlayTest, ReactionIconsShowOverThePresentCharacters) {
    const ReactionCase cases[] = {{0, 0, 2}, {1, 1, 3}};
    for (const auto& c : cases) {
        restart();
        load(2);
        // Three different points, so an icon placed over the wrong character fails the position
        // checks.
        const eng::Vec3 heroAt{-3, 4, 0}, girlAt{3, 4, 0}, enemyAt{6, 5, 0};
        // Creates a named object at the given point and returns a reference to its transform; the
        // object itself stays in the scene.
        auto anchor = [](const char* name, eng::Vec3 at) {
            eng::Object* a = eng::CreateObject(name);
            a->transform().setPosition(at);
            return eng::Ref<eng::Transform>(&a->transform());
        };
        eng::CreateObject("Hero")->AddComponent<PlayerController>()->EmojiPosi =
            anchor("HeroEmoji", heroAt);
        eng::CreateObject("Girl")->AddComponent<GirlCharController>()->EmojiPosi =
            anchor("GirlEmoji", girlAt);
        eng::CreateObject("Enemy")->AddComponent<EnemyController>()->EmojiPosi =
            anchor("EnemyEmoji", enemyAt);
        frame();  // the characters start and register
        ASSERT_TRUE(PlayerController::instance && GirlCharController::instance &&
                    EnemyController::instance);

        ui->StartRoutine(ui->ShowEmojiIcons(c.index));
        frame();
        eng::Object* girl = ui->SmallEmojiIcon[c.girlIcon].get();
        eng::Object* hero = ui->SmallEmojiIcon[c.heroIcon].get();
        for (auto [icon, at] : {std::pair{girl, girlAt}, std::pair{hero, heroAt}}) {
            EXPECT_TRUE(icon->activeSelf()) << icon->name();
            EXPECT_NEAR(icon->transform().position().x, at.x, 1e-4f) << icon->name();
            EXPECT_NEAR(icon->transform().position().y, at.y, 1e-4f) << icon->name();
        }
        // Only this reaction's icons: the other pair stays hidden.
        EXPECT_FALSE(ui->SmallEmojiIcon[1 - c.index]->activeSelf());
        EXPECT_FALSE(ui->SmallEmojiIcon[3 - c.index]->activeSelf());
        advance(0.25f);  // growing linearly over 0.5 s
        EXPECT_NEAR(girl->transform().localScale().x, 0.5f, 0.05f);
        EXPECT_NEAR(hero->transform().localScale().y, 0.5f, 0.05f);
        // 0.75 s in: the growth ended at 0.5 s and the shrinking has not begun. The next step
        // reaches 1.25 s, halfway through the shrinking.
        advance(0.5f);
        EXPECT_NEAR(girl->transform().localScale().x, 1.0f, 1e-4f);
        advance(0.5f);  // shrinking since 1 s
        EXPECT_NEAR(hero->transform().localScale().x, 0.5f, 0.05f);
        advance(0.5f);
        for (eng::Object* icon : {girl, hero}) {
            EXPECT_TRUE(icon->activeSelf()) << icon->name();
            EXPECT_NEAR(icon->transform().localScale().x, 0.0f, 1e-4f) << icon->name();
        }

        // The enemy's icon over its anchor shows for 0.5 s while it grows.
        eng::Object* enemy = ui->SmallEmojiIcon[4].get();
        ui->StartRoutine(ui->ShowEnemyEmoji());
        // Visible without a frame in between, while the reaction icons above wait for the next
        // frame.
        EXPECT_TRUE(enemy->activeSelf());
        EXPECT_NEAR(enemy->transform().position().x, enemyAt.x, 1e-4f);
        EXPECT_NEAR(enemy->transform().position().y, enemyAt.y, 1e-4f);
        advance(0.25f);
        EXPECT_TRUE(enemy->activeSelf());
        EXPECT_NEAR(enemy->transform().localScale().x, 0.5f, 0.05f);
        // At 0.55 s the enemy's icon is switched off altogether; the reaction icons instead stay
        // active at size zero.
        advance(0.3f);
        EXPECT_FALSE(enemy->activeSelf());
    }
}

}  // namespace
