#pragma once
// A button that asks for a rewarded video directly. It sets no page flag, so its reward only
// serves flags that pages have set.
#include "engine/core/App.h"

class ShowRewardedAdButton : public eng::Component {
public:
    void OnClick();

    void Start() override;
    void OnDestroy() override;

    static void Reflect(eng::TypeBuilder<ShowRewardedAdButton>& t);

private:
    int listenerId_ = 0;
};
