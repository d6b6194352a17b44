/*
 * Runs the chest room: a tap spends a stored key, draws a prize, credits it at once and shows it
 * on the chest's badge a moment later. Since several chests can be opened within that delay,
 * pending_ queues each prize with its badge, and each delayed call takes the oldest entry. Keys
 * live in the preferences and coins in StoreManager; the room only displays them. A finished video
 * is reported through getkeysfun, which raises a flag that Update turns into three keys and closed
 * chests.
 */
#include "game/meta/Chestboxhandler.h"

#include <charconv>

#include "engine/anim/Tween.h"
#include "engine/audio/Audio.h"
#include "engine/physics/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiParticles.h"
#include "game/meta/Settingspagehandler.h"
#include "game/meta/UpdateMyCoins.h"
#include "game/outcome/LevelCompletePage.h"
#include "game/services/AdManager.h"
#include "game/state/StoreManager.h"

ENG_COMPONENT(Chestboxhandler)

void Chestboxhandler::Reflect(eng::TypeBuilder<Chestboxhandler>& t) {
    t.field("AllBoxes", &Chestboxhandler::AllBoxes)
        .field("AllKEYS", &Chestboxhandler::AllKEYS)
        .field("WatchVideo", &Chestboxhandler::WatchVideo)
        .field("BackBtn", &Chestboxhandler::BackBtn)
        .field("OpenImg", &Chestboxhandler::OpenImg)
        .field("CloseImg", &Chestboxhandler::CloseImg)
        .field("ScoreImage", &Chestboxhandler::ScoreImage)
        .field("RewardScore", &Chestboxhandler::RewardScore)
        .field("Availablecoinstext", &Chestboxhandler::Availablecoinstext)
        .field("TopPrize", &Chestboxhandler::TopPrize)
        .field("coinRef", &Chestboxhandler::coinRef)
        .field("destinatioPoint", &Chestboxhandler::destinatioPoint)
        .field("StartEffect", &Chestboxhandler::StartEffect)
        .field("TimeToTravel", &Chestboxhandler::TimeToTravel)
        .method("Open", &Chestboxhandler::Open)
        .method("Close", &Chestboxhandler::Close)
        .method("Chestboxpressedfunc", &Chestboxhandler::Chestboxpressedfunc)
        .method("EnableClickedBox", &Chestboxhandler::EnableClickedBox)
        .method("ResetBoxes", &Chestboxhandler::ResetBoxes)
        .method("Get3xkeysbuttonfunc", &Chestboxhandler::Get3xkeysbuttonfunc)
        .method("getkeysfun", &Chestboxhandler::getkeysfun)
        .method("Checkavailablecoins", &Chestboxhandler::Checkavailablecoins)
        .method("AfterTweenEnd", &Chestboxhandler::AfterTweenEnd);
}

static int StoredKeys() {
    return eng::Prefs::GetInt(StoreManager::KEYS, 0);
}

static void SetActive(const eng::Ref<eng::Object>& obj, bool on) {
    if (obj) obj->SetActive(on);
}

void Chestboxhandler::Awake() {
    Chestpage = false;
    _instance = this;
    Checkavailablecoins();
    // Zeroed here and not in Open or ResetBoxes, so the total keeps growing across refills and
    // reopenings of the same room.
    TopPrizeTotal = 0;
}

void Chestboxhandler::Open() {
    object().SetActive(true);
    ResetBoxes();
    Checkavailablecoins();  // coins may have changed since the room was created
}

void Chestboxhandler::Close() {
    object().SetActive(false);
    if (LevelCompletePage::instance) LevelCompletePage::instance->HideChestBoxButtons();
}

// Resets the view only: the stored key count is the caller's business, and all key icons are shown
// whatever that count is.
void Chestboxhandler::ResetBoxes() {
    for (auto& box : AllBoxes) {
        if (!box) continue;
        if (auto* button = box->GetComponent<eng::Button>()) button->setEnabled(true);
        if (box->transform().childCount() > 0)
            box->transform().GetChild(0)->object().SetActive(false);
        if (auto* image = box->GetComponent<eng::Image>()) {
            image->setEnabled(true);
            image->setSprite(CloseImg);
            image->SetNativeSize();
        }
    }
    for (auto& key : AllKEYS)
        SetActive(key, true);
    SetActive(WatchVideo, false);
}

