// The local rewarded-video service: load, show, reward and the ways each can fail, reported on
// the frames of the running app.
#include <string>
#include <vector>

#include "engine/platform/AdService.h"
#include "support/AppFixture.h"

namespace {

// Steps the ad service through frames of the running app and checks what a listener is told about
// a video, and in which order. The fixture's listener turns callbacks into short texts in events,
// so a test can compare a whole sequence at once. A test calls the service, moves time on with
// frame or advance, and then looks at events and the service's state. A video has to be loaded
// before it can be shown, and showing uses it up.
class AdServiceTest : public testsupport::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ads = &app->Get<eng::AdService>();
        listenerId = ads->AddListener(Recorder(events));
    }
    // The callbacks keep a reference to out, so the vector must live as long as the listener can
    // be called. Error texts are dropped, which keeps the expected lists free of wording.
    static eng::AdListener Recorder(std::vector<std::string>& out) {
        return {
            .loaded = [&out] { out.push_back("loaded"); },
            .failedToLoad = [&out](const std::string&) { out.push_back("failedToLoad"); },
            .opened = [&out] { out.push_back("opened"); },
            .failedToShow = [&out](const std::string&) { out.push_back("failedToShow"); },
            .closed = [&out] { out.push_back("closed"); },
            .rewardEarned =
                [&out](const eng::AdReward& r) {
                    // The cast drops any fraction, so five coins read "reward coins 5" without the
                    // decimals std::to_string writes for a floating-point value.
                    out.push_back("reward " + r.type + " " + std::to_string(int(r.amount)));
                },
        };
    }
    // Loads a video and lets the load finish.
    void loadVideo() {
        ads->LoadRewardedVideo();
        // The extra 0.05 s carries the clock past the load delay, so the result does not hang on
        // how the time divides into frames.
        advance(eng::AdService::kDefaultLoadDelay + 0.05f);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(ads->IsRewardedVideoLoaded());
        events.clear();
    }
    using Events = std::vector<std::string>;
    eng::AdService* ads = nullptr;
    int listenerId = 0;
    Events events;
};

TEST_F(AdServiceTest, ALoadedVideoPlaysForItsDurationThenRewardsAndCloses) {
    ads->setReward({"coins", 5});
    ads->LoadRewardedVideo({"unit-1", {"SIMULATOR"}});
    EXPECT_TRUE(ads->isLoading());
    EXPECT_EQ(ads->lastRequest().adUnitId, "unit-1");
    // Stops 0.1 s short of the delay; the 0.15 s step below then ends 0.05 s past it.
    advance(eng::AdService::kDefaultLoadDelay - 0.1f);
    EXPECT_FALSE(ads->IsRewardedVideoLoaded());
    EXPECT_TRUE(events.empty());
    advance(0.15f);
    EXPECT_TRUE(ads->IsRewardedVideoLoaded());
    EXPECT_EQ(events, Events{"loaded"});

    ASSERT_TRUE(ads->ShowRewardedVideo());
    EXPECT_TRUE(ads->isShowing());
    EXPECT_FALSE(ads->IsRewardedVideoLoaded());  // used up
    EXPECT_EQ(events, Events{"loaded"});         // opened arrives on a frame
    frame();
    EXPECT_EQ(events, (Events{"loaded", "opened"}));
    advance(eng::AdService::kDefaultShowDuration - 0.2f);
    EXPECT_TRUE(ads->isShowing());
    EXPECT_GT(ads->showTimeLeft(), 0.0f);
    EXPECT_EQ(ads->rewardCount(), 0);
    advance(0.25f);
    EXPECT_FALSE(ads->isShowing());
    // The reward comes before closed, so a listener that acts on closing already has it.
    EXPECT_EQ(events, (Events{"loaded", "opened", "reward coins 5", "closed"}));
    EXPECT_EQ(ads->shownCount(), 1);
    EXPECT_EQ(ads->rewardCount(), 1);
}

// The ad manager loads the next video as soon as one starts playing.
TEST_F(AdServiceTest, TheNextVideoLoadsWhileOnePlaysAndBothCount) {
    // This load is the first of the two counted at the end; the one asked for during playback is
    // the second, and the second show needs no other.
    loadVideo();
    ASSERT_TRUE(ads->ShowRewardedVideo());
    ads->LoadRewardedVideo();
    advance(eng::AdService::kDefaultShowDuration + 0.1f);
    EXPECT_EQ(events, (Events{"opened", "loaded", "reward coins 1", "closed"}));
    ASSERT_TRUE(ads->IsRewardedVideoLoaded());
    ASSERT_TRUE(ads->ShowRewardedVideo());
    EXPECT_FALSE(ads->ShowRewardedVideo());  // one video at a time
    advance(eng::AdService::kDefaultShowDuration + 0.1f);
    EXPECT_EQ(ads->rewardCount(), 2);
    EXPECT_EQ(ads->loadRequestCount(), 2);
}

