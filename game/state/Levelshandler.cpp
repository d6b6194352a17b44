#include "game/state/Levelshandler.h"

#include "game/state/StoreManager.h"

ENG_COMPONENT(Levelshandler)

void Levelshandler::Reflect(eng::TypeBuilder<Levelshandler>& t) {
    t.field("Alllevels", &Levelshandler::Alllevels).method("HideLevel", &Levelshandler::HideLevel);
}

void Levelshandler::Awake() {
    Obj = this;
    LevelNo = eng::Prefs::GetInt(StoreManager::LEVELS_UNLOCK, 1);
    for (auto& level : Alllevels)
        if (level) level->SetActive(false);
    // A stored level beyond the last one (a skip of the last level) or below the first would
    // leave the player in an empty scene for good: it starts over from level 1 instead.
    if (!Alllevels.empty() && (LevelNo > levelCount() || LevelNo < 1)) {
        eng::Log::Info("Levelshandler: stored level " + std::to_string(LevelNo.get()) +
                       " is not one of the " + std::to_string(levelCount()) +
                       " levels; starting over at level 1");
        LevelNo = 1;
        eng::Prefs::SetInt(StoreManager::LEVELS_UNLOCK, 1);
    }
    if (LevelNo >= 1 && LevelNo <= levelCount()) {
        auto& level = Alllevels[static_cast<size_t>(LevelNo - 1)];
        if (level) level->SetActive(true);
        // The level played is the world that stands still while the game is paused.
        eng::App::current().setWorldRoot(level.get());
    }
}

void Levelshandler::HideLevel() {
    if (LevelNo < 1 || LevelNo > levelCount()) return;
    auto& level = Alllevels[static_cast<size_t>(LevelNo - 1)];
    if (level) level->SetActive(false);
}

void Levelshandler::ApplyAdvanceRule() {
    int stored = eng::Prefs::GetInt(StoreManager::LEVELS_UNLOCK, 0);
    if (LevelNo >= stored) eng::Prefs::SetInt(StoreManager::LEVELS_UNLOCK, LevelNo + 1);
}

void Levelshandler::ReloadInGame() {
    eng::App::current().scenes().LoadSceneAsync("InGame");
}
