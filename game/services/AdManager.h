#pragma once
// The game's only contact with the rewarded-video service: keeps one video loading or loaded,
// shows it when a page asks, and hands an earned reward to every page whose pending-reward flag
// is set. One ad manager lives for the whole run; a copy in a later scene removes itself.
#include <string>

#include "engine/core/App.h"
#include "engine/core/Static.h"
#include "engine/platform/AdService.h"

class AdManager : public eng::Component {
public:
    bool _testMode = true;  // requests name the test devices
    // Settings of the scene's ad manager; the values below are the game's defaults.
    std::string _admobRewarded = "ca-app-pub-3940256099942544/5224354917";
    std::string TestDeviceId = "2077EF9A63D2B398840261C8221A0C9B";  // 32 upper-case hex digits
    std::string StorePageUrl = "https://play.google.com/store/apps/details?id=com.latchworks.game";
    // The request of the video in the service's slot (loading, loaded or last shown).
    eng::AdRequest _admobRewardedView;
    static inline eng::StaticRef<AdManager> _instance;

    // The registered ad manager; when none is, the first one found in the loaded scenes.
    static AdManager* Instance();

    void RequestRewarded();
    eng::AdRequest RequestAdmobAd() const;
    void ShowRewarded();
    void OnRewardedEarned();
    void RateUS();

    // Retry delays of a failed load: 2 s, doubling, at most 60 s.
    static constexpr float kFirstRetryDelay = 2.0f;
    static constexpr float kLongestRetryDelay = 60.0f;
    float nextRetryDelay() const { return retryDelay_; }

    void Awake() override;
    void OnDestroy() override;

    static void Reflect(eng::TypeBuilder<AdManager>& t);

private:
    void OnLoadFailed();
    // Every page that asked for the video that just ended (closed or failed to show) gives up.
    void ClearPendingRewards();

    int listenerId_ = 0;
    float retryDelay_ = kFirstRetryDelay;
};
