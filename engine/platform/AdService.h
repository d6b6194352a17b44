#pragma once
// Rewarded videos, as the game's ad manager sees an advertising network. This local service
// stands in for the network: a load completes after a short delay of game time (and fails when
// ads are switched off), a shown video plays as an overlay for a set time and then reports the
// reward and its closing. Every report arrives on the main thread, inside a frame; only
// GrantRewardNow reports at once.
//
//   auto& ads = app.Get<eng::AdService>();
//   ads.AddListener({.rewardEarned = [](const eng::AdReward&) { ... }});
//   ads.LoadRewardedVideo();
//   ...
//   if (ads.IsRewardedVideoLoaded()) ads.ShowRewardedVideo();
#include <functional>
#include <string>
#include <vector>

#include "engine/core/App.h"

namespace eng {

struct AdReward {
    std::string type = "coins";
    double amount = 1;
};

// What a load asks the network for.
struct AdRequest {
    std::string adUnitId;
    std::vector<std::string> testDevices;
};

// Any member may be left empty.
struct AdListener {
    std::function<void()> loaded;
    std::function<void(const std::string& error)> failedToLoad;
    std::function<void()> opened;
    std::function<void(const std::string& error)> failedToShow;
    std::function<void()> closed;
    std::function<void(const AdReward& reward)> rewardEarned;
};

class AdService : public System {
public:
    static constexpr float kDefaultLoadDelay = 0.5f;     // game seconds from request to loaded
    static constexpr float kDefaultShowDuration = 2.0f;  // game seconds a video plays

    explicit AdService(App& app);

    // Starts the service; `initialized` is called on the next frame.
    void Initialize(std::function<void()> initialized = {});
    bool initialized() const { return initialized_; }

    // Starts loading a fresh video, replacing one loading or loaded. Reports loaded or failed to
    // load after the load delay.
    void LoadRewardedVideo(const AdRequest& request = {});
    bool IsRewardedVideoLoaded() const { return state_ == LoadState::Loaded; }
    bool isLoading() const { return state_ == LoadState::Loading; }
    // Plays the loaded video (which is used up; load the next one at will). Reports opened on the
    // next frame, then, after the show duration, reward earned and closed. Returns false, and
    // reports failed to show on the next frame, when no video is loaded or showing is made to fail.
    bool ShowRewardedVideo();
    // A video is playing: the interface draws the overlay.
    bool isShowing() const { return showing_; }
    float showTimeLeft() const { return showing_ ? showLeft_ : 0.0f; }
    float showDuration() const { return showDuration_; }

    // Listeners are called in the order they were added. Returns an id for RemoveListener.
    int AddListener(AdListener listener);
    void RemoveListener(int id);

    // ---- test and script hooks ----
    // Ads on (default) or off: with ads off every load fails.
    void setAdsAvailable(bool on) { adsAvailable_ = on; }
    // Reports an earned reward at once; a playing video is finished with it and closes.
    void GrantRewardNow();
    // The viewer leaves the playing video early: it closes without a reward.
    void CloseVideoNow();
    // With failShow set, ShowRewardedVideo fails (and uses the loaded video up).
    void setFailShow(bool fail) { failShow_ = fail; }
    void setReward(AdReward reward) { reward_ = std::move(reward); }

    int loadRequestCount() const { return loadRequests_; }
    int shownCount() const { return shown_; }
    int rewardCount() const { return rewards_; }
    const AdRequest& lastRequest() const { return lastRequest_; }

    void Frame(float dt) override;

private:
    enum class LoadState { None, Loading, Loaded };
    enum class Event { Initialized, Loaded, FailedToLoad, Opened, FailedToShow, Closed, Reward };
    struct Queued {
        Event event;
        std::string error;
        int frame;  // reported once a later frame runs
    };

    void Queue(Event event, const std::string& error = {});
    void Report(Event event, const std::string& error = {});
    void FinishShow(bool rewarded);

    App& app_;
    std::vector<std::pair<int, AdListener>> listeners_;
    int nextListenerId_ = 1;
    std::vector<Queued> queued_;
    std::function<void()> onInitialized_;
    bool initialized_ = false;

    LoadState state_ = LoadState::None;
    float loadLeft_ = 0;
    bool showing_ = false;
    float showLeft_ = 0;

    bool adsAvailable_ = true;
    bool failShow_ = false;
    float loadDelay_ = kDefaultLoadDelay;
    float showDuration_ = kDefaultShowDuration;
    AdReward reward_;

    int loadRequests_ = 0;
    int shown_ = 0;
    int rewards_ = 0;
    AdRequest lastRequest_;
};

}  // namespace eng
