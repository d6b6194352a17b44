#pragma once
// Shows each delivered local notification as a banner across the top of the play area for a few
// seconds (this desktop device has no system notifications): the title over the body, on a
// dark card. A service of the app (its drawing pass lives as long as the app and the renderer);
// banners queue one under the other, at most three.
#include <string>
#include <vector>

#include "engine/core/App.h"

namespace eng {

class Painter;

class NotificationBanner : public System {
public:
    static constexpr float kShowSeconds = 5.0f;  // game seconds, fading in and out
    static constexpr size_t kMaxShown = 3;

    explicit NotificationBanner(App& app);

    struct Shown {
        std::string title;
        std::string text;
        double since = 0;  // game seconds
    };
    const std::vector<Shown>& shown() const { return shown_; }

    void Frame(float dt) override;
    // After the notification service, so a banner shows in the frame its notification arrives.
    int order() const override { return 10; }

private:
    void Draw(Painter& painter);

    App& app_;
    size_t seen_ = 0;  // delivered notifications already taken
    std::vector<Shown> shown_;
};

}  // namespace eng
