/*
 * Rewards travel by flags: a page sets its pending flag and calls ShowRewarded, the ad service
 * later reports through the listener added in Awake, and the result lands in OnRewardedEarned or
 * ClearPendingRewards. Both clear the flags, so a reward has to be reported before the closing of
 * its video to count. Loading runs alongside: each request cancels a waiting retry, and each
 * failed load schedules the next one.
 */
#include "game/services/AdManager.h"

#include <algorithm>

#include "engine/platform/UrlOpener.h"
#include "engine/ui/AdVideoPage.h"
#include "game/meta/Characterupgradestatus.h"
#include "game/meta/Chestboxhandler.h"
#include "game/meta/UpgradePage.h"
#include "game/outcome/LevelCompletePage.h"
#include "game/outcome/LevelFailPage.h"
#include "game/outcome/UIController.h"

ENG_COMPONENT(AdManager)

void AdManager::Reflect(eng::TypeBuilder<AdManager>& t) {
    t.field("_testMode", &AdManager::_testMode)
        .field("_admobRewarded", &AdManager::_admobRewarded)
        .field("TestDeviceId", &AdManager::TestDeviceId)
        .field("StorePageUrl", &AdManager::StorePageUrl)
        .method("RequestRewarded", &AdManager::RequestRewarded)
        .method("ShowRewarded", &AdManager::ShowRewarded)
        .method("OnRewardedEarned", &AdManager::OnRewardedEarned)
        .method("RateUS", &AdManager::RateUS);
}

AdManager* AdManager::Instance() {
    // The quick path once a manager is registered. The search below serves callers that come
    // before its Awake, and its result is stored so that the scenes are walked once.
    if (_instance) return _instance.get();
    if (!eng::App::exists()) return nullptr;
    auto& scenes = eng::App::current().scenes();
    for (eng::Scene* scene : {&scenes.persistentScene(), &scenes.activeScene()})
        for (auto& obj : scene->objects())
            if (!obj->destroyed())
                if (auto* found = obj->GetComponent<AdManager>()) {
                    _instance = found;
                    return found;
                }
    return nullptr;
}

void AdManager::Awake() {
    // A second manager leaves before it subscribes or loads anything. Its listenerId_ stays 0, so
    // its OnDestroy does not touch the first manager's listener.
    if (_instance && _instance.get() != this) {
        eng::Destroy(gameObject());
        return;
    }
    _instance = this;
    eng::DontDestroyOnLoad(gameObject());
    auto& ads = eng::App::current().Get<eng::AdService>();
    eng::App::current().Get<eng::AdVideoPage>();  // what the player sees while a video plays
    ads.Initialize();
    // Subscribed once for the whole run; the service reports every video through it.
    listenerId_ = ads.AddListener({
        .loaded = [this] { retryDelay_ = kFirstRetryDelay; },
        .failedToLoad = [this](const std::string&) { OnLoadFailed(); },
        .opened = {},
        .failedToShow = [this](const std::string&) { ClearPendingRewards(); },
        .closed = [this] { ClearPendingRewards(); },
        .rewardEarned = [this](const eng::AdReward&) { OnRewardedEarned(); },
    });
    // Requested after the listener is in place, so that a failure of this first load is heard and
    // retried.
    RequestRewarded();
}

void AdManager::OnDestroy() {
    // The listener's callbacks hold this pointer, so they must not outlive the component. Both the
    // app and the service may be gone already at shutdown, hence the two checks.
    if (listenerId_ && eng::App::exists())
        if (auto* ads = eng::App::current().Find<eng::AdService>())
            ads->RemoveListener(listenerId_);
    listenerId_ = 0;
}

void AdManager::RequestRewarded() {
    // Drops a retry still waiting from an earlier failure; otherwise it would fire later and start
    // another load on top of this one.
    CancelInvoke("RequestRewarded");
    _admobRewardedView = RequestAdmobAd();
    eng::App::current().Get<eng::AdService>().LoadRewardedVideo(_admobRewardedView);
}

