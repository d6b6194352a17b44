#pragma once
// The coin counter at the top of the screen: shows the stored total, or counts up to a new one.
#include "engine/core/App.h"
#include "engine/core/Static.h"

namespace eng {
class Text;
}

class UpdateMyCoins : public eng::Component {
public:
    eng::Ref<eng::Text> CoinsTxt;
    static inline eng::StaticRef<UpdateMyCoins> Obj;

    void UpdateCoins();
    // Counts from the stored total to `value` over 1 s, after 0.5 s.
    void UpdateCoinsWithTween(int value);
    void OnUpdateProcess(int _value);

    void Awake() override;
    void Start() override;
    void OnEnable() override;

    static void Reflect(eng::TypeBuilder<UpdateMyCoins>& t);
};
