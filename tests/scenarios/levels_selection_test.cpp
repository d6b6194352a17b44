// The gameplay scene chooses the highest unlocked level, and the overlay's label names it.
#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "game/outcome/UIController.h"
#include "game/state/Levelshandler.h"
#include "support/AppFixture.h"

namespace {

class LevelsSelection : public testsupport::AppTest {};

TEST_F(LevelsSelection, StoredLevelTwoPlaysExactlyLevelTwo) {
    // The stored value goes in before the load so that the scene finds it when it starts. It
    // counts from 1, so a 2 has to show up as index 1 of Alllevels.
    eng::Prefs::SetInt("LEVELSUNLOCK", 2);
    app->scenes().LoadNow("InGame");
    frame();
    ASSERT_TRUE(Levelshandler::Obj);
    const auto& levels = Levelshandler::Obj->Alllevels;
    // A fatal check, because levels[1] is indexed below and a shorter list would be read past its
    // end.
    ASSERT_GE(levels.size(), 2u);
    for (size_t i = 0; i < levels.size(); ++i)
        EXPECT_EQ(levels[i]->activeInHierarchy(), i == 1) << "level " << i + 1;
    EXPECT_EQ(levels[1]->name(), "Level2");
    EXPECT_EQ(Levelshandler::LevelNo, 2);
    ASSERT_TRUE(UIController::instance);
    EXPECT_EQ(UIController::instance->LevelNo->text, "Level 2");
}

}  // namespace

namespace {

TEST(ShippedGameplayScene, LoadsWithEveryLevelInOrder) {
    // Builds its own app rather than using the fixture, and stores no level number first.
    eng::App app(testsupport::DefaultOptions());
    app.scenes().LoadNow("InGame");
    app.RunFrame(1.0f / 60);
    ASSERT_TRUE(Levelshandler::Obj);
    ASSERT_TRUE(UIController::instance);
    // Level i is the object named "Level<i>"; at most one is active.
    int active = 0;
    for (size_t i = 0; i < Levelshandler::Obj->Alllevels.size(); ++i) {
        eng::Object* level = Levelshandler::Obj->Alllevels[i].get();
        // Stops the test before a null entry is dereferenced on the next line.
        ASSERT_NE(level, nullptr) << i;
        EXPECT_EQ(level->name(), "Level" + std::to_string(i + 1));
        // activeSelf is the level's own flag, whatever its parents' state.
        active += level->activeSelf() ? 1 : 0;
    }
    EXPECT_LE(active, 1);
}

}  // namespace
