/*
 * Fills the win page, pays its reward and leads on to the next load. Open derives `coins` from the
 * level number, and both Next and the video path pay from that field, so Open has to run before
 * them. Next, BonusLevel, Retry and ResetAll share `leaving_`: the first one taken blocks the
 * others until Open clears it. Next and BonusLevel load through a delayed routine, while Retry and
 * ResetAll reload at once. A watched video is picked up by Update through the Isvideowatched flag.
 */
#include "game/outcome/LevelCompletePage.h"

#include <charconv>
#include <climits>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/anim/Tween.h"
#include "engine/audio/Audio.h"
#include "engine/physics/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/TweenImage.h"
#include "game/meta/Settingspagehandler.h"
#include "game/meta/SoundManager.h"
#include "game/meta/UpdateMyCoins.h"
#include "game/outcome/HelpController.h"
#include "game/outcome/UIController.h"
#include "game/state/Levelshandler.h"
#include "game/state/StoreManager.h"

ENG_COMPONENT(LevelCompletePage)

void LevelCompletePage::Reflect(eng::TypeBuilder<LevelCompletePage>& t) {
    t.field("AllStars", &LevelCompletePage::AllStars)
        .field("AllStarEffects", &LevelCompletePage::AllStarEffects)
        .field("LeveNoTxt", &LevelCompletePage::LeveNoTxt)
        .field("PercentageTxt", &LevelCompletePage::PercentageTxt)
        .field("CoinsText", &LevelCompletePage::CoinsText)
        .field("NextTxt", &LevelCompletePage::NextTxt)
        .field("DoubleCoinText", &LevelCompletePage::DoubleCoinText)
        .field("BonusLevelLoading", &LevelCompletePage::BonusLevelLoading)
        .field("BonusBtn", &LevelCompletePage::BonusBtn)
        .field("NextBtn", &LevelCompletePage::NextBtn)
        .field("WatchVideoBtn", &LevelCompletePage::WatchVideoBtn)
        .field("ChestBoxBtn", &LevelCompletePage::ChestBoxBtn)
        .field("ResetAllBt", &LevelCompletePage::ResetAllBt)
        .field("LevelImages", &LevelCompletePage::LevelImages)
        .field("BarImage", &LevelCompletePage::BarImage)
        .field("MiniBar", &LevelCompletePage::MiniBar)
        .field("CompletedLvlImg", &LevelCompletePage::CompletedLvlImg)
        .field("NextLevelImg", &LevelCompletePage::NextLevelImg)
        .field("chestboxreff", &LevelCompletePage::chestboxreff)
        .field("Effect", &LevelCompletePage::Effect)
        .field("coinRef", &LevelCompletePage::coinRef)
        .field("destinatioPoint", &LevelCompletePage::destinatioPoint)
        .field("Completed", &LevelCompletePage::Completed)
        .field("GameOver", &LevelCompletePage::GameOver)
        .method("Open", &LevelCompletePage::Open)
        .method("Close", &LevelCompletePage::Close)
        .method("Next", &LevelCompletePage::Next)
        .method("BonusLevel", &LevelCompletePage::BonusLevel)
        .method("Retry", &LevelCompletePage::Retry)
        .method("ResetAll", &LevelCompletePage::ResetAll)
        .method("OpenChestBox", &LevelCompletePage::OpenChestBox)
        .method("HideChestBoxButtons", &LevelCompletePage::HideChestBoxButtons)
        .method("Watchvideoclicked", &LevelCompletePage::Watchvideoclicked)
        .method("AddCoins", &LevelCompletePage::AddCoins);
}

// Rounding the share before scaling keeps the text to whole percents: one key gives 0.3333, then
// 0.33 and "33%"; two give 0.6667, then 0.67 and "67%".
std::string LevelCompletePage::PercentageText(int keys) {
    // k / 3 in single precision, to the nearest hundredth in double, back to single, times 100.
    float share = static_cast<float>(keys) / 3.0f;
    float rounded = static_cast<float>(std::round(static_cast<double>(share) * 100.0) / 100.0);
    float percent = rounded * 100.0f;
    char buf[32];
    // Without a precision argument this writes the shortest exact form, "33" and not "33.000000".
    // It adds no terminator, so the string is cut at `res.ptr`.
    auto res = std::to_chars(buf, buf + sizeof buf, percent, std::chars_format::general);
    return std::string(buf, res.ptr) + "%";
}

