#pragma once
// The page after a lost level: retry, or skip to the next level by a video.
#include "engine/core/App.h"
#include "engine/core/Static.h"

class LevelFailPage : public eng::Component {
public:
    eng::Ref<eng::Object> coinRef;
    eng::Ref<eng::Object> VideoBtn;  // coin-video button; hidden until a coin video is offered
    eng::Ref<eng::Object> destinatioPoint;
    static inline eng::StaticRef<LevelFailPage> instance;
    bool LFPage = false;          // this page asked for a skip video
    bool isLevelSkip = false;     // a granted skip, carried out on the next frame
    bool Isvideowatched = false;  // a coin-video reward (1000 coins) to pay on the next frame
    bool LFCoinsPage = false;     // this page asked for a coin video

    void Open();
    void Close();
    void RetryLevel();
    void LevelSkipvideoclicked();
    void Lvlskiped();
    void Coinsvideoclicked();
    void CollectCoinAnimation(eng::Transform& boxobj);

    void Start() override;
    void Update() override;

    static void Reflect(eng::TypeBuilder<LevelFailPage>& t);

private:
    bool leaving_ = false;
};
