/*
 * Turns a declared win or loss into its page and holds the static flags that tell other code
 * whether the level is paused, won or lost. A win enters at ShowLevelComplete, passes through the
 * key award on every third level and ends in LevelCompleted; a loss enters at ShowLevelFail. Awake
 * clears the flags for the new level, loads the key count and installs the pause and outcome
 * queries. A skip goes from Levelskipingame to LoadNextLevel after a delay.
 */
#include "game/outcome/UIController.h"

#include <algorithm>

#include "engine/anim/Tween.h"
#include "engine/core/ClassFlags.h"
#include "engine/platform/AdService.h"
#include "engine/ui/Image.h"
#include "engine/ui/OutcomeProbe.h"
#include "engine/ui/Text.h"
#include "game/characters/EnemyController.h"
#include "game/characters/GirlCharController.h"
#include "game/characters/PlayerController.h"
#include "game/meta/SoundManager.h"
#include "game/outcome/LevelCompletePage.h"
#include "game/outcome/LevelFailPage.h"
#include "game/state/Levelshandler.h"
#include "game/state/LoadingPage.h"
#include "game/state/StoreManager.h"

ENG_COMPONENT(UIController)

namespace {
// The runner's --watch reports these with the overlay.
const bool kOverlayFlagsReadable = eng::ClassFlags::Register("UIController", [] {
    return eng::ClassFlags::Values{{"paused", UIController::IsGamePause},
                                   {"won", UIController::isLevelComplete},
                                   {"lost", UIController::IsLevelFail}};
});
}  // namespace

void UIController::Reflect(eng::TypeBuilder<UIController>& t) {
    t.field("LcPage", &UIController::LcPage)
        .field("LfPage", &UIController::LfPage)
        .field("SettingPage", &UIController::SettingPage)
        .field("LoadingPage", &UIController::LoadingPage)
        .field("upgradepage", &UIController::upgradepage)
        .field("SmallEmojiIcon", &UIController::SmallEmojiIcon)
        .field("BigEmojiIcon", &UIController::BigEmojiIcon)
        .field("lavaWaterContactEffect", &UIController::lavaWaterContactEffect)
        .field("Allkeys", &UIController::Allkeys)
        .field("Keycount", &UIController::Keycount)
        .field("BigKey", &UIController::BigKey)
        .field("BigKeyParent", &UIController::BigKeyParent)
        .field("SkipLevelPage", &UIController::SkipLevelPage)
        .field("LevelNo", &UIController::LevelNo)
        .method("Showkeys", &UIController::Showkeys)
        .method("ShowLevelComplete", &UIController::ShowLevelComplete)
        .method("GetKey", &UIController::GetKey)
        .method("LevelCompleted", &UIController::LevelCompleted)
        .method("ShowLevelFail", &UIController::ShowLevelFail)
        .method("SkipLevel", &UIController::SkipLevel)
        .method("Levelskipingame", &UIController::Levelskipingame)
        .method("LoadNextLevel", &UIController::LoadNextLevel)
        .method("ShowUpgradePage", &UIController::ShowUpgradePage)
        .method("ShowSettingPage", &UIController::ShowSettingPage)
        .method("ShowLoadingPage", &UIController::ShowLoadingPage);
}

bool UIController::CallByName(eng::Component* target, const std::string& method) {
    if (!target || !target->type()) return false;
    const eng::MethodInfo* m = target->type()->findMethod(method);
    // The call passes an empty argument, so a method that expects one is refused instead of being
    // run without it.
    if (!m || m->argKind != eng::MethodArg::Kind::None) return false;
    m->call(*target, eng::MethodArg{});
    return true;
}

eng::Component* UIController::FindAdManager() {
    if (!eng::App::exists()) return nullptr;
    auto& scenes = eng::App::current().scenes();
    // The persistent scene comes first, so a manager living there is preferred to one in the
    // active scene.
    for (eng::Scene* scene : {&scenes.persistentScene(), &scenes.activeScene()})
        for (auto& obj : scene->objects())
            if (!obj->destroyed())
                if (auto* c = obj->FindComponentByType("AdManager")) return c;
    return nullptr;
}

void UIController::AskForRewardedVideo() {
    CallByName(FindAdManager(), "ShowRewarded");
}

static bool PageOpen(eng::Component* page) {
    return page && page->isActiveAndEnabled();
}

