/*
 * Passes clicks of the button on its own object to the ad manager, looked up at each click.
 */
#include "game/services/ShowRewardedAdButton.h"

#include "engine/ui/Button.h"
#include "game/services/AdManager.h"

ENG_COMPONENT(ShowRewardedAdButton)

void ShowRewardedAdButton::Reflect(eng::TypeBuilder<ShowRewardedAdButton>& t) {
    t.method("OnClick", &ShowRewardedAdButton::OnClick);
}

void ShowRewardedAdButton::Start() {
    if (auto* button = GetComponent<eng::Button>())
        listenerId_ = button->onClick.AddListener([this] { OnClick(); });
}

void ShowRewardedAdButton::OnDestroy() {
    // The listener holds this pointer, so it must go with the component. An id of 0 means Start
    // found no button.
    if (auto* button = GetComponent<eng::Button>(); button && listenerId_)
        button->onClick.RemoveListener(listenerId_);
}

void ShowRewardedAdButton::OnClick() {
    if (auto* ads = AdManager::Instance()) ads->ShowRewarded();
}