eng::AdRequest AdManager::RequestAdmobAd() const {
    eng::AdRequest request;
    request.adUnitId = _admobRewarded;
    // Outside test mode the request carries the ad unit alone.
    if (_testMode) request.testDevices = {"SIMULATOR", TestDeviceId};
    return request;
}

void AdManager::OnLoadFailed() {
    // Retried with a growing delay, so one failure does not leave videos dead for the run.
    Invoke("RequestRewarded", retryDelay_);
    // Doubled after use, so repeated failures wait 2, 4, 8, 16, 32 and then 60 s, since 64 is
    // capped. A successful load sets the delay back to 2 s.
    retryDelay_ = std::min(retryDelay_ * 2.0f, kLongestRetryDelay);
}

void AdManager::ShowRewarded() {
    auto& ads = eng::App::current().Get<eng::AdService>();
    // A second tap during a video neither shows nor loads anything.
    if (ads.isShowing()) return;
    if (ads.IsRewardedVideoLoaded()) {
        ads.ShowRewardedVideo();
        RequestRewarded();  // the next video loads while this one plays
        return;
    }
    // Nothing to show: the service reports the failure on the next frame, after the asking
    // page has set its flag, and the flag is cleared then.
    ads.ShowRewardedVideo();
    // A load under way is left to finish. If the manager is merely waiting for a delayed retry,
    // the player's tap starts the load at once instead.
    if (!ads.isLoading()) RequestRewarded();
}

// The flags are tested one after another, not as alternatives, so one reward serves each page that
// is waiting. Each flag is cleared before its reward is given, so a repeated report finds nothing
// to pay out. Some rewards act here directly, others set Isvideowatched for the page to pick up.
void AdManager::OnRewardedEarned() {
    if (LevelFailPage::instance && LevelFailPage::instance->LFPage) {
        LevelFailPage::instance->LFPage = false;
        if (UIController::instance) UIController::instance->Levelskipingame();
    }
    if (UIController::instance && UIController::instance->Ingamepage) {
        UIController::instance->Ingamepage = false;
        UIController::instance->Levelskipingame();
    }
    if (LevelCompletePage::instance && LevelCompletePage::instance->LCPage) {
        LevelCompletePage::instance->LCPage = false;
        LevelCompletePage::instance->Isvideowatched = true;
    }
    if (UpgradePage::instnace && UpgradePage::instnace->UGPage) {
        UpgradePage::instnace->UGPage = false;
        UpgradePage::instnace->Isvideowatched = true;
    }
    if (Characterupgradestatus::instnace && Characterupgradestatus::instnace->CUGPage) {
        Characterupgradestatus::instnace->CUGPage = false;
        Characterupgradestatus::instnace->Unlockcharacternow();
    }
    if (Chestboxhandler::_instance && Chestboxhandler::_instance->Chestpage) {
        Chestboxhandler::_instance->Chestpage = false;
        Chestboxhandler::_instance->Isvideowatched = true;
    }
    // The fail page's coin video, served from the page's next frame.
    if (LevelFailPage::instance && LevelFailPage::instance->LFCoinsPage) {
        LevelFailPage::instance->LFCoinsPage = false;
        LevelFailPage::instance->Isvideowatched = true;
    }
}

// Runs after a closed video as well as a failed one. After an earned reward the flags are already
// down and this changes nothing; after an early close it keeps a later video from paying for this
// request. Isvideowatched is not touched, so rewards already handed over survive. A page with a
// new pending flag needs a line here and in OnRewardedEarned.
void AdManager::ClearPendingRewards() {
    if (LevelFailPage::instance) {
        LevelFailPage::instance->LFPage = false;
        LevelFailPage::instance->LFCoinsPage = false;
    }
    if (UIController::instance) UIController::instance->Ingamepage = false;
    if (LevelCompletePage::instance) LevelCompletePage::instance->LCPage = false;
    if (UpgradePage::instnace) UpgradePage::instnace->UGPage = false;
    if (Characterupgradestatus::instnace) Characterupgradestatus::instnace->CUGPage = false;
    if (Chestboxhandler::_instance) Chestboxhandler::_instance->Chestpage = false;
}

void AdManager::RateUS() {
    eng::App::current().Get<eng::UrlOpener>().Open(StorePageUrl);
}
