/*
 * Runs the page shown after a lost level. The two video buttons note their request in LFPage or
 * LFCoinsPage and ask for a rewarded video; a granted reward comes back as isLevelSkip or
 * Isvideowatched, and Update carries it out on its next run. A retry takes no such detour: it
 * reloads the level directly, once per opening, because Open clears leaving_.
 */
#include "game/outcome/LevelFailPage.h"

#include "game/meta/SoundManager.h"
#include "game/meta/UpdateMyCoins.h"
#include "game/outcome/HelpController.h"
#include "game/outcome/LevelCompletePage.h"
#include "game/outcome/ShowMeHint.h"
#include "game/outcome/UIController.h"
#include "game/state/Levelshandler.h"
#include "game/state/StoreManager.h"

ENG_COMPONENT(LevelFailPage)

void LevelFailPage::Reflect(eng::TypeBuilder<LevelFailPage>& t) {
    t.field("coinRef", &LevelFailPage::coinRef)
        .field("VideoBtn", &LevelFailPage::VideoBtn)
        .field("destinatioPoint", &LevelFailPage::destinatioPoint)
        .method("Open", &LevelFailPage::Open)
        .method("Close", &LevelFailPage::Close)
        .method("RetryLevel", &LevelFailPage::RetryLevel)
        .method("LevelSkipvideoclicked", &LevelFailPage::LevelSkipvideoclicked)
        .method("Lvlskiped", &LevelFailPage::Lvlskiped)
        .method("Coinsvideoclicked", &LevelFailPage::Coinsvideoclicked);
}

void LevelFailPage::Open() {
    leaving_ = false;
    object().SetActive(true);
    if (HelpController::instance) HelpController::instance->HidelAllHelp(0);
    // The hint button is decided anew at each opening, from the level number current at that
    // moment.
    if (ShowMeHint::instance) ShowMeHint::instance->OfferOnFailPage();
    if (SoundManager::Obj) SoundManager::Obj->PlayBgSound(SoundManager::Obj->LF, false);
}

void LevelFailPage::Start() {
    instance = this;
    LFPage = false;
    LFCoinsPage = false;
}

void LevelFailPage::Close() {
    object().SetActive(false);
}

void LevelFailPage::RetryLevel() {
    if (leaving_) return;  // one reload per opening of the page
    leaving_ = true;
    if (UIController::instance) UIController::instance->ShowLoadingPage();
    Levelshandler::ReloadInGame();
}

void LevelFailPage::LevelSkipvideoclicked() {
    LFPage = true;
    UIController::AskForRewardedVideo();
}

void LevelFailPage::Lvlskiped() {
    isLevelSkip = true;
}

void LevelFailPage::Coinsvideoclicked() {
    UIController::AskForRewardedVideo();
    LFCoinsPage = true;
}

void LevelFailPage::Update() {
    if (Isvideowatched) {
        // Clearing the flag first makes one video pay once; the return leaves a skip granted in
        // the same frame for the next Update.
        Isvideowatched = false;
        StoreManager::ADDCOINS(1000);
        if (VideoBtn) CollectCoinAnimation(VideoBtn->transform());
        if (UpdateMyCoins::Obj) UpdateMyCoins::Obj->UpdateCoins();
        return;
    }
    if (isLevelSkip) {
        isLevelSkip = false;
        if (UIController::instance) UIController::instance->Levelskipingame();
    }
}

void LevelFailPage::CollectCoinAnimation(eng::Transform& boxobj) {
    // Without a coin object there is no burst, but the 1000 coins are already paid and Update
    // still asks for the refresh.
    if (!coinRef) return;
    LevelCompletePage::CoinBurst(*coinRef, boxobj, destinatioPoint.get(), 1.2f, false);
    // Every coin asks for the same refresh; once has the same effect.
    if (UpdateMyCoins::Obj) UpdateMyCoins::Obj->UpdateCoins();
}
