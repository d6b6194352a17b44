// The ad manager: one for the run, video requests and retries, and the routing of an earned
// reward to the pages that asked for it; the video page a player sees while a video plays.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/platform/AdService.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/AdVideoPage.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/meta/Characterupgradestatus.h"
#include "game/meta/Chestboxhandler.h"
#include "game/meta/Settingspagehandler.h"
#include "game/meta/UpgradePage.h"
#include "game/outcome/LevelCompletePage.h"
#include "game/outcome/LevelFailPage.h"
#include "game/outcome/UIController.h"
#include "game/services/AdManager.h"
#include "game/services/ShowRewardedAdButton.h"
#include "game/state/StoreManager.h"
#include "support/AppFixture.h"

namespace {

using testsupport::AppTest;

// Puts the component on a new object named `name`. The tests use that name later, as when
// FindObject looks for LaterAdManager.
template <class T>
T* Make(const std::string& name) {
    return eng::CreateObject(name)->AddComponent<T>();
}

// Fixture for the ad tests. SetUp gives only the service and the manager; the page pointers stay
// null until pages() has run, and flags() callbacks and pendingFlags() read through them. They all
// point into the current app, so after app.reset() both SetUp and pages() must run again before
// they are used.
class AdsTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ads = &app->Get<eng::AdService>();
        manager = Make<AdManager>("AdManager");
    }
    // Lets the first load finish.
    void loaded() {
        // The extra 0.05 s carries the clock past the moment the load ends, so the check does not
        // depend on how frames fall.
        advance(eng::AdService::kDefaultLoadDelay + 0.05f);
        // A failed ASSERT leaves this helper but not the test that called it, which goes on with
        // the failure recorded.
        ASSERT_TRUE(ads->IsRewardedVideoLoaded());
    }
    // Every page of the routing table, started.
    void pages() {
        ui = Make<UIController>("Overlay");
        skipPage = eng::CreateObject("SkipLevelPage");
        // Hidden at the start because the first two rows of flags() take an active skip page as
        // proof of payment.
        skipPage->SetActive(false);
        ui->SkipLevelPage = skipPage;
        fail = Make<LevelFailPage>("FailPage");
        complete = Make<LevelCompletePage>("CompletePage");
        shop = Make<UpgradePage>("Shop");
        card = Make<Characterupgradestatus>("Card");
        // Character 4 is the one whose status the CUGPage row of flags() reads; the two numbers
        // must stay the same.
        card->Characterindexvalue = 4;
        card->Currentcharacterpurchasetype = Characterupgradestatus::Purchasetype::Videobased;
        chests = Make<Chestboxhandler>("Chests");
        frame();  // first-frame calls register the pages
    }
    // One row of the routing table: how a page asks for its video, and a check of the state its
    // reward leaves behind.
    struct Flag {
        const char* name;
        std::function<void()> ask;  // the page's own video button
        std::function<bool()> served;
    };
    // The callbacks capture the fixture and read its pointers when they are called, so the table
    // may be built before pages() and outlives a change of app. The two skip rows must stay first,
    // since the routing test knows them by index.
    std::vector<Flag> flags() {
        return {
            {"LFPage", [this] { fail->LevelSkipvideoclicked(); },
             [this] { return skipPage->activeSelf(); }},
            {"Ingamepage", [this] { ui->SkipLevel(); }, [this] { return skipPage->activeSelf(); }},
            {"LCPage", [this] { complete->Watchvideoclicked(); },
             [this] { return complete->isCoinsDoubled; }},
            {"UGPage", [this] { shop->Watchvideoclicked(); },
             [this] { return shop->IsInvoking("AddCoins"); }},
            {"CUGPage", [this] { card->Unlockcharacterfunc(); },
             [] { return StoreManager::GetcharacterStatus(4); }},
            {"Chestpage", [this] { chests->Get3xkeysbuttonfunc(); },
             [] { return eng::Prefs::GetInt(StoreManager::KEYS, 0) == 3; }},
            {"LFCoinsPage", [this] { fail->Coinsvideoclicked(); },
             [this] { return StoreManager::GET_COINS() == coinsBefore + 1000; }},
        };
    }
    // Counts the pages still waiting for a reward by adding their flags: 1 means a single page has
    // asked, 0 that nothing is left to pay.
    int pendingFlags() const {
        return fail->LFPage + fail->LFCoinsPage + ui->Ingamepage + complete->LCPage + shop->UGPage +
               card->CUGPage + chests->Chestpage;
    }

    // Must be taken before a reward is given: the LFCoinsPage row counts as served when the
    // balance is exactly 1000 above it.
    int coinsBefore = 0;
    eng::AdService* ads = nullptr;
    AdManager* manager = nullptr;
    UIController* ui = nullptr;
    eng::Object* skipPage = nullptr;
    LevelFailPage* fail = nullptr;
    LevelCompletePage* complete = nullptr;
    UpgradePage* shop = nullptr;
    Characterupgradestatus* card = nullptr;
    Chestboxhandler* chests = nullptr;
};

