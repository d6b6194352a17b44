#pragma once
// The rewarded video as a player sees it on this desktop build: while the ad service plays a
// video, a page covers the whole screen above every canvas, counts down to the reward and
// offers a close button that forfeits it. The page takes every press, so the game behind it gets
// no input. Made on first use (`app.Get<eng::AdVideoPage>()`) and kept across scene loads.
#include "engine/core/App.h"

namespace eng {

class Text;
class Image;

class AdVideoPage : public System {
public:
    static constexpr int kSortingOrder = 10000;  // above every canvas of the game

    explicit AdVideoPage(App& app);

    // The page's root object ("AdVideoPage"); made on first use, null until a video shows.
    Object* page() const { return page_.get(); }
    bool shown() const;

    void Frame(float dt) override;
    int order() const override { return 50; }  // after the ad service has counted down

private:
    void Build();

    App& app_;
    Ref<Object> page_;
    Ref<Text> countdown_;
    Ref<Image> progress_;
    Ref<Object> picture_;  // spins while the video plays
};

}  // namespace eng