void UIController::Awake() {
    instance = this;
    IsGamePause = false;
    IsLevelFail = false;
    isLevelComplete = false;
    // The stored count replaces the one set in the scene. On a first run the scene's value is
    // written instead, so later levels find the key present.
    if (eng::Prefs::HasKey(StoreManager::KEYS))
        Keycount = eng::Prefs::GetInt(StoreManager::KEYS, 0);
    else
        eng::Prefs::SetInt(StoreManager::KEYS, Keycount);
    Showkeys();
    if (LevelNo) LevelNo->setText("Level " + std::to_string(Levelshandler::LevelNo.get()));

    // While the shop or the settings page is open, or a video plays, the level stands still.
    eng::App::current().setWorldPauseQuery([] {
        // Read at each query, so closing the page or ending the video lets the level move again
        // without a further call.
        if (IsGamePause) return true;
        auto* ads = eng::App::current().Find<eng::AdService>();
        return ads && ads->isShowing();
    });

    // The program asks whether the level has ended: an open page answers.
    eng::OutcomeProbe::Set([] {
        // The overlay is looked up at each query instead of being captured, so after a reload the
        // answer comes from the current one.
        UIController* ui = instance.get();
        if (!ui) return std::string("none");
        // The answer follows the open page, not the flags: a burning gem sets IsLevelFail seconds
        // before the fail page opens, and until then this still says "none".
        if (PageOpen(ui->LcPage.get())) return std::string("won");
        if (PageOpen(ui->LfPage.get())) return std::string("lost");
        return std::string("none");
    });
}

void UIController::Start() {
    Ingamepage = false;
    if (SoundManager::Obj) SoundManager::Obj->PlayBgSound(SoundManager::Obj->InGame, true);
}

void UIController::Showkeys() {
    for (auto& key : Allkeys)
        if (key) key->object().SetActive(false);
    // The first Keycount slots light up: a count of 2 shows slots 0 and 1. The second bound
    // protects a list shorter than the count.
    for (int i = 0; i < Keycount && i < static_cast<int>(Allkeys.size()); ++i)
        if (auto& key = Allkeys[static_cast<size_t>(i)]) key->object().SetActive(true);
}

void UIController::ShowLevelComplete() {
    // Levels 3, 6 and 9 give a key before the page; level 4 leaves a remainder of 1 and goes
    // straight to it.
    if (Levelshandler::LevelNo % 3 != 0) {
        LevelCompleted();
        return;
    }
    GetKey();
}

void UIController::GetKey() {
    ++Keycount;
    // The range is tested before the clamp. Going from 2 to 3 keys plays the effect; a full row
    // goes from 3 to 4, skips the effect and is clamped back to 3.
    if (Keycount >= 1 && Keycount <= 3)
        StartRoutine(ShowKeyEffect());
    else
        LevelCompleted();
    Keycount = std::clamp(Keycount, 0, 3);
    eng::Prefs::SetInt(StoreManager::KEYS, Keycount);
}

eng::Routine UIController::ShowKeyEffect() {
    if (SoundManager::Obj) SoundManager::Obj->PlayOtherSound(SoundManager::Obj->Key, false, 1);
    if (BigKeyParent) BigKeyParent->SetActive(true);
    co_await eng::WaitForSeconds(0.3f);
    // The count already includes the new key, so the third key flies to slot 2.
    int slot = Keycount - 1;
    if (BigKey && slot >= 0 && slot < static_cast<int>(Allkeys.size()) && Allkeys[slot]) {
        eng::Transform& key = BigKey->transform();
        // The target is the slot's place when the flight starts; a slot that moves later is not
        // followed.
        eng::Vec3 target = Allkeys[static_cast<size_t>(slot)]->transform().position();
        eng::Tween::MoveTo(key, target, 1.0f).SetEase(eng::Ease::InSine);
        eng::Vec3 s = key.localScale();
        eng::Tween::ScaleTo(key, {0, 0, s.z}, 1.0f).SetEase(eng::Ease::InSine);
    }
    // This wait equals the tween time, so the big key is hidden only when it has arrived.
    co_await eng::WaitForSeconds(1.0f);
    if (BigKeyParent) BigKeyParent->SetActive(false);
    if (SoundManager::Obj) SoundManager::Obj->PlayOtherSound(SoundManager::Obj->Coins, false, 1);
    // The slot lights up after the flight, not at the award, so the key seems to land in it.
    Showkeys();
    // The page opens about 0.3 + 1.0 + 0.25 = 1.55 seconds after the award. The method is named by
    // a string, so a rename must change this text and the entry in Reflect too.
    Invoke("LevelCompleted", 0.25f);
}

void UIController::LevelCompleted() {
    if (PageOpen(LcPage.get())) return;
    // Set before the page opens, so code run by Open already sees a decided level.
    isLevelComplete = true;
    if (LcPage) LcPage->Open();
    if (Levelshandler::Obj) Levelshandler::Obj->HideLevel();
}

void UIController::ShowLevelFail() {
    // A win blocks a later loss. IsLevelFail is deliberately not a reason to return: the gem rules
    // in CheckCollision set it first and schedule this call for later, so testing it would keep
    // their page from opening.
    if (isLevelComplete || PageOpen(LfPage.get())) return;
    IsLevelFail = true;
    if (LfPage) LfPage->Open();
    if (Levelshandler::Obj) Levelshandler::Obj->HideLevel();
}