TEST_F(AdsTest, EachPageIsPaidByItsOwnVideoAndNoOtherPage) {
    auto all = flags();
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(all[i].name);
        // Every row needs a fresh app. An open skip page or doubled coins left from one row would
        // look like a payment in the next.
        app.reset();
        SetUp();
        pages();
        loaded();
        coinsBefore = StoreManager::GET_COINS();
        all[i].ask();
        EXPECT_EQ(pendingFlags(), 1);
        EXPECT_TRUE(ads->isShowing());
        advance(eng::AdService::kDefaultShowDuration + 0.1f);  // the video plays out
        EXPECT_EQ(ads->rewardCount(), 1);
        EXPECT_EQ(pendingFlags(), 0);
        advance(0.1f);  // pages that serve from their next frame
        for (size_t j = 0; j < all.size(); ++j) {
            // Rows 0 and 1 open the same skip page, so paying one makes both read as served. With
            // i = 0, row 1 is expected to be true and row 2 false.
            bool sharesTheSkip = (i <= 1 && j <= 1);
            EXPECT_EQ(all[j].served(), j == i || sharesTheSkip) << all[j].name;
        }
    }
}

TEST_F(AdsTest, ARewardWithNoPageWaitingChangesNothing) {
    pages();
    loaded();
    // One key, so the Chestpage row, which looks for 3, starts out unserved.
    eng::Prefs::SetInt(StoreManager::KEYS, 1);
    coinsBefore = StoreManager::GET_COINS();
    ads->GrantRewardNow();
    // Some pages pay on their next frame, so a wrong payment would only show after this wait.
    advance(0.1f);
    for (auto& f : flags())
        EXPECT_FALSE(f.served()) << f.name;
    // The table notices a gain of exactly 1000 coins; this catches any other amount.
    EXPECT_EQ(StoreManager::GET_COINS(), coinsBefore);
}

TEST_F(AdsTest, AVideoThatFailsOrIsLeftEarlyClearsTheFlagSoALaterRewardPaysOnlyItsPage) {
    pages();
    // Nothing loaded yet: the complete page asks in vain.
    complete->Watchvideoclicked();
    // The flag goes up with the request, even though no video can be shown, and the failure takes
    // it down within the next frame.
    EXPECT_TRUE(complete->LCPage);
    frame();
    EXPECT_FALSE(complete->LCPage);
    loaded();
    // The chest room's video is left early: no reward, its flag is gone too.
    chests->Get3xkeysbuttonfunc();
    advance(0.5f);
    ads->CloseVideoNow();
    // No frame runs in between: closing the video clears the flag within the call itself.
    EXPECT_FALSE(chests->Chestpage);
    EXPECT_EQ(ads->rewardCount(), 0);
    loaded();
    // The shop's video plays out and pays the shop alone.
    shop->Watchvideoclicked();
    advance(eng::AdService::kDefaultShowDuration + 0.1f);
    advance(0.1f);
    EXPECT_TRUE(shop->IsInvoking("AddCoins"));
    // The complete page and the chest room both asked earlier without success. A flag left up by
    // either would have let the shop's reward pay it too.
    EXPECT_FALSE(complete->isCoinsDoubled);
    EXPECT_NE(eng::Prefs::GetInt(StoreManager::KEYS, 0), 3);
    // A show the service refuses is a failure too.
    loaded();
    // Set after the load has finished, so the failure comes from the show and not from a missing
    // video.
    ads->setFailShow(true);
    ui->SkipLevel();
    frame();
    EXPECT_FALSE(ui->Ingamepage);
}

TEST_F(AdsTest, AFailedLoadIsRetriedWithAGrowingDelayAndAnAskWhileIdleStartsALoad) {
    ads->setAdsAvailable(false);
    struct Step {
        float wait;
        int requests;
    };
    // Load 1 fails at 0.5 s; retries 2, 4 and 8 s after each failure.
    const Step steps[] = {{0.6f, 1}, {2.0f, 2}, {0.5f, 2}, {4.0f, 3}, {0.6f, 3}, {8.0f, 4}};
    // Loads start at about 0, 2.5, 7 and 15.5 s and each takes 0.5 s. The steps look at 0.6, 2.6,
    // 3.1, 7.1, 7.7 and 15.7 s, just after a retry is sent or a load has failed, so a retry sent
    // too early or too late changes a count.
    for (const Step& s : steps) {
        advance(s.wait);
        EXPECT_EQ(ads->loadRequestCount(), s.requests) << "after " << app->time();
    }
    // At 15.7 s the fourth load is still running, so 16 s is the wait that would follow if it
    // failed as well.
    EXPECT_FLOAT_EQ(manager->nextRetryDelay(), 16.0f);
    ads->setAdsAvailable(true);
    advance(0.6f);  // the retry now loads
    advance(16.0f);
    EXPECT_TRUE(ads->IsRewardedVideoLoaded());
    // A successful load puts the delay back to its first value, so a later failure does not
    // inherit the long wait.
    EXPECT_FLOAT_EQ(manager->nextRetryDelay(), AdManager::kFirstRetryDelay);
    // Shown, and the next video starts loading at once.
    int before = ads->loadRequestCount();
    manager->ShowRewarded();
    EXPECT_TRUE(ads->isShowing());
    EXPECT_EQ(ads->loadRequestCount(), before + 1);
    advance(eng::AdService::kDefaultShowDuration + 0.1f);
    // With nothing loading or loaded, asking starts a load.
    ads->setAdsAvailable(false);
    advance(1.0f);
    ads->setAdsAvailable(true);
    // Counted right before the ask with no frame in between, so the one further request can only
    // come from ShowRewarded.
    int idle = ads->loadRequestCount();
    manager->ShowRewarded();
    EXPECT_EQ(ads->loadRequestCount(), idle + 1);
    advance(0.6f);
    EXPECT_TRUE(ads->IsRewardedVideoLoaded());
}

