/*
 * Shows the coin total as text, either at once from the store or as a timed count whose steps go
 * through OnUpdateProcess. It never writes the store, so callers credit the coins themselves.
 */
#include "game/meta/UpdateMyCoins.h"

#include <cmath>

#include "engine/anim/Tween.h"
#include "engine/ui/Text.h"
#include "game/state/StoreManager.h"

ENG_COMPONENT(UpdateMyCoins)

void UpdateMyCoins::Reflect(eng::TypeBuilder<UpdateMyCoins>& t) {
    t.field("CoinsTxt", &UpdateMyCoins::CoinsTxt)
        .method("UpdateCoins", &UpdateMyCoins::UpdateCoins)
        .method("UpdateCoinsWithTween", &UpdateMyCoins::UpdateCoinsWithTween)
        .method("OnUpdateProcess", &UpdateMyCoins::OnUpdateProcess);
}

void UpdateMyCoins::Awake() {
    Obj = this;
}

void UpdateMyCoins::Start() {
    UpdateCoins();
}

void UpdateMyCoins::OnEnable() {
    // The total may have changed while the counter was disabled, so it is read again.
    UpdateCoins();
}

void UpdateMyCoins::UpdateCoins() {
    if (CoinsTxt) CoinsTxt->setText(std::to_string(StoreManager::GET_COINS()));
}

void UpdateMyCoins::UpdateCoinsWithTween(int value) {
    // Read at the time of the call, so callers must request the count before crediting the coins.
    // From 1200 to 1500, the halfway step shows 1350.
    float from = static_cast<float>(StoreManager::GET_COINS());
    // The running value is rounded to the nearest whole coin; the last step shows `value`.
    eng::Tween::Value(object(), from, static_cast<float>(value), 1.0f,
                      [life = lifetime(), this](float v) {
                          if (life->alive) OnUpdateProcess(static_cast<int>(std::lround(v)));
                      })
        .SetDelay(0.5f)
        .SetEase(eng::Ease::Linear);
}

void UpdateMyCoins::OnUpdateProcess(int _value) {
    if (CoinsTxt) CoinsTxt->setText(std::to_string(_value));
}
