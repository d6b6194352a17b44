// The road from one level to the next through the shipped gameplay scene: win level 1, press
// Next on the complete page, and the fresh scene plays level 2 with the reward stored.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/OutcomeProbe.h"
#include "engine/ui/Text.h"
#include "game/outcome/LevelCompletePage.h"
#include "game/outcome/LevelFailPage.h"
#include "game/outcome/UIController.h"
#include "game/state/Levelshandler.h"
#include "game/state/StoreManager.h"
#include "support/AppFixture.h"

namespace {

class LevelsFlow : public testsupport::AppTest {
protected:
    void tap(const char* path) {
        eng::Object* o = eng::FindObject(path);
        ASSERT_NE(o, nullptr) << path;
        app->PressObject(o);
        app->ReleasePointer();
    }
    // Frames until the program's outcome probe answers, at most `limit` seconds.
    std::string playUntilOutcome(float limit) {
        for (double end = app->time() + limit; app->time() < end;) {
            frame();
            if (eng::OutcomeProbe::Get() != "none") break;
        }
        return eng::OutcomeProbe::Get();
    }
};

TEST_F(LevelsFlow, WinningLevelOneAndPressingNextPlaysLevelTwoWithTheReward) {
    app->scenes().LoadNow("InGame");  // a fresh install: level 1, 50 coins
    frame();
    ASSERT_EQ(Levelshandler::LevelNo, 1);
    int coins = StoreManager::GET_COINS();
    int loads = app->scenes().loadCount();

    advance(1.0f);  // the characters settle on their floors
    tap("Levels/Level1/GatePin");
    ASSERT_EQ(playUntilOutcome(15), "won");
    LevelCompletePage* page = UIController::instance->LcPage.get();
    ASSERT_TRUE(page && page->gameObject()->activeInHierarchy());
    EXPECT_FALSE(eng::FindObject("Levels/Level1")->activeSelf());  // hidden behind the page
    advance(2.5f);                                                 // the stars

    // Next, pressed like the player does (and once more while the reload is pending).
    tap("Pages/LevelCompletePage/Panel/NextBtn");
    frame();
    tap("Pages/LevelCompletePage/Panel/NextBtn");
    EXPECT_EQ(StoreManager::GET_COINS(), coins + 100);
    for (int i = 0; i < 600 && app->scenes().loadCount() == loads; ++i)
        frame();
    ASSERT_EQ(app->scenes().loadCount(), loads + 1);
    frame();

    EXPECT_EQ(eng::Prefs::GetInt("LEVELSUNLOCK", 0), 2);
    EXPECT_EQ(Levelshandler::LevelNo, 2);
    EXPECT_TRUE(eng::FindObject("Levels/Level2")->activeSelf());
    EXPECT_FALSE(eng::FindObject("Levels/Level1")->activeSelf());
    EXPECT_EQ(UIController::instance->LevelNo->text, "Level 2");
    EXPECT_EQ(StoreManager::GET_COINS(), coins + 100);
    EXPECT_FALSE(UIController::isLevelComplete);
    EXPECT_EQ(eng::OutcomeProbe::Get(), "none");
    advance(1.0f);
    EXPECT_EQ(app->scenes().loadCount(), loads + 1);  // one fresh scene, nothing more pending
}

TEST_F(LevelsFlow, LosingLevelOneAndRetryingPlaysLevelOneAgain) {
    app->scenes().LoadNow("InGame");
    frame();
    int loads = app->scenes().loadCount();
    advance(1.0f);
    tap("Levels/Level1/FloorPin");
    ASSERT_EQ(playUntilOutcome(15), "lost");
    advance(1.0f);
    tap("Pages/LevelFailPage/Panel/RetryBtn");
    for (int i = 0; i < 600 && app->scenes().loadCount() == loads; ++i)
        frame();
    frame();
    EXPECT_EQ(app->scenes().loadCount(), loads + 1);
    EXPECT_EQ(Levelshandler::LevelNo, 1);
    EXPECT_TRUE(eng::FindObject("Levels/Level1")->activeSelf());
    EXPECT_FALSE(UIController::IsLevelFail);
    EXPECT_EQ(eng::Prefs::GetInt("LEVELSUNLOCK", 1), 1);
}

}  // namespace