TEST_F(AdServiceTest, FailuresAreReportedAndNothingIsRewarded) {
    struct Case {
        const char* name;
        bool adsOn;
        bool failShow;
        Events expected;
    };
    const Case cases[] = {
        {"ads off: the load fails, showing fails", false, false, {"failedToLoad", "failedToShow"}},
        {"show made to fail", true, true, {"loaded", "failedToShow"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old app goes first, then SetUp builds the new one and points ads at its service. The
        // old pointer must not be used in between.
        app.reset();  // a fresh app per case
        events.clear();
        SetUp();
        ads->setAdsAvailable(c.adsOn);
        ads->setFailShow(c.failShow);
        ads->LoadRewardedVideo();
        advance(1.0f);
        EXPECT_FALSE(ads->ShowRewardedVideo());
        EXPECT_FALSE(ads->isShowing());
        // In the second case a video had been loaded, so a show that fails uses it up as well.
        EXPECT_FALSE(ads->IsRewardedVideoLoaded());
        advance(eng::AdService::kDefaultShowDuration + 0.5f);
        EXPECT_EQ(events, c.expected);
        EXPECT_EQ(ads->rewardCount(), 0);
    }
}

TEST_F(AdServiceTest, ShowingWithNothingLoadedFailsOnTheNextFrame) {
    EXPECT_FALSE(ads->ShowRewardedVideo());
    EXPECT_TRUE(events.empty());
    frame();
    EXPECT_EQ(events, Events{"failedToShow"});
}

TEST_F(AdServiceTest, GrantRewardNowReportsAtOnceAndFinishesAPlayingVideo) {
    ads->GrantRewardNow();  // nothing playing: only the reward
    EXPECT_EQ(events, Events{"reward coins 1"});

    loadVideo();
    ASSERT_TRUE(ads->ShowRewardedVideo());
    // Lets opened arrive first. What follows is checked without another frame, as GrantRewardNow
    // reports the reward and the closing before it returns.
    frame();
    ads->GrantRewardNow();
    EXPECT_FALSE(ads->isShowing());
    EXPECT_EQ(events, (Events{"opened", "reward coins 1", "closed"}));
    advance(eng::AdService::kDefaultShowDuration + 0.5f);  // no second reward when time runs out
    // One reward came from the grant with nothing playing and one from the video cut short.
    EXPECT_EQ(ads->rewardCount(), 2);
}

TEST_F(AdServiceTest, LeavingAVideoEarlyClosesItWithoutAReward) {
    loadVideo();
    ASSERT_TRUE(ads->ShowRewardedVideo());
    advance(0.5f);
    ads->CloseVideoNow();
    // Runs past the time at which the video would have ended, to show that no late reward follows.
    advance(eng::AdService::kDefaultShowDuration);
    EXPECT_EQ(events, (Events{"opened", "closed"}));
    EXPECT_EQ(ads->rewardCount(), 0);
}

TEST_F(AdServiceTest, ListenersMayChangeTheServiceWhileBeingTold) {
    Events second;
    int secondId = 0;
    eng::AdListener reloadAndLeave = Recorder(second);
    // The id is known only once AddListener returns, so the callback takes secondId by reference
    // and reads it when the video closes.
    reloadAndLeave.closed = [&] {
        second.push_back("closed");
        // The listener removes itself while it is being called, so the service must cope with its
        // listeners changing in the middle of a report.
        ads->RemoveListener(secondId);
        ads->LoadRewardedVideo();
    };
    secondId = ads->AddListener(reloadAndLeave);
    loadVideo();
    // loadVideo clears only events; this listener has heard loaded too.
    second.clear();
    ASSERT_TRUE(ads->ShowRewardedVideo());
    advance(eng::AdService::kDefaultShowDuration + 0.1f);
    EXPECT_EQ(second, (Events{"opened", "reward coins 1", "closed"}));
    EXPECT_TRUE(ads->isLoading());

    ads->RemoveListener(listenerId);
    events.clear();
    advance(1.0f);
    EXPECT_TRUE(ads->IsRewardedVideoLoaded());
    EXPECT_TRUE(events.empty());
    // The video loaded after this listener had left, so closed is still the last thing it heard.
    EXPECT_EQ(second.back(), "closed");
}

TEST_F(AdServiceTest, InitializeCompletesOnTheNextFrame) {
    int calls = 0;
    ads->Initialize([&] { ++calls; });
    EXPECT_FALSE(ads->initialized());
    EXPECT_EQ(calls, 0);
    frame();
    EXPECT_TRUE(ads->initialized());
    // A second frame would show a callback that was run twice.
    frame();
    EXPECT_EQ(calls, 1);
}

}  // namespace
