#pragma once
// The chest room: each tap on a closed chest spends a key, opens the chest, draws a coin prize
// from a fixed table and flies ten coins to the counter. With the keys spent the player leaves,
// or watches a video that refills three keys and closes every chest again.
#include <deque>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Static.h"

namespace eng {
class Image;
class Text;
}  // namespace eng

class Chestboxhandler : public eng::Component {
public:
    static inline eng::StaticRef<Chestboxhandler> _instance;
    // The chests in order; chest k is named "k" (1-based). Each has a button, an image, and a
    // prize badge as its first child (an image whose first child carries a text label).
    std::vector<eng::Ref<eng::Object>> AllBoxes;
    std::vector<eng::Ref<eng::Object>> AllKEYS;  // icon i shows the (i+1)-th key
    eng::Ref<eng::Object> WatchVideo;
    eng::Ref<eng::Object> BackBtn;
    std::string OpenImg = "chest_open";  // sprite names
    std::string CloseImg = "chest";
    eng::Ref<eng::Image> ScoreImage;  // badge of the chest opened last
    bool Chestpage = false;           // this room asked for the keys video
    static constexpr int kPrizeCount = 23;
    std::vector<int> RewardScore{200, 250, 350, 450, 250, 500, 200, 350, 450, 650, 400, 320,
                                 450, 550, 300, 250, 450, 550, 375, 250, 400, 500, 600};
    int Coins = 0;  // prize of the chest opened last
    bool Isvideowatched = false;
    eng::Ref<eng::Text> Availablecoinstext;
    eng::Ref<eng::Text> TopPrize;
    int TopPrizeTotal = 0;
    eng::Ref<eng::Object> coinRef;
    eng::Ref<eng::Object> destinatioPoint;
    eng::Ref<eng::Object> StartEffect;
    std::vector<eng::Ref<eng::Object>> CoinsList;
    float TimeToTravel = 0;

    static Chestboxhandler* Instance() { return _instance.get(); }

    void Open();
    void Close();
    void Chestboxpressedfunc(eng::Object* chest);
    void EnableClickedBox();
    void ResetBoxes();
    void Get3xkeysbuttonfunc();
    void getkeysfun();
    void Checkavailablecoins();
    void CollectCoinAnimation(eng::Transform& chest);
    eng::Routine ShowCoinAnimEffect(eng::Transform* chest);
    static std::vector<eng::Vec3> Path(eng::Vec3 initialPos, eng::Vec3 targetPos, bool ChangeZ);
    void AfterTweenEnd();

    static constexpr int kBurstCoins = 10;
    static constexpr float kCreditDelay = 0.3f;  // tap to prize badge
    // Prizes drawn but not yet shown on their badges, oldest first.
    size_t pendingCredits() const { return pending_.size(); }

    void Awake() override;
    void Update() override;

    static void Reflect(eng::TypeBuilder<Chestboxhandler>& t);

private:
    struct PendingCredit {
        int coins;
        eng::Ref<eng::Image> badge;
    };
    // The chest's place in AllBoxes: its name as a number when that names a chest, else where
    // it stands in the list; -1 when it is not in the list.
    int ChestIndex(const eng::Object& chest) const;

    std::deque<PendingCredit> pending_;
};
