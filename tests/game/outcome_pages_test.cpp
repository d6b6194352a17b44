// The level complete and level fail pages: what they show, what they pay and when, the button
// choice, and the ways on.
#include <gtest/gtest.h>

#include "engine/anim/Tween.h"
#include "engine/ui/RectTransform.h"
#include "game/meta/UpdateMyCoins.h"
#include "game/state/LoadingPage.h"
#include "outcome_support.h"

namespace {

using namespace outcometest;

// The tests reach the pages through the real overlay, by winning or losing a loaded level, and
// then step time past each delay.
class PagesTest : public OverlayTest {
protected:
    // Plays level `level` and wins it: the complete page opens at once on levels that grant no
    // key (tests below pick such levels unless they are about keys).
    void win(int level, std::optional<int> keys = 0, std::optional<int> coins = 1000) {
        load(level, keys, coins);
        ui->LevelCompleted();
        frame();  // the page starts
        // A failed ASSERT leaves only this helper, not the calling test, so the test goes on after
        // it.
        ASSERT_TRUE(open(lc));
    }
    void lose(int level, std::optional<int> coins = 1000) {
        load(level, 0, coins);
        ui->ShowLevelFail();
        frame();
        ASSERT_TRUE(open(lf));
    }
    bool loadingShown() { return active(ui->LoadingPage->gameObject()); }
    // Copies of a coin template flying now.
    int flyingCoins(const eng::Ref<eng::Object>& coinRef) {
        // Clones hang under the same parent as their template, so its siblings are searched by
        // name. The template and clones already marked destroyed are not counted.
        int n = 0;
        for (eng::Transform* t : coinRef->transform().parent()->children())
            if (&t->object() != coinRef.get() &&
                t->object().name() == coinRef->name() + "(Clone)" && !t->object().destroyed())
                ++n;
        return n;
    }
};

struct GroupCase {
    int level;
    int dots;
    float bar;
};

TEST_F(PagesTest, DotsAndBarShowTheGroupOfFive) {
    // Dots are the position within a group of five: level 7 is second in its group, level 10 fifth
    // and level 11 first again. The bar is dots / 4, capped at 1: two dots give 0.5, while four
    // and five both fill it.
    const GroupCase cases[] = {
        {4, 4, 1.0f}, {5, 5, 1.0f}, {7, 2, 0.5f}, {10, 5, 1.0f}, {11, 1, 0.25f}};
    for (const auto& c : cases) {
        restart();
        win(c.level);
        for (int i = 0; i < 5; ++i) {
            eng::Image* dot = lc->LevelImages[i].get();
            EXPECT_EQ(dot->sprite, i < c.dots ? lc->CompletedLvlImg : lc->NextLevelImg)
                << "level " << c.level << " dot " << i;
            // The size has to follow the sprite, as the completed and the open dot need not be
            // equally large.
            EXPECT_EQ(dot->GetComponent<eng::RectTransform>()->size(), dot->nativeSize());
        }
        EXPECT_FLOAT_EQ(lc->BarImage->fillAmount(), c.bar) << c.level;
        EXPECT_EQ(lc->LeveNoTxt->text, "Level " + std::to_string(c.level));
        // The level pays 100 times its number, and the video offer names three times that: level 7
        // grants 700 and shows "$ 2100".
        EXPECT_EQ(lc->coinsToGrant(), 100 * c.level);
        EXPECT_EQ(lc->DoubleCoinText->text, "$ " + std::to_string(300 * c.level));
    }
}

TEST_F(PagesTest, ChestProgressShowsKeysOutOfThree) {
    // The label is rounded to whole percent, so two keys, 66.7, read "67%"; the bar below keeps
    // the exact 2 / 3.
    const std::pair<int, const char*> cases[] = {{0, "0%"}, {1, "33%"}, {2, "67%"}, {3, "100%"}};
    for (auto [keys, label] : cases) {
        EXPECT_EQ(LevelCompletePage::PercentageText(keys), label);
        restart();
        // Level 2 grants no key, so the count passed in is the count shown.
        win(2, keys);
        EXPECT_EQ(lc->PercentageTxt->text, label);
        EXPECT_NEAR(lc->MiniBar->fillAmount(), keys / 3.0f, 1e-6f) << keys;
    }
}

TEST_F(PagesTest, StarsShowOneByOneWithTheirSounds) {
    win(2);
    for (auto& star : lc->AllStars)
        EXPECT_FALSE(star->activeSelf());
    // The first star appears between 0.6 s and 0.7 s, together with the effect; by 1.7 s all three
    // are up.
    advance(0.6f);
    EXPECT_FALSE(lc->AllStars[0]->activeSelf());
    EXPECT_FALSE(active(lc->Effect));
    advance(0.1f);
    EXPECT_TRUE(lc->AllStars[0]->activeSelf());
    EXPECT_FALSE(lc->AllStars[1]->activeSelf());
    EXPECT_TRUE(active(lc->Effect));
    advance(1.0f);
    for (auto& star : lc->AllStars)
        EXPECT_TRUE(star->activeSelf());
    for (const char* clip : {"Star1", "Star2", "Star3"})
        EXPECT_EQ(audio().playCount(clip), 1) << clip;
    EXPECT_EQ(audio().playCount("Lc"), 1);
    // The stars pop in to full size.
    advance(1.0f);
    // The last star is the one measured, since it starts to grow after the others.
    EXPECT_NEAR(lc->AllStars[2]->transform().localScale().x, 1.0f, 1e-4f);
}

struct CoinsCase {
    int videos;
    int afterVideos;  // stored total before Next
    int afterNext;
    const char* log;  // nullptr: no "Coins:=" line
};

TEST_F(PagesTest, CoinsOnLevelTwoWithAndWithoutVideos) {
    // Level 2 grants 200. The first video pays 600, three times that: 1600, and Next adds 200 for
    // 1800. A second video pays 1800, three times 600, which makes 3400, and Next then adds 600
    // for 4000.
    const CoinsCase cases[] = {
        {0, 1000, 1200, nullptr},
        {1, 1600, 1800, "Coins:=200"},
        {2, 3400, 4000, "Coins:=600"},
    };
    for (const auto& c : cases) {
        restart();
        win(2);
        for (int v = 0; v < c.videos; ++v) {
            int before = StoreManager::GET_COINS();
            lc->Isvideowatched = true;  // the ad manager's reward
            // 1.9 s and then 2.0 s enclose the payment: the reward is stored about two seconds
            // after the flag is set, not at once.
            advance(1.9f);
            EXPECT_EQ(StoreManager::GET_COINS(), before) << "video " << v << ": 2 s later";
            advance(0.2f);
            EXPECT_GT(StoreManager::GET_COINS(), before) << "video " << v;
        }
        EXPECT_EQ(StoreManager::GET_COINS(), c.afterVideos) << c.videos;
        lc->Next();
        EXPECT_EQ(StoreManager::GET_COINS(), c.afterNext) << c.videos;
        if (c.log)
            EXPECT_TRUE(eng::Log::Contains(c.log)) << c.videos;
        else
            EXPECT_EQ(eng::Log::Count("Coins:=200") + eng::Log::Count("Coins:=600"), 0);
    }
}

TEST_F(PagesTest, NextLoadsTheNextLevelAfterItsDelays) {
    win(2);
    lc->Next();
    // The unlock is stored at about 2 s, between 1.95 s and 2.05 s, and the scene is loaded only
    // afterwards, so the new scene finds the new level in the store.
    advance(1.95f);
    EXPECT_EQ(stored("LEVELSUNLOCK"), 2);
    advance(0.1f);
    EXPECT_EQ(stored("LEVELSUNLOCK"), 3);
    EXPECT_EQ(loads(), 0);
    EXPECT_FALSE(loadingShown());
    advance(0.2f);
    // The loading page shows while the one fresh scene loads.
    EXPECT_TRUE(loads() == 1 || loadingShown());
    advance(0.5f);
    EXPECT_EQ(loads(), 1);
    // One more second shows that no second load was waiting.
    advance(1.0f);
    EXPECT_EQ(loads(), 1);
}

struct TwiceCase {
    const char* name;
    // Member pointers let one loop try different pairs of buttons on the page.
    void (LevelCompletePage::*first)();
    void (LevelCompletePage::*second)();
    int coins;     // stored total at the end (level 2, 1000 before)
    int unlocked;  // stored "LEVELSUNLOCK" at the end
};

TEST_F(PagesTest, TheWaysOnActOncePerOpeningOfThePage) {
    // The first button decides the result. Next pays 200 and unlocks 3, Retry changes nothing,
    // Bonus unlocks 3 without paying, and Reset goes back to 1.
    const TwiceCase cases[] = {
        {"Next twice", &LevelCompletePage::Next, &LevelCompletePage::Next, 1200, 3},
        {"Next then Retry", &LevelCompletePage::Next, &LevelCompletePage::Retry, 1200, 3},
        {"Retry then Next", &LevelCompletePage::Retry, &LevelCompletePage::Next, 1000, 2},
        {"Bonus twice", &LevelCompletePage::BonusLevel, &LevelCompletePage::BonusLevel, 1000, 3},
        {"Reset then Next", &LevelCompletePage::ResetAll, &LevelCompletePage::Next, 1000, 1},
    };
    for (const auto& c : cases) {
        restart();
        win(2);
        // Taken before the first tap, because a reload within the next frame would replace the
        // page and leave a plain pointer dangling.
        eng::Ref<LevelCompletePage> page(lc);
        (lc->*c.first)();
        frame();
        if (page) (page.get()->*c.second)();  // a page already replaced takes no second tap
        // Outlasts the slowest way on, about 2.2 s for Next, so a second load or payment would be
        // counted.
        advance(3.0f);
        EXPECT_EQ(StoreManager::GET_COINS(), c.coins) << c.name;
        EXPECT_EQ(stored("LEVELSUNLOCK"), c.unlocked) << c.name;
        EXPECT_EQ(loads(), 1) << c.name;
    }
}

TEST_F(PagesTest, BonusClosesThePageAndStillGoesOn) {
    win(2);
    lc->BonusLevel();
    EXPECT_FALSE(open(lc));
    // The page is closed by now, so the remaining steps must not depend on its being open.
    advance(2.5f);
    EXPECT_EQ(stored("LEVELSUNLOCK"), 3);
    EXPECT_EQ(StoreManager::GET_COINS(), 1000);
    advance(0.5f);
    EXPECT_EQ(loads(), 1);
}

TEST_F(PagesTest, RetryStoresNothing) {
    for (bool fromFailPage : {false, true}) {
        restart();
        if (fromFailPage) {
            lose(2);
            lf->RetryLevel();
        } else {
            // One key is held, so the check below also sees whether a retry drops it.
            win(2, 1);
            lc->Retry();
        }
        EXPECT_TRUE(loadingShown()) << fromFailPage;
        advance(1.0f);
        EXPECT_EQ(loads(), 1) << fromFailPage;
        EXPECT_EQ(stored("LEVELSUNLOCK"), 2) << fromFailPage;
        EXPECT_EQ(stored("STORECOINS"), 1000) << fromFailPage;
        EXPECT_EQ(stored("KEYS"), fromFailPage ? 0 : 1) << fromFailPage;
    }
}

TEST_F(PagesTest, TheLastLevelOffersOnlyTheResetAndSaysLevel25) {
    win(25, 1);
    EXPECT_TRUE(active(lc->GameOver));
    EXPECT_FALSE(active(lc->Completed));
    EXPECT_FALSE(active(lc->NextBtn));
    EXPECT_TRUE(active(lc->ResetAllBt));
    EXPECT_EQ(lc->LeveNoTxt->text, "Level 25");
    lc->ResetAll();
    EXPECT_EQ(stored("LEVELSUNLOCK"), 1);
    // Checked before any time passes: the selected level changes together with the stored one,
    // ahead of the reload.
    EXPECT_EQ(Levelshandler::LevelNo, 1);
    advance(1.0f);
    EXPECT_EQ(loads(), 1);
    // A reset takes back the levels but not the coins.
    EXPECT_EQ(stored("STORECOINS"), 1000);

    // Below the last level the banner is the usual one.
    restart();
    win(24, 1);
    EXPECT_TRUE(active(lc->Completed));
    EXPECT_FALSE(active(lc->GameOver));
    EXPECT_FALSE(active(lc->ResetAllBt));
    EXPECT_TRUE(active(lc->NextBtn));
}

TEST_F(PagesTest, ThreeKeysOfferTheChestRoomInsteadOfNextAndBonus) {
    win(4, 3, 1234);
    EXPECT_TRUE(active(lc->ChestBoxBtn));
    EXPECT_FALSE(active(lc->NextBtn));
    EXPECT_FALSE(active(lc->BonusBtn));
    lc->OpenChestBox();  // no chest room yet: only the celebration goes
    EXPECT_FALSE(active(lc->Effect));
    // Credited behind the page's back, so the label is right only if hiding the chest button reads
    // the store again: 1234 + 500 = 1734.
    StoreManager::ADDCOINS(500);  // a chest prize
    lc->HideChestBoxButtons();
    EXPECT_FALSE(active(lc->ChestBoxBtn));
    EXPECT_TRUE(active(lc->NextBtn));
    EXPECT_EQ(lc->CoinsText->text, "1734");

    restart();
    // Two keys are one short, so the usual buttons must be offered.
    win(4, 2);
    EXPECT_FALSE(active(lc->ChestBoxBtn));
    EXPECT_TRUE(active(lc->NextBtn));
    EXPECT_TRUE(active(lc->BonusBtn));
}

TEST_F(PagesTest, CoinBurstFliesFiveCoinsToTheCounter) {
    for (bool muted : {false, true}) {
        restart();
        // Set after the restart, which provides a new app, and before the win, so the page is
        // muted from its start.
        if (muted) eng::Prefs::SetString("Soundstatus", "On");
        win(2);
        // Drops the sounds from the level and the page's opening; only those of the burst are
        // counted.
        audio().clearRecords();
        lc->Isvideowatched = true;  // a video reward: a burst without a reload
        frame();
        double start = app->time();
        EXPECT_EQ(flyingCoins(lc->coinRef), 5) << muted;
        // Shortly before the coins are removed, when all of them should have arrived at the
        // counter.
        advance(1.95f);
        eng::Vec3 target = lc->destinatioPoint->transform().position();
        for (eng::Transform* t : lc->coinRef->transform().parent()->children()) {
            if (&t->object() == lc->coinRef.get() || t->object().name() != "CoinTemplate(Clone)")
                continue;
            EXPECT_NEAR(t->position().x, target.x, 0.5f);
            EXPECT_NEAR(t->position().y, target.y, 0.5f);
        }
        std::vector<double> coinSounds;
        for (auto& p : audio().plays())
            if (p.clip == "Coin") coinSounds.push_back(p.startTime - start);
        // Each coin asks the sound player; every start cuts off the one before.
        EXPECT_EQ(audio().playCount("Coins"), muted ? 0 : 5) << muted;
        if (muted) {
            EXPECT_TRUE(coinSounds.empty());
        } else {
            // Has to stop the test on a wrong count, since the loop below indexes five entries.
            ASSERT_EQ(coinSounds.size(), 5u);
            // The first coin sounds at 1.0 s and the others follow 0.12 s apart, the last at 1.48
            // s.
            for (int k = 0; k < 5; ++k)
                EXPECT_NEAR(coinSounds[k], 1.0 + 0.12 * k, 0.02) << k;
        }
        advance(0.6f);
        EXPECT_EQ(flyingCoins(lc->coinRef), 0) << muted;  // gone after 2.5 s
    }
}

TEST_F(PagesTest, CompletePageCountsTheCounterUpToWhatIsCredited) {
    win(2);
    lc->Next();
    // Late enough for the count-up to have ended, and early enough that the reload, at about 2.2
    // s, has not replaced the counter. 1000 + 200 gives 1200.
    advance(1.6f);
    EXPECT_EQ(UpdateMyCoins::Obj->CoinsTxt->text, "1200");
}

struct FailSkipCase {
    int level;
    int unlocked;
    int expected;
};

TEST_F(PagesTest, FailPageSkipStoresTheNextLevelOnlyFromTheHighest) {
    // The same rule as for the skip inside a level: 3 goes to 4 from the highest level, a replay
    // keeps 6, and level 25 stores 26.
    const FailSkipCase cases[] = {{3, 3, 4}, {3, 6, 6}, {25, 25, 26}};
    for (const auto& c : cases) {
        restart();
        load(c.level, 0, 1000, c.unlocked);
        ui->ShowLevelFail();
        frame();
        lf->Lvlskiped();
        frame();
        // The request is used up within one frame, so later frames cannot start the skip again.
        EXPECT_FALSE(lf->isLevelSkip);
        EXPECT_TRUE(active(ui->SkipLevelPage));
        advance(1.9f);
        EXPECT_EQ(loads(), 0);
        advance(0.3f);
        EXPECT_EQ(loads(), 1) << c.level;
        EXPECT_EQ(stored("LEVELSUNLOCK"), c.expected) << c.level;
    }
}

TEST_F(PagesTest, FailPageVideoSkipWaitsForTheReward) {
    lose(3);
    lf->LevelSkipvideoclicked();  // no ad manager yet: the request stays pending
    EXPECT_TRUE(lf->LFPage);
    // A granted skip reloads within about 2.2 s, so three quiet seconds show that the request
    // alone does nothing.
    advance(3);
    EXPECT_EQ(loads(), 0);
    EXPECT_EQ(stored("LEVELSUNLOCK"), 3);
}

TEST_F(PagesTest, FailPageCoinVideoPaysAThousand) {
    lose(3, 500);
    EXPECT_TRUE(active(lf->VideoBtn));  // offered: the coin video pays through the ad manager
    // Both flags are raised before the same frame. The payment must go first and leave the skip
    // pending, which isLevelSkip confirms below.
    lf->Isvideowatched = true;
    lf->Lvlskiped();  // a pending skip waits for the frame after the payment
    frame();
    EXPECT_FALSE(lf->Isvideowatched);
    EXPECT_EQ(StoreManager::GET_COINS(), 1500);
    EXPECT_EQ(UpdateMyCoins::Obj->CoinsTxt->text, "1500");
    EXPECT_EQ(flyingCoins(lf->coinRef), 5);
    EXPECT_TRUE(lf->isLevelSkip);
    std::vector<double> coinSounds;
    // Measured from after the paying frame. The coins sound from 1.2 s to 1.68 s, so the two
    // seconds that follow take in all five.
    double start = app->time();
    advance(2.0f);
    for (auto& p : audio().plays())
        if (p.clip == "Coin") coinSounds.push_back(p.startTime - start);
    ASSERT_EQ(coinSounds.size(), 5u);
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(coinSounds[k], 1.2 + 0.12 * k, 0.03) << k;
    EXPECT_EQ(audio().playCount("Coins"), 0);  // the fail page's burst has no sound-player clip
}

TEST_F(PagesTest, TheLevelsMusicLoopsAndThePagesPlayTheirsOnce) {
    load(2);
    ASSERT_FALSE(audio().plays().empty());
    EXPECT_EQ(audio().plays().back().clip, "InGame");
    EXPECT_TRUE(audio().plays().back().loop);
    for (bool won : {true, false}) {
        restart();
        load(2);
        // Level 2 grants no key, so neither outcome delays its page and one frame is enough.
        if (won)
            ui->LevelCompleted();
        else
            ui->ShowLevelFail();
        frame();
        const char* clip = won ? "Lc" : "LF";
        EXPECT_EQ(audio().playCount(clip), 1) << clip;
        EXPECT_FALSE(audio().isPlaying("InGame")) << clip;  // the page's music replaces it
        // Goes through the records because a clip could be started once and still be set to loop.
        for (const auto& p : audio().plays()) {
            if (p.clip == clip) {
                EXPECT_FALSE(p.loop) << clip;
            }
        }
    }
}

TEST_F(PagesTest, OpeningAPageHidesTheHint) {
    load(2);
    HelpController* help = HelpController::instance.get();
    ASSERT_NE(help, nullptr);
    // Level 2 uses the hint at index 1. It must be visible first, or the check after the loss
    // would prove nothing.
    EXPECT_TRUE(help->AllHelps[1]->activeSelf());
    ui->ShowLevelFail();
    EXPECT_FALSE(help->AllHelps[1]->activeSelf());
}

}  // namespace
