/*
 * Drives the character shop: it shows the page and its two previews, switches costumes and pays
 * for a watched video. The previews are toggled separately from the page object, so opening and
 * closing handle both. The video reward arrives through Isvideowatched, a public flag that this
 * class only clears: Update consumes it, starts the coin burst and schedules the payment.
 */
#include "game/meta/UpgradePage.h"

#include "engine/ui/Text.h"
#include "game/meta/UpdateMyCoins.h"
#include "game/outcome/LevelCompletePage.h"
#include "game/outcome/UIController.h"
#include "game/services/AdManager.h"
#include "game/state/StoreManager.h"

ENG_COMPONENT(UpgradePage)

void UpgradePage::Reflect(eng::TypeBuilder<UpgradePage>& t) {
    t.field("PlayerCostumes", &UpgradePage::PlayerCostumes)
        .field("GirCostumes", &UpgradePage::GirCostumes)
        .field("Effect", &UpgradePage::Effect)
        .field("WatchVideoBtn", &UpgradePage::WatchVideoBtn)
        .field("coinRef", &UpgradePage::coinRef)
        .field("destinatioPoint", &UpgradePage::destinatioPoint)
        .field("Girl", &UpgradePage::Girl)
        .field("Boy", &UpgradePage::Boy)
        .field("AvailableTxt", &UpgradePage::AvailableTxt)
        .method("Open", &UpgradePage::Open)
        .method("EnableChar", &UpgradePage::EnableChar)
        .method("Close", &UpgradePage::Close)
        .method("CheckCharacterCostumes", &UpgradePage::CheckCharacterCostumes)
        .method("SetAvailableText", &UpgradePage::SetAvailableText)
        .method("Watchvideoclicked", &UpgradePage::Watchvideoclicked)
        .method("AddCoins", &UpgradePage::AddCoins);
}

void UpgradePage::Start() {
    instnace = this;
    UGPage = false;
}

void UpgradePage::Open() {
    object().SetActive(true);
    // The previews come up in the outfit the hero wears now.
    if (StoreManager::Characterselected >= 1)
        CheckCharacterCostumes(StoreManager::Characterselected);
    // The costumes are chosen before this delay starts, so the previews do not change outfit after
    // appearing.
    Invoke("EnableChar", 0.5f);
}

void UpgradePage::EnableChar() {
    // A preview due after the shop has closed stays hidden.
    if (!object().activeInHierarchy()) return;
    if (Girl) Girl->SetActive(true);
    if (Boy) Boy->SetActive(true);
}

void UpgradePage::Close() {
    UIController::IsGamePause = false;
    // Without this, closing and reopening within half a second could let the old call show the
    // previews early.
    CancelInvoke("EnableChar");
    object().SetActive(false);
    if (Girl) Girl->SetActive(false);
    if (Boy) Boy->SetActive(false);
}

void UpgradePage::CheckCharacterCostumes(int index) {
    // The number counts from 1 and is stored even when a list has no such entry. Index 3 shows
    // element 2 of each list; 0 or a number past the end leaves that list entirely hidden.
    SelectedCostumeNo = index;
    // Each list is checked on its own: the girl's may be shorter than the hero's.
    auto showOnly = [index](std::vector<eng::Ref<eng::Object>>& costumes) {
        for (auto& costume : costumes)
            if (costume) costume->SetActive(false);
        if (index >= 1 && index <= static_cast<int>(costumes.size()))
            if (auto& chosen = costumes[static_cast<size_t>(index - 1)]) chosen->SetActive(true);
    };
    showOnly(PlayerCostumes);
    showOnly(GirCostumes);
}

void UpgradePage::SetAvailableText() {
    for (auto& label : AvailableTxt)
        if (label) label->setText("Available");
}

void UpgradePage::ReplayEffect() {
    if (!Effect) return;
    // Activating an object that is already active changes nothing, so it is switched off first to
    // make the effect start over.
    Effect->SetActive(false);
    Effect->SetActive(true);
}

void UpgradePage::Watchvideoclicked() {
    if (auto* ads = AdManager::Instance()) ads->ShowRewarded();
    UGPage = true;
}

void UpgradePage::Update() {
    if (!Isvideowatched) return;
    // Cleared before the work, so one watched video pays once and not on every frame.
    Isvideowatched = false;
    if (WatchVideoBtn) CollectCoinAnimation(WatchVideoBtn->transform());
    // The coins of the burst land between 1.5 and 1.9 s after it starts, so the payment follows
    // the last one. It is scheduled even when there is no button to start the burst from.
    Invoke("AddCoins", 2.0f);
}

void UpgradePage::AddCoins() {
    // The credit comes first because UpdateCoins displays the stored total.
    StoreManager::ADDCOINS(kVideoCoins);
    if (UpdateMyCoins::Obj) UpdateMyCoins::Obj->UpdateCoins();
}

void UpgradePage::CollectCoinAnimation(eng::Transform& button) {
    if (!coinRef) return;
    // Each coin plays the sound player's "Coins" clip; the copies' own sources stay silent.
    LevelCompletePage::CoinBurst(*coinRef, button, destinatioPoint.get(), -1.0f, true);
}
