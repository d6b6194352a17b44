#pragma once
// The in-level overlay: outcome flags every character and hazard reads, key slots, level label,
// reaction icons, in-level buttons, and the turn of a declared win or loss into a page.
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Static.h"

namespace eng {
class Image;
class Text;
}  // namespace eng
class LevelCompletePage;
class LevelFailPage;
class Settingspagehandler;
class LoadingPage;

class UIController : public eng::Component {
public:
    static inline eng::StaticRef<UIController> instance;

    eng::Ref<LevelCompletePage> LcPage;
    eng::Ref<LevelFailPage> LfPage;
    // The settings page and the character shop are reached by their "Open" method by name, so
    // that their classes can land later without changing this one.
    eng::Ref<eng::Component> SettingPage;
    eng::Ref<::LoadingPage> LoadingPage;
    eng::Ref<eng::Component> upgradepage;
    // [0] win over the girl, [1] loss over the girl, [2] win over the hero, [3] loss over the
    // hero, [4] the enemy's icon.
    std::vector<eng::Ref<eng::Object>> SmallEmojiIcon;
    // [0] win, [1] loss.
    std::vector<eng::Ref<eng::Object>> BigEmojiIcon;
    static inline eng::Static<bool> isLevelComplete{false};
    static inline eng::Static<bool> IsLevelFail{false};
    static inline eng::Static<bool> IsGamePause{false};
    eng::Ref<eng::Object> lavaWaterContactEffect;
    std::vector<eng::Ref<eng::Image>> Allkeys;
    int Keycount = 0;  // first-run default only; the store holds the real count
    eng::Ref<eng::Object> BigKey;
    eng::Ref<eng::Object> BigKeyParent;
    eng::Ref<eng::Object> SkipLevelPage;
    eng::Ref<eng::Text> LevelNo;
    bool Ingamepage = false;  // a skip video was asked for from the overlay

    void Awake() override;
    void Start() override;

    void Showkeys();
    void ShowLevelComplete();
    void GetKey();
    eng::Routine ShowKeyEffect();
    void LevelCompleted();
    void ShowLevelFail();
    // Reaction 0 for a win, 1 for a loss; runs on the component that starts it.
    eng::Routine ShowEmojiIcons(int index);
    eng::Routine ShowEnemyEmoji();
    void SkipLevel();
    void Levelskipingame();
    void LoadNextLevel();
    void ShowUpgradePage();
    void ShowSettingPage();
    void ShowLoadingPage();

    // Runs a method registered by name without argument (pages whose classes land later);
    // false when the target is empty or has no such method.
    static bool CallByName(eng::Component* target, const std::string& method);
    // The ad manager that survives scene loads, found by its class name; null while none exists.
    static eng::Component* FindAdManager();
    // Asks the ad manager for a rewarded video; skipped while there is no ad manager.
    static void AskForRewardedVideo();

    static void Reflect(eng::TypeBuilder<UIController>& t);
};