void LevelCompletePage::Open() {
    leaving_ = false;
    if (HelpController::instance) HelpController::instance->HidelAllHelp(0);
    object().SetActive(true);
    StartRoutine(ShowStars());
    int n = Levelshandler::LevelNo;
    if (LeveNoTxt) LeveNoTxt->setText("Level " + std::to_string(n));
    // Level 7 earns 700, and the video label shows 2100, the same tripling that Update applies.
    coins = n * 100;
    if (DoubleCoinText) DoubleCoinText->setText("$ " + std::to_string(n * 300));

    // Position within the group of five, from 1 to 5: level 7 gives 2, while level 10 has
    // remainder 0 and becomes 5, so a finished group shows all its dots filled.
    int d = n % 5;
    if (d == 0) d = 5;
    for (size_t i = 0; i < LevelImages.size(); ++i) {
        eng::Image* dot = LevelImages[i].get();
        if (!dot) continue;
        dot->setSprite(static_cast<int>(i) < d ? CompletedLvlImg : NextLevelImg);
        // Must follow setSprite, because the native size comes from the sprite just assigned.
        dot->SetNativeSize();
    }
    if (BarImage) BarImage->setFillAmount(static_cast<float>(d) * 0.25f);

    int keys = eng::Prefs::GetInt(StoreManager::KEYS, 0);
    if (PercentageTxt) PercentageTxt->setText(PercentageText(keys));
    if (MiniBar) MiniBar->setFillAmount(static_cast<float>(keys) / 3.0f);

    // Music requests share one source, so this replaces the track that was playing and runs once
    // without looping.
    if (SoundManager::Obj) SoundManager::Obj->PlayBgSound(SoundManager::Obj->Lc, false);
}

void LevelCompletePage::Close() {
    object().SetActive(false);
}

void LevelCompletePage::Start() {
    instance = this;
    LCPage = false;
    // With three or more keys the chest button takes the place of Next, and the bonus button is
    // hidden too. HideChestBoxButtons later brings Next back.
    if (eng::Prefs::GetInt(StoreManager::KEYS, 0) < 3) {
        if (NextBtn) NextBtn->SetActive(true);
        if (ChestBoxBtn) ChestBoxBtn->SetActive(false);
    } else {
        if (ChestBoxBtn) ChestBoxBtn->SetActive(true);
        if (BonusBtn) BonusBtn->SetActive(false);
        if (NextBtn) NextBtn->SetActive(false);
    }
    int levels = Levelshandler::Obj ? Levelshandler::Obj->levelCount() : 0;
    // Runs after the key check so that it can overrule it: on the last level Next is hidden
    // whatever the key count. Without a Levelshandler object the level count is 0, and the page
    // takes its last-level form.
    if (Levelshandler::LevelNo < levels) {
        if (Completed) Completed->SetActive(true);
        if (GameOver) GameOver->SetActive(false);
    } else {
        if (NextBtn) NextBtn->SetActive(false);
        if (ResetAllBt) ResetAllBt->SetActive(true);
        if (Completed) Completed->SetActive(false);
        if (GameOver) GameOver->SetActive(true);
        if (LeveNoTxt) LeveNoTxt->setText("Level " + std::to_string(25));
    }
}