TEST_F(AdsTest, ASecondAdManagerRemovesItselfAndTheFirstHearsEachRewardOnce) {
    loaded();
    Make<AdManager>("LaterAdManager");
    frame();
    EXPECT_FALSE(eng::FindObject("LaterAdManager"));
    EXPECT_EQ(AdManager::Instance(), manager);
    EXPECT_TRUE(ads->IsRewardedVideoLoaded());
    EXPECT_TRUE(manager->gameObject()->dontDestroyOnLoad());
    pages();
    // Starting from 0, the 3 keys found afterwards are the gain of this one video.
    eng::Prefs::SetInt(StoreManager::KEYS, 0);
    chests->Get3xkeysbuttonfunc();
    advance(eng::AdService::kDefaultShowDuration + 0.2f);
    EXPECT_EQ(eng::Prefs::GetInt(StoreManager::KEYS, 0), 3);
    // The video button asks without a flag of its own.
    auto* button = eng::CreateObject("VideoButton")->AddComponent<eng::Button>();
    button->gameObject()->AddComponent<ShowRewardedAdButton>();
    // Gives the new component a frame to start before the button is clicked.
    frame();
    loaded();
    button->Click();
    EXPECT_TRUE(ads->isShowing());
    // Destroyed, the manager stops listening.
    eng::Destroy(manager->gameObject());
    frame();
    // Raised by hand, as a waiting page would have it. A manager still listening would pass the
    // reward on and mark the video as watched.
    chests->Chestpage = true;
    ads->GrantRewardNow();
    EXPECT_FALSE(chests->Isvideowatched);
}

TEST_F(AdsTest, RequestsNameTheTestDevicesOnlyInTestModeAndRateOpensTheStorePage) {
    EXPECT_EQ(ads->lastRequest().adUnitId, manager->_admobRewarded);
    // ASSERT, because the lines below index both entries.
    ASSERT_EQ(ads->lastRequest().testDevices.size(), 2u);
    EXPECT_EQ(ads->lastRequest().testDevices[0], "SIMULATOR");
    const std::string& device = ads->lastRequest().testDevices[1];
    EXPECT_EQ(device.size(), 32u);
    // Checks only the form of the id: 32 characters, all digits or capital A to F.
    EXPECT_EQ(device.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    // The mode is read at each request, so switching it off shows in the next one without a new
    // manager.
    manager->_testMode = false;
    manager->RequestRewarded();
    EXPECT_TRUE(ads->lastRequest().testDevices.empty());

    auto* settings = Make<Settingspagehandler>("Settings");
    settings->Ratebuttonfunc();
    auto& urls = app->Get<eng::UrlOpener>();
    ASSERT_EQ(urls.opened().size(), 1u);
    EXPECT_EQ(urls.opened()[0], manager->StorePageUrl);
    EXPECT_NE(urls.opened()[0].find("?id="), std::string::npos);
}

TEST_F(AdsTest, TheVideoPageCoversTheGameCountsDownAndItsCloseButtonForfeits) {
    // The result is not used; the call comes before the video so that the page is there to show
    // it.
    app->Get<eng::AdVideoPage>();
    pages();
    loaded();
    complete->Watchvideoclicked();
    frame();
    eng::Object* page = eng::FindObject("AdVideoPage");
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->activeInHierarchy());
    auto* countdown = eng::FindObject("AdVideoPage/Countdown")->GetComponent<eng::Text>();
    EXPECT_EQ(countdown->text, "Reward in 2 s");
    // A press anywhere lands on the page, never on the game behind it.
    EXPECT_EQ(app->PickAt({10, 10}), eng::FindObject("AdVideoPage/Backdrop"));
    eng::FindObject("AdVideoPage/Close")->GetComponent<eng::Button>()->Click();
    frame();
    EXPECT_FALSE(page->activeInHierarchy());
    EXPECT_EQ(ads->rewardCount(), 0);
    // With the flag down, a reward from a later video cannot double the coins for the one that was
    // closed.
    EXPECT_FALSE(complete->LCPage);
}

}  // namespace
