/*
 * Loading and showing each run on a countdown that Frame lowers by the frame's game time.
 * Initialize and ShowRewardedVideo queue an event stamped with the current frame number, and Frame
 * reports it on a later frame before it moves the load and then the show forward. Report is the
 * one place where listeners and the initialized callback are called. GrantRewardNow and
 * CloseVideoNow skip the queue and report before they return.
 */
#include "engine/platform/AdService.h"

#include <algorithm>

namespace eng {

namespace {
// Timers count down in float game seconds; this absorbs the rounding of many small frames.
constexpr float kTimerSlack = 1e-4f;
}  // namespace

AdService::AdService(App& app) : app_(app) {}

void AdService::Initialize(std::function<void()> initialized) {
    onInitialized_ = std::move(initialized);
    Queue(Event::Initialized);
}

// An earlier load is replaced without a report: the countdown starts over and a loaded video is
// dropped. A video that is showing plays on, because showing_ is separate from state_.
void AdService::LoadRewardedVideo(const AdRequest& request) {
    ++loadRequests_;
    lastRequest_ = request;
    state_ = LoadState::Loading;
    loadLeft_ = loadDelay_;
}

bool AdService::ShowRewardedVideo() {
    if (showing_) {
        Queue(Event::FailedToShow, "a video is already showing");
        return false;
    }
    if (state_ != LoadState::Loaded) {
        Queue(Event::FailedToShow, "no video loaded");
        return false;
    }
    // Used up before the failShow_ check, so a failed show needs a new load as well.
    state_ = LoadState::None;
    if (failShow_) {
        Queue(Event::FailedToShow, "the video could not be shown");
        return false;
    }
    ++shown_;
    showing_ = true;
    showLeft_ = showDuration_;
    Queue(Event::Opened);
    return true;
}

int AdService::AddListener(AdListener listener) {
    int id = nextListenerId_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void AdService::RemoveListener(int id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

// With no video playing, only the reward is reported, without a closed event.
void AdService::GrantRewardNow() {
    if (showing_) {
        FinishShow(true);
    } else {
        Report(Event::Reward);
    }
}

void AdService::CloseVideoNow() {
    if (showing_) FinishShow(false);
}

void AdService::FinishShow(bool rewarded) {
    // Cleared before the reports, so a listener that shows the next loaded video from its callback
    // is not refused as already showing.
    showing_ = false;
    showLeft_ = 0;
    if (rewarded) Report(Event::Reward);
    Report(Event::Closed);
}

void AdService::Queue(Event event, const std::string& error) {
    queued_.push_back({event, error, app_.frameCount()});
}

void AdService::Report(Event event, const std::string& error) {
    if (event == Event::Initialized) {
        initialized_ = true;
        // Moved into a local first, so a callback that calls Initialize again does not replace the
        // function that is running.
        if (auto done = std::move(onInitialized_)) done();
        return;
    }
    if (event == Event::Reward) ++rewards_;
    // A listener may add or remove listeners, or load and show again, while being told.
    auto listeners = listeners_;
    // Looping over the copy means a listener removed meanwhile still hears this event, and one
    // added meanwhile first hears the next.
    for (auto& [id, l] : listeners) {
        switch (event) {
            case Event::Loaded:
                if (l.loaded) l.loaded();
                break;
            case Event::FailedToLoad:
                if (l.failedToLoad) l.failedToLoad(error);
                break;
            case Event::Opened:
                if (l.opened) l.opened();
                break;
            case Event::FailedToShow:
                if (l.failedToShow) l.failedToShow(error);
                break;
            case Event::Closed:
                if (l.closed) l.closed();
                break;
            case Event::Reward:
                if (l.rewardEarned) l.rewardEarned(reward_);
                break;
            case Event::Initialized:
                break;
        }
    }
}

void AdService::Frame(float dt) {
    if (!queued_.empty()) {
        int now = app_.frameCount();
        std::vector<Queued> due;
        // Events queued in this very frame move to the front and wait; the others are reported in
        // the order they were queued. With now at 12, stamps 11, 12, 11 keep the 12 and report
        // both 11s.
        auto split = std::stable_partition(queued_.begin(), queued_.end(),
                                           [now](const Queued& q) { return q.frame == now; });
        due.assign(std::make_move_iterator(split), std::make_move_iterator(queued_.end()));
        queued_.erase(split, queued_.end());
        for (auto& q : due)
            Report(q.event, q.error);
    }
    if (state_ == LoadState::Loading) {
        loadLeft_ -= dt;
        // Five frames of 0.1 against a delay of 0.5 can leave a tiny positive rest; the slack ends
        // the load there and not a frame later.
        if (loadLeft_ <= kTimerSlack) {
            if (adsAvailable_) {
                // Set before the report, so a loaded listener can show the video at once.
                state_ = LoadState::Loaded;
                Report(Event::Loaded);
            } else {
                state_ = LoadState::None;
                Report(Event::FailedToLoad, "no ad available");
            }
        }
    }
    if (showing_) {
        showLeft_ -= dt;
        if (showLeft_ <= kTimerSlack) FinishShow(true);
    }
}

}  // namespace eng
