#pragma once
// The page after a won level: stars, level number, the group-of-five progress, chest progress,
// the coin reward and the ways on (next, bonus, retry, chest room, reset after the last level,
// a video that pays three times the reward on top).
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Static.h"

namespace eng {
class Image;
class Text;
class ParticleSystem;
}  // namespace eng

class LevelCompletePage : public eng::Component {
public:
    std::vector<eng::Ref<eng::Object>> AllStars;
    std::vector<eng::Ref<eng::ParticleSystem>> AllStarEffects;  // entries may be empty
    eng::Ref<eng::Text> LeveNoTxt;
    eng::Ref<eng::Text> PercentageTxt;
    eng::Ref<eng::Text> CoinsText;
    eng::Ref<eng::Text> NextTxt;
    eng::Ref<eng::Text> DoubleCoinText;
    eng::Ref<eng::Object> BonusLevelLoading;
    eng::Ref<eng::Object> BonusBtn;
    eng::Ref<eng::Object> NextBtn;
    eng::Ref<eng::Object> WatchVideoBtn;
    eng::Ref<eng::Object> ChestBoxBtn;
    eng::Ref<eng::Object> ResetAllBt;
    std::vector<eng::Ref<eng::Image>> LevelImages;  // five dots
    eng::Ref<eng::Image> BarImage;
    eng::Ref<eng::Image> MiniBar;
    std::string CompletedLvlImg = "dot";  // sprite names
    std::string NextLevelImg = "ring";
    // The chest room, reached by its "Open" method by name (its class lands later).
    eng::Ref<eng::Component> chestboxreff;
    static inline eng::StaticRef<LevelCompletePage> instance;
    eng::Ref<eng::Object> Effect;
    eng::Ref<eng::Object> coinRef;
    eng::Ref<eng::Object> destinatioPoint;
    eng::Ref<eng::Object> Completed;
    eng::Ref<eng::Object> GameOver;
    bool LCPage = false;  // this page asked for a rewarded video

private:
    int coins = 0;

public:
    bool Isvideowatched = false;
    bool isCoinsDoubled = false;

    void Open();
    void Close();
    eng::Routine ShowStars();
    void CollectCoinAnimation(eng::Transform& boxobj);
    void Next();
    eng::Routine LoadInGame();
    void BonusLevel();
    void Retry();
    void ResetAll();
    void OpenChestBox();
    void HideChestBoxButtons();
    void Watchvideoclicked();
    void AddCoins();

    void Start() override;
    void Update() override;

    int coinsToGrant() const { return coins; }

    // The coin burst shared by the pages: five copies of `coinTemplate` under its parent fly
    // from around `from` to `destination`; each copy's own sound plays after
    // `firstSoundDelay` + 0.12 s per coin unless effects are muted (never when the delay is
    // negative), and `playCoinsClip` adds the sound player's "Coins" clip per coin.
    static constexpr int kBurstCoins = 5;
    static void CoinBurst(eng::Object& coinTemplate, eng::Transform& from, eng::Object* destination,
                          float firstSoundDelay, bool playCoinsClip, int count = kBurstCoins);
    // "33%" for one key of three.
    static std::string PercentageText(int keys);

    static void Reflect(eng::TypeBuilder<LevelCompletePage>& t);

private:
    void hostRoutine(eng::Routine routine);
    bool leaving_ = false;  // Next, Bonus, Retry or Reset already acted since the page opened
};
