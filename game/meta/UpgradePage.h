#pragma once
// The character shop: previews of the hero and the girl in the chosen costume, a card per
// character, and 5000 coins for a rewarded video. Opened by the overlay with the level paused.
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Static.h"

namespace eng {
class Text;
}

class UpgradePage : public eng::Component {
public:
    static inline eng::Static<int> SelectedCostumeNo{0};
    static inline eng::StaticRef<UpgradePage> instnace;
    std::vector<eng::Ref<eng::Object>> PlayerCostumes;  // one per character
    std::vector<eng::Ref<eng::Object>> GirCostumes;     // one per character
    eng::Ref<eng::Object> Effect;
    eng::Ref<eng::Object> WatchVideoBtn;
    eng::Ref<eng::Object> coinRef;
    eng::Ref<eng::Object> destinatioPoint;
    eng::Ref<eng::Object> Girl;
    eng::Ref<eng::Object> Boy;
    std::vector<eng::Ref<eng::Text>> AvailableTxt;
    bool UGPage = false;  // this page asked for the coins video
    bool Isvideowatched = false;

    static constexpr int kVideoCoins = 5000;

    void Open();
    void EnableChar();
    void Close();
    void CheckCharacterCostumes(int index);
    void SetAvailableText();
    void Watchvideoclicked();
    void AddCoins();
    void CollectCoinAnimation(eng::Transform& button);
    // Plays the card effect again.
    void ReplayEffect();

    void Start() override;
    void Update() override;

    static void Reflect(eng::TypeBuilder<UpgradePage>& t);
};