int Chestboxhandler::ChestIndex(const eng::Object& chest) const {
    const std::string& name = chest.name();
    int n = 0;
    auto [end, err] = std::from_chars(name.data(), name.data() + name.size(), n);
    // The whole name must be a number within the list. With nine chests "4" gives index 3, while
    // "4b", "0" and "12" fall through to the search by identity.
    if (err == std::errc{} && end == name.data() + name.size() && n >= 1 &&
        n <= static_cast<int>(AllBoxes.size()))
        return n - 1;
    for (size_t i = 0; i < AllBoxes.size(); ++i)
        if (AllBoxes[i].get() == &chest) return static_cast<int>(i);
    return -1;
}

void Chestboxhandler::Chestboxpressedfunc(eng::Object* chest) {
    if (!chest) return;
    int keys = StoredKeys();
    // Without a key the tap opens nothing and only offers the way out.
    if (keys <= 0) {
        SetActive(BackBtn, true);
        return;
    }
    if (auto* image = chest->GetComponent<eng::Image>()) {
        image->setSprite(OpenImg);
        image->SetNativeSize();
    }
    eng::Tween::PunchScale(chest->transform(), {0.2f, 0.2f, 0}, 0.5f);
    // An opened chest stays disabled until ResetBoxes, so it cannot take a second key.
    if (auto* button = chest->GetComponent<eng::Button>()) button->setEnabled(false);
    // May stay null when the chest has no child or the child has no image; the prize is still
    // credited and counted, just not shown on a badge.
    eng::Image* badge = nullptr;
    if (chest->transform().childCount() > 0)
        badge = chest->transform().GetChild(0)->object().GetComponent<eng::Image>();
    ScoreImage = badge;

    int left = keys - 1;
    // With three keys stored, 2 is written back and the third icon, AllKEYS[2], goes out. With
    // five keys and three icons, left is 4 and no icon changes.
    eng::Prefs::SetInt(StoreManager::KEYS, left);
    if (left <= 0) SetActive(WatchVideo, true);
    // Icons go from the last to the first; a count beyond the icons hides none of them.
    if (left >= 0 && left < static_cast<int>(AllKEYS.size()))
        SetActive(AllKEYS[static_cast<size_t>(left)], false);

    int index = ChestIndex(*chest);
    eng::Transform& place = index >= 0 && AllBoxes[static_cast<size_t>(index)]
                                ? AllBoxes[static_cast<size_t>(index)]->transform()
                                : chest->transform();
    if (StartEffect) {
        // Switched off first so that activation happens anew even if the effect is still on from
        // the previous chest.
        StartEffect->SetActive(false);
        StartEffect->SetActive(true);
        eng::Transform& fx = StartEffect->transform();
        fx.setPosition(place.position());
        // Read after the world position is set: x and y then match the chest, and only the depth
        // is replaced. In the reverse order setPosition would overwrite the -300.
        eng::Vec3 local = fx.localPosition();
        fx.setLocalPosition({local.x, local.y, -300});
        if (auto* sparks = StartEffect->GetComponent<eng::UiParticles>()) sparks->Play();
        if (auto* particles = StartEffect->GetComponent<eng::ParticleSystem>()) particles->Play();
    }

    // An empty table gives a prize of 0. With 23 entries the index must stay within 0 to 22, so
    // the size passed as upper bound has to be exclusive. Repeated amounts weigh the draw: 450
    // stands in the table four times, 650 once.
    Coins = RewardScore.empty() ? 0
                                : RewardScore[static_cast<size_t>(
                                      eng::Random::Range(0, static_cast<int>(RewardScore.size())))];
    // Has to come before ADDCOINS, because it adds Coins to the balance itself. With 1000 coins
    // and a prize of 450 the counter runs to 1450; crediting first would send it to 1900.
    CollectCoinAnimation(place);
    // Credited at once, so that leaving the room early loses nothing; the badge follows.
    StoreManager::ADDCOINS(Coins);
    // One entry and one delayed call per chest keep the queue and the calls in step.
    pending_.push_back({Coins, badge});
    Invoke("EnableClickedBox", kCreditDelay);
}

void Chestboxhandler::EnableClickedBox() {
    // Each chest's prize and badge, in the order the chests were opened.
    PendingCredit credit{Coins, ScoreImage};
    // With an empty queue, as when the method is called by name, the prize and badge of the chest
    // opened last are used.
    if (!pending_.empty()) {
        credit = pending_.front();
        pending_.pop_front();
    }
    if (credit.badge) credit.badge->object().SetActive(true);
    TopPrizeTotal += credit.coins;
    if (credit.badge && credit.badge->transform().childCount() > 0)
        if (auto* label = credit.badge->transform().GetChild(0)->object().GetComponent<eng::Text>())
            label->setText(std::to_string(credit.coins));
    if (TopPrize) TopPrize->setText("$" + std::to_string(TopPrizeTotal));
    Checkavailablecoins();
    // The keys are read now, not at the tap: when the last two chests are opened in quick
    // succession, the first badge already brings up the back button.
    if (StoredKeys() <= 0) SetActive(BackBtn, true);
}