// Star i appears 0.65 + 0.5 * i seconds after the start, and its particles half a second after
// that: the third star comes at 1.65 s and its particles at 2.15 s. Sounds and particle effects
// are bounds-checked separately, as their lists may be shorter than the stars.
eng::Routine LevelCompletePage::ShowStars() {
    co_await eng::WaitForSeconds(0.65f);
    if (Effect) Effect->SetActive(true);
    for (size_t i = 0; i < AllStars.size(); ++i) {
        if (AllStars[i]) AllStars[i]->SetActive(true);
        if (SoundManager::Obj && i < SoundManager::Obj->StarSound.size())
            SoundManager::Obj->PlayOtherSound(SoundManager::Obj->StarSound[i], false, 1);
        co_await eng::WaitForSeconds(0.5f);
        if (i < AllStarEffects.size())
            if (eng::ParticleSystem* effect = AllStarEffects[i].get()) {
                effect->object().SetActive(true);
                effect->Play();
            }
        // The button starts to animate after the first star's wait; repeating this for later stars
        // changes nothing.
        if (WatchVideoBtn)
            if (auto* anim = WatchVideoBtn->GetComponent<eng::Animator>()) anim->setEnabled(true);
    }
}

// Each copy starts moving after 0.5 to 0.9 s and flies for 1 s, so it lands by 1.9 s at the
// latest. Its fade starts at 2 s and the copy is destroyed at 2.5 s. Callers that pay after 2 s
// rely on these times.
void LevelCompletePage::CoinBurst(eng::Object& coinTemplate, eng::Transform& from,
                                  eng::Object* destination, float firstSoundDelay,
                                  bool playCoinsClip, int count) {
    eng::Transform* parent = coinTemplate.transform().parent();
    eng::Vec3 templateScale = coinTemplate.transform().localScale();
    for (int k = 0; k < count; ++k) {
        eng::Object* coin = eng::Instantiate(coinTemplate, parent);
        coin->SetActive(true);
        eng::Image* image = coin->GetComponent<eng::Image>();
        if (image) image->SetNativeSize();
        eng::Transform& t = coin->transform();
        t.setPosition(from.position() + eng::Random::insideUnitSphere() * 2.0f);
        // Set before ScaleFrom, which grows the coin from zero to the scale it has at that moment.
        t.setLocalScale(templateScale);
        eng::Tween::ScaleFrom(t, {0, 0, 0}, eng::Random::Range(0.25f, 0.6f));
        // Without a destination the coins still appear and fade, but stay where they came up.
        if (destination)
            eng::Tween::MoveTo(t, destination->transform().position(), 1.0f)
                .SetDelay(eng::Random::Range(0.4f, 0.8f) + 0.1f)
                .SetEase(eng::Ease::InBack);
        if (image) eng::TweenImage::Fade(*image, 0.0f, 1.0f).SetDelay(2.0f);
        if (playCoinsClip && SoundManager::Obj)
            SoundManager::Obj->PlayOtherSound(SoundManager::Obj->Coins, false, 1);
        eng::Destroy(coin, 2.5f);
        // With a first delay of 1 s, the five copies sound at 1.0, 1.12, 1.24, 1.36 and 1.48 s.
        if (firstSoundDelay >= 0 && !Settingspagehandler::GetSound())
            if (auto* source = coin->GetComponent<eng::AudioSource>())
                source->PlayDelayed(firstSoundDelay + 0.12f * static_cast<float>(k));
    }
}

void LevelCompletePage::CollectCoinAnimation(eng::Transform& boxobj) {
    if (!coinRef) return;
    CoinBurst(*coinRef, boxobj, destinatioPoint.get(), 1.0f, true);
    // Every coin asks for the same count-up; once has the same effect.
    if (UpdateMyCoins::Obj) {
        // The target is worked out from the stored total, so `coins` must not have been credited
        // yet: 1200 stored plus 700 counts up to 1900.
        UpdateMyCoins::Obj->UpdateCoinsWithTween(StoreManager::GET_COINS() + coins);
        // Puts the old total on the label straight away, where it serves as the starting point of
        // the count.
        UpdateMyCoins::Obj->UpdateCoins();
    }
}

void LevelCompletePage::Next() {
    if (leaving_) return;  // one payment and one reload per opening of the page
    leaving_ = true;
    // The count-up shows what is credited: the base reward, not the video's triple amount.
    if (isCoinsDoubled) {
        // On level 7 the video turned 700 into 2100, and this brings it back to 700.
        coins /= 3;
        eng::Log::Info("Coins:=" + std::to_string(coins));
    }
    // Must stay ahead of ADDCOINS; after the credit, the count-up would start from the new total
    // and add the reward a second time on screen.
    if (NextBtn) CollectCoinAnimation(NextBtn->transform());
    StoreManager::ADDCOINS(coins);
    hostRoutine(LoadInGame());
}