// The icon grows from zero in x and y to its present scale.
static void GrowFromZero(eng::Transform& t, float seconds, eng::Ease ease) {
    // The end size is whatever scale the object has now, so callers must set the full size before
    // this call.
    eng::Vec3 s = t.localScale();
    eng::Tween::ScaleFrom(t, {0, 0, s.z}, seconds).SetEase(ease);
}

static void ShrinkToZero(eng::Transform& t, float seconds, eng::Ease ease, float delay = 0) {
    // Only z is kept from the current scale; x and y go to zero, which leaves the object active
    // but without visible size.
    eng::Vec3 s = t.localScale();
    eng::Tween::ScaleTo(t, {0, 0, s.z}, seconds).SetEase(ease).SetDelay(delay);
}

eng::Routine UIController::ShowEmojiIcons(int index) {
    co_await eng::NextFrame{};
    // An index outside the list gives null, so a scene with fewer icons shows fewer reactions.
    auto icon = [](const std::vector<eng::Ref<eng::Object>>& list, int i) -> eng::Object* {
        return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)].get()
                                                           : nullptr;
    };
    auto showAt = [](eng::Object* emoji, const eng::Ref<eng::Transform>& anchor) {
        if (!emoji) return;
        emoji->SetActive(true);
        if (anchor) emoji->transform().setPosition(anchor->position());
        // An earlier shrink leaves the icon at zero, and growing from zero to zero would show
        // nothing.
        emoji->transform().setLocalScale({1, 1, 1});
        GrowFromZero(emoji->transform(), 0.5f, eng::Ease::Linear);
    };
    eng::Object* big = icon(BigEmojiIcon, index);
    if (big) big->SetActive(true);
    if (GirlCharController::instance)
        showAt(icon(SmallEmojiIcon, index), GirlCharController::instance->EmojiPosi);
    // The hero's icons follow the girl's two in the list: a loss, index 1, uses icon 1 over the
    // girl and icon 3 over the hero.
    if (PlayerController::instance)
        showAt(icon(SmallEmojiIcon, index + 2), PlayerController::instance->EmojiPosi);
    if (big) GrowFromZero(big->transform(), 0.75f, eng::Ease::OutElastic);
    co_await eng::WaitForSeconds(1.0f);
    // Characters and icons are looked up again after the wait, since either may have gone during
    // that second.
    if (PlayerController::instance)
        if (auto* e = icon(SmallEmojiIcon, index + 2))
            ShrinkToZero(e->transform(), 0.5f, eng::Ease::Linear);
    if (GirlCharController::instance)
        if (auto* e = icon(SmallEmojiIcon, index))
            ShrinkToZero(e->transform(), 0.5f, eng::Ease::Linear);
    if (big = icon(BigEmojiIcon, index); big)
        ShrinkToZero(big->transform(), 0.75f, eng::Ease::InElastic);
}

eng::Routine UIController::ShowEnemyEmoji() {
    eng::Object* emoji = SmallEmojiIcon.size() > 4 ? SmallEmojiIcon[4].get() : nullptr;
    if (EnemyController::instance && emoji) {
        emoji->SetActive(true);
        if (EnemyController::instance->EmojiPosi)
            emoji->transform().setPosition(EnemyController::instance->EmojiPosi->position());
        // A shrink of an earlier reaction may have left it at zero size.
        emoji->transform().setLocalScale({1, 1, 1});
        ShrinkToZero(emoji->transform(), 0.5f, eng::Ease::Linear, 1.0f);
        GrowFromZero(emoji->transform(), 0.5f, eng::Ease::Linear);
    }
    co_await eng::WaitForSeconds(0.5f);
    // Fetched again because the object may not have survived the wait, which is as long as the
    // growth.
    emoji = SmallEmojiIcon.size() > 4 ? SmallEmojiIcon[4].get() : nullptr;
    if (emoji) emoji->SetActive(false);
}

void UIController::SkipLevel() {
    AskForRewardedVideo();
    Ingamepage = true;
}

void UIController::Levelskipingame() {
    if (SkipLevelPage) SkipLevelPage->SetActive(true);
    // The skip page stays up for two seconds before the next level loads.
    Invoke("LoadNextLevel", 2.0f);
}

void UIController::LoadNextLevel() {
    // The advance has to come before the reload, or the reload would start the level just skipped.
    Levelshandler::ApplyAdvanceRule();
    Levelshandler::ReloadInGame();
}

// Pauses and opens a page. Without a page there is nothing that would end the pause, so an
// empty slot leaves the level running.
static void PauseAndOpen(eng::Component* page) {
    if (!page || !page->type() || !page->type()->findMethod("Open")) return;
    // The pause is set first, so the page's Open runs in a level that already stands still. It
    // lasts until the page or the next Awake clears the flag.
    UIController::IsGamePause = true;
    UIController::CallByName(page, "Open");
}

void UIController::ShowUpgradePage() {
    PauseAndOpen(upgradepage.get());
}

void UIController::ShowSettingPage() {
    PauseAndOpen(SettingPage.get());
}

void UIController::ShowLoadingPage() {
    if (LoadingPage) LoadingPage->Open();
}