void Chestboxhandler::CollectCoinAnimation(eng::Transform& chest) {
    if (coinRef)
        LevelCompletePage::CoinBurst(*coinRef, chest, destinatioPoint.get(), 1.2f, false,
                                     kBurstCoins);
    if (UpdateMyCoins::Obj) {
        UpdateMyCoins::Obj->UpdateCoinsWithTween(StoreManager::GET_COINS() + Coins);
        UpdateMyCoins::Obj->UpdateCoins();
    }
}

void Chestboxhandler::Update() {
    if (!Isvideowatched) return;
    Isvideowatched = false;
    // Sets the count rather than adding to it, so the refill always ends at three keys, matching
    // the icons ResetBoxes turns on.
    eng::Prefs::SetInt(StoreManager::KEYS, 3);
    ResetBoxes();
}

void Chestboxhandler::Get3xkeysbuttonfunc() {
    // Drops an unused earlier reward, so only a report that comes after this point can refill the
    // keys.
    Isvideowatched = false;
    if (auto* ads = AdManager::Instance()) ads->ShowRewarded();
    Chestpage = true;
}

void Chestboxhandler::getkeysfun() {
    // Only leaves a mark; the refill itself happens in the next Update of the room.
    Isvideowatched = true;
}

void Chestboxhandler::Checkavailablecoins() {
    if (Availablecoinstext) Availablecoinstext->setText(std::to_string(StoreManager::GET_COINS()));
}

std::vector<eng::Vec3> Chestboxhandler::Path(eng::Vec3 initialPos, eng::Vec3 targetPos,
                                             bool ChangeZ) {
    float a = 2;
    if (ChangeZ) {
        initialPos.z = -1;
        targetPos.z = -1;
        a = 12;
    }
    // The middle point makes the coin dip before it climbs. With ChangeZ, from (0, 0) to (12, 6),
    // it is (1, -0.5) at depth -1. Without it the divisor is 2, giving x = 6 and a dip of 3 cut to
    // 1.5. A target below the start gives no dip, since the clamp stops at 0.
    eng::Vec3 middle{initialPos.x + (targetPos.x - initialPos.x) / a,
                     initialPos.y - std::clamp((targetPos.y - initialPos.y) / a, 0.0f, 1.5f),
                     std::min(initialPos.z, targetPos.z)};
    return {initialPos, middle, targetPos};
}

eng::Routine Chestboxhandler::ShowCoinAnimEffect(eng::Transform* chest) {
    co_await eng::WaitForSeconds(0.4f);
    CoinsList.clear();
    if (!coinRef || !chest) co_return;
    eng::Transform* parent = coinRef->transform().parent();
    for (int i = 0; i < 15; ++i) {
        eng::Vec3 at = chest->position() + eng::Vec3{eng::Random::Range(-1.0f, 0.75f),
                                                     eng::Random::Range(-0.75f, 1.0f), 0};
        eng::Object* coin = eng::Instantiate(*coinRef, at, eng::Quat{});
        coin->SetActive(true);
        if (auto* image = coin->GetComponent<eng::Image>()) image->SetNativeSize();
        CoinsList.emplace_back(coin);
        coin->transform().SetParent(parent);
        // Set after SetParent, since a local scale counts relative to the parent the coin has by
        // then.
        coin->transform().setLocalScale({1, 1, 1});
        eng::Vec3 target = destinatioPoint ? destinatioPoint->transform().position() : at;
        // Time grows with distance: 10 units give 0.5, and the tween below gets 2.5. The field
        // keeps the value of the last coin only.
        TimeToTravel = (target - coin->transform().position()).length() * 0.05f;
        eng::Tween::MovePath(coin->transform(), Path(coin->transform().position(), target, true),
                             TimeToTravel * 5);
    }
    if (UpdateMyCoins::Obj) UpdateMyCoins::Obj->UpdateCoinsWithTween(StoreManager::GET_COINS());
}

void Chestboxhandler::AfterTweenEnd() {
    for (auto& coin : CoinsList)
        if (coin) eng::Destroy(coin.get());
    CoinsList.clear();
}
