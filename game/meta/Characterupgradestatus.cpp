/*
 * Draws one shop card from the store's lock state and turns a tap on it into a selection, a coin
 * purchase or a video request. A coin purchase unlocks within the same call. A video purchase only
 * asks for the ad and claims the shared slot; the unlock follows in Update once Isvideowatched is
 * found true. The store holds what is unlocked and selected, and the card re-reads it each time it
 * is enabled.
 */
#include "game/meta/Characterupgradestatus.h"

#include <string>

#include "engine/ui/Text.h"
#include "game/characters/GirlCharController.h"
#include "game/characters/PlayerController.h"
#include "game/meta/UpdateMyCoins.h"
#include "game/meta/UpgradePage.h"
#include "game/services/AdManager.h"
#include "game/state/StoreManager.h"

ENG_ENUM(Characterupgradestatus::Purchasetype)
ENG_COMPONENT(Characterupgradestatus)

void Characterupgradestatus::Reflect(eng::TypeBuilder<Characterupgradestatus>& t) {
    t.field("Characterindexvalue", &Characterupgradestatus::Characterindexvalue)
        .field("Currentcharacterpurchasetype",
               &Characterupgradestatus::Currentcharacterpurchasetype)
        .field("Coinset", &Characterupgradestatus::Coinset)
        .field("Videoset", &Characterupgradestatus::Videoset)
        .field("selecttext", &Characterupgradestatus::selecttext)
        .field("Pricetext", &Characterupgradestatus::Pricetext)
        .field("Pricevalue", &Characterupgradestatus::Pricevalue)
        .method("Characterstatus", &Characterupgradestatus::Characterstatus)
        .method("Unlockcharacterfunc", &Characterupgradestatus::Unlockcharacterfunc)
        .method("Unlockcharacternow", &Characterupgradestatus::Unlockcharacternow);
}

bool Characterupgradestatus::sellable() const {
    // A price of 0 passes, while character 0 or 16 does not.
    return Characterindexvalue >= 1 && Characterindexvalue <= StoreManager::kCharacterCount &&
           Pricevalue >= 0;
}

// Without a pending video each starting card replaces the one before it, so the slot ends up with
// the card that started last.
void Characterupgradestatus::Start() {
    // A card waiting for its unlock video keeps the slot until that video ends.
    if (!instnace || !instnace->CUGPage || instnace.get() == this) instnace = this;
    CUGPage = false;
}

void Characterupgradestatus::OnEnable() {
    Characterstatus();
}

static void SetActive(const eng::Ref<eng::Object>& obj, bool on) {
    if (obj) obj->SetActive(on);
}

void Characterupgradestatus::Characterstatus() {
    // All three groups go off first, so exactly one of them comes back on, whatever state the card
    // was left in.
    SetActive(Coinset, false);
    SetActive(Videoset, false);
    SetActive(selecttext, false);
    if (!StoreManager::GetcharacterStatus(Characterindexvalue)) {
        if (Currentcharacterpurchasetype == Purchasetype::Videobased) {
            SetActive(Videoset, true);
        } else {
            SetActive(Coinset, true);
            if (Pricetext) Pricetext->setText(std::to_string(Pricevalue));
        }
        return;
    }
    SetActive(selecttext, true);
    // Runs before ShowSelected, so that "Selected" is the last text written on the chosen card's
    // label.
    if (UpgradePage::instnace) UpgradePage::instnace->SetAvailableText();
    if (StoreManager::Characterselected == Characterindexvalue) ShowSelected();
}

void Characterupgradestatus::ShowSelected() {
    if (!selecttext) return;
    if (auto* label = selecttext->GetComponentInChildren<eng::Text>(true))
        label->setText("Selected");
}

void Characterupgradestatus::Unlockcharacterfunc() {
    if (!sellable()) {
        eng::Log::Warning("shop card " + object().path() + ": character " +
                          std::to_string(Characterindexvalue) + " at price " +
                          std::to_string(Pricevalue) + " cannot be sold");
        return;
    }
    const int n = Characterindexvalue;
    // An owned character is only selected: no coins are touched and no video is asked for.
    if (StoreManager::GetcharacterStatus(n)) {
        StoreManager::Characterselected = n;
        if (UpgradePage::instnace) {
            UpgradePage::instnace->CheckCharacterCostumes(n);
            UpgradePage::instnace->ReplayEffect();
        }
        // Costume lists count from 0 and characters from 1, so character 3 wears element 2.
        if (PlayerController::instance) PlayerController::instance->ChangeCostumes(n - 1);
        if (GirlCharController::instance) GirlCharController::instance->ChangeCostumes(n - 1);
        SetActive(selecttext, true);
        if (UpgradePage::instnace) UpgradePage::instnace->SetAvailableText();
        ShowSelected();
        return;
    }
    if (Currentcharacterpurchasetype == Purchasetype::Videobased) {
        // Cleared before the request; a flag left from an earlier video would otherwise unlock
        // this card on the next Update.
        Isvideowatched = false;
        instnace = this;
        if (auto* ads = AdManager::Instance()) ads->ShowRewarded();
        CUGPage = true;
    } else if (StoreManager::CHECK_AND_DEDUCTCOINS(Pricevalue)) {
        Unlockcharacternow();
    } else {
        eng::Log::Info("No cash");
    }
    // Reached whether the purchase went through, failed or still waits for its video. The page
    // therefore gets this character's costume even while it is locked and Characterselected still
    // names another.
    if (UpgradePage::instnace) {
        UpgradePage::instnace->CheckCharacterCostumes(n);
        UpgradePage::instnace->ReplayEffect();
    }
    if (UpdateMyCoins::Obj) UpdateMyCoins::Obj->UpdateCoins();
}

void Characterupgradestatus::Unlockcharacternow() {
    // Checked again because Update and the reflected method come here without passing through
    // Unlockcharacterfunc. No payment is taken here; the caller has to have settled it.
    if (!sellable()) return;
    StoreManager::Unlockcharacter(Characterindexvalue);
    StoreManager::Characterselected = Characterindexvalue;
    if (UpgradePage::instnace) {
        UpgradePage::instnace->CheckCharacterCostumes(Characterindexvalue);
        if (UpdateMyCoins::Obj) UpdateMyCoins::Obj->UpdateCoins();
    }
    SetActive(Coinset, false);
    SetActive(Videoset, false);
    SetActive(selecttext, true);
}

void Characterupgradestatus::Update() {
    if (!Isvideowatched) return;
    // Lowered before the unlock, so one watched video unlocks once and not on every frame.
    Isvideowatched = false;
    Unlockcharacternow();
}
