/*
 * Shows the hint of the current level and switches between its steps. Awake hides every hint,
 * Start then activates the one for the level, and later calls to HidelAllHelp select a step by
 * child index. Levels count from 1 and the list from 0, so level 3 uses element 2.
 */
#include "game/outcome/HelpController.h"

#include "game/state/Levelshandler.h"

ENG_COMPONENT(HelpController)

void HelpController::Reflect(eng::TypeBuilder<HelpController>& t) {
    t.field("AllHelps", &HelpController::AllHelps)
        .method("HidelAllHelp", &HelpController::HidelAllHelp);
}

void HelpController::Awake() {
    instance = this;
    HidelAllHelp(0);
}

void HelpController::Start() {
    int level = Levelshandler::LevelNo;
    if (level > static_cast<int>(AllHelps.size()) || level < 1) {
        // The hints themselves were already hidden in Awake.
        object().SetActive(false);
        return;
    }
    if (auto& hint = AllHelps[static_cast<size_t>(level - 1)]) hint->SetActive(true);
}

void HelpController::HidelAllHelp(int index) {
    if (index == 0) {
        for (auto& hint : AllHelps)
            if (hint) hint->SetActive(false);
        return;
    }
    int level = Levelshandler::LevelNo;
    if (level < 1 || level > static_cast<int>(AllHelps.size())) return;
    eng::Object* hint = AllHelps[static_cast<size_t>(level - 1)].get();
    if (!hint) return;
    eng::Transform& steps = hint->transform();
    for (eng::Transform* step : steps.children())
        step->object().SetActive(false);
    // The steps are hidden before this check, so an index past the last child leaves none showing.
    // Index 0 was handled above as "hide everything", so with four children the selectable steps
    // are 1 to 3.
    if (index < 0 || index >= steps.childCount()) return;
    eng::Object& step = steps.GetChild(index)->object();
    eng::Log::Info(step.name() + ">>>>");
    step.SetActive(true);
}