void LevelCompletePage::hostRoutine(eng::Routine routine) {
    // The overlay hosts it, so that closing the page (bonus route) does not stop it.
    if (UIController::instance && UIController::instance->gameObject()->activeInHierarchy())
        UIController::instance->StartRoutine(std::move(routine));
    else
        StartRoutine(std::move(routine));
}

// The first wait lets the coin burst finish before anything changes. The advance rule is applied
// ahead of the reload, and only on this path, so Retry and ResetAll reload without it.
eng::Routine LevelCompletePage::LoadInGame() {
    co_await eng::WaitForSeconds(2.0f);
    Levelshandler::ApplyAdvanceRule();
    co_await eng::WaitForSeconds(0.2f);
    if (UIController::instance) UIController::instance->ShowLoadingPage();
    Levelshandler::ReloadInGame();
}

// Credits no coins, unlike Next. The page is closed before the load begins, which is why the
// routine is passed to hostRoutine.
void LevelCompletePage::BonusLevel() {
    if (leaving_) return;
    leaving_ = true;
    Close();
    if (BonusLevelLoading) BonusLevelLoading->SetActive(true);
    hostRoutine(LoadInGame());
}

// Reloads without applying the advance rule and without paying the reward.
void LevelCompletePage::Retry() {
    if (leaving_) return;
    leaving_ = true;
    if (UIController::instance) UIController::instance->ShowLoadingPage();
    Levelshandler::ReloadInGame();
}

void LevelCompletePage::ResetAll() {
    if (leaving_) return;
    leaving_ = true;
    // The saved unlock and the current level both return to 1 before the reload. Keys and coins
    // are not touched.
    eng::Prefs::SetInt(StoreManager::LEVELS_UNLOCK, 1);
    Levelshandler::LevelNo = 1;
    if (UIController::instance) UIController::instance->ShowLoadingPage();
    Levelshandler::ReloadInGame();
}

void LevelCompletePage::OpenChestBox() {
    if (Effect) Effect->SetActive(false);
    // The method is looked up by this string, so it has to match the name on the chest room's
    // side.
    UIController::CallByName(chestboxreff.get(), "Open");
}

// Reverses the swap that Start makes for three or more keys, and reads the coin total again in
// case it has changed.
void LevelCompletePage::HideChestBoxButtons() {
    if (ChestBoxBtn) ChestBoxBtn->SetActive(false);
    if (NextBtn) NextBtn->SetActive(true);
    if (CoinsText) CoinsText->setText(std::to_string(StoreManager::GET_COINS()));
}

void LevelCompletePage::Watchvideoclicked() {
    UIController::AskForRewardedVideo();
    LCPage = true;
}

void LevelCompletePage::Update() {
    if (!Isvideowatched) return;
    // Cleared first so that one watched video triples the reward a single time.
    Isvideowatched = false;
    isCoinsDoubled = true;
    // Multiplied in 64 bits because the product may not fit an int: 800,000,000 would become
    // 2,400,000,000, which is held at INT_MAX.
    long long tripled = static_cast<long long>(coins) * 3;
    coins = tripled > INT_MAX ? INT_MAX : static_cast<int>(tripled);
    // Asks for the count-up with the tripled amount while the store still holds the old total; the
    // credit follows after 2 s.
    if (WatchVideoBtn) CollectCoinAnimation(WatchVideoBtn->transform());
    Invoke("AddCoins", 2.0f);
}

void LevelCompletePage::AddCoins() {
    // Pays what `coins` holds when the delayed call runs, not when it was scheduled. The credit
    // precedes the refresh, which shows the stored total.
    StoreManager::ADDCOINS(coins);
    if (UpdateMyCoins::Obj) UpdateMyCoins::Obj->UpdateCoins();
}
