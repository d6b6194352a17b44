#pragma once
// The gameplay scene's overlay and pages (the shipped parts in content/scenes/parts) with 25
// empty level objects, loaded from tests/game/data/scenes/Overlay.json (a reload of "InGame"
// loads a small stand-in scene from the same folder).
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/App.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/outcome/HelpController.h"
#include "game/outcome/LevelCompletePage.h"
#include "game/outcome/LevelFailPage.h"
#include "game/outcome/UIController.h"
#include "game/state/Levelshandler.h"
#include "game/state/StoreManager.h"
#include "support/AppFixture.h"

namespace outcometest {

struct Progress {
    int level = 1;
    std::optional<int> keys;
    std::optional<int> coins;
    std::optional<int> unlocked;  // stored "LEVELSUNLOCK"; `level` when empty
};

class OverlayTest : public testsupport::AppTest {
protected:
    void SetUp() override { restart(); }
    void restart() {
        app.reset();
        auto o = testsupport::DefaultOptions();
        o.sceneFolder = std::string(LATCHWORKS_SOURCE_DIR) + "/tests/game/data/scenes";
        app = std::make_unique<eng::App>(std::move(o));
    }
    // Stores the progress, loads the scene and runs its first frame.
    void load(int level, std::optional<int> keys = {}, std::optional<int> coins = {},
              std::optional<int> unlocked = {}) {
        Progress p;
        p.level = level;
        p.keys = keys;
        p.coins = coins;
        p.unlocked = unlocked;
        eng::Prefs::SetInt("LEVELSUNLOCK", p.unlocked.value_or(p.level));
        if (p.keys) eng::Prefs::SetInt("KEYS", *p.keys);
        if (p.coins) eng::Prefs::SetInt("STORECOINS", *p.coins);
        app->scenes().LoadNow("Overlay");
        // A lower level than the highest is played after a start-over or by tests.
        Levelshandler::LevelNo = p.level;
        frame();
        ui = UIController::instance.get();
        ASSERT_NE(ui, nullptr);
        lc = ui->LcPage.get();
        lf = ui->LfPage.get();
        startLoads = app->scenes().loadCount();
    }
    bool open(eng::Component* page) { return page && page->gameObject()->activeInHierarchy(); }
    static bool active(const eng::Ref<eng::Object>& o) { return o && o->activeInHierarchy(); }
    static bool active(const char* path) {
        eng::Object* o = eng::FindObject(path);
        return o && o->activeInHierarchy();
    }
    int loads() const { return app->scenes().loadCount() - startLoads; }
    int stored(const char* key) { return eng::Prefs::GetInt(key, -1); }
    // Runs frames until `done` holds or `limit` seconds pass; the game time it took.
    double until(const std::function<bool()>& done, float limit = 5) {
        double start = app->time();
        while (!done() && app->time() - start < limit)
            frame();
        return app->time() - start;
    }
    eng::AudioSystem& audio() { return app->Get<eng::AudioSystem>(); }

    UIController* ui = nullptr;
    LevelCompletePage* lc = nullptr;
    LevelFailPage* lf = nullptr;
    int startLoads = 0;
};

}  // namespace outcometest
