// The hints of the first levels and of level 6 follow the player: each step hides when its pin is
// pulled, and a later step shows only once the pin before it is out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Store.h"
#include "support/AppFixture.h"

namespace {

// Loads a level, taps its pins by object path and checks which hint steps are visible before and
// after. The helpers work on the fixture's app: start must come first, since the paths are looked
// up in the loaded scene. After each tap the tests advance a few frames before they look at the
// hints again.
class LevelHints : public testsupport::AppTest {
protected:
    void start(int level) {
        // Stored before the load because the scene takes its level from this key.
        eng::Prefs::SetInt("LEVELSUNLOCK", level);
        app->scenes().LoadNow("InGame");
        advance(0.3f);
    }
    bool shown(const std::string& path) {
        eng::Object* o = eng::FindObject(path);
        // A missing object is reported here, so a mistyped path cannot pass as a hidden hint.
        EXPECT_NE(o, nullptr) << path;
        return o && o->activeInHierarchy();
    }
    void tap(const std::string& path) {
        eng::Object* pin = eng::FindObject(path);
        ASSERT_NE(pin, nullptr) << path;
        app->PressObject(pin);
        app->ReleasePointer();
    }
};

TEST_F(LevelHints, EachStepHidesWhenItsPinIsPulled) {
    struct Case {
        int level;
        const char* step;
        const char* pin;
    };
    for (const Case& c : {Case{1, "WorldCanvas/Hints/Hint1/Step0", "Levels/Level1/GatePin"},
                          Case{2, "WorldCanvas/Hints/Hint2/Step0", "Levels/Level2/HeroPin"}}) {
        SCOPED_TRACE(c.level);
        start(c.level);
        // Without this check, a step that never appeared would also satisfy the last expectation.
        EXPECT_TRUE(shown(c.step));
        tap(c.pin);
        advance(0.1f);
        EXPECT_FALSE(shown(c.step));
    }
}

TEST_F(LevelHints, LevelThreesSecondStepShowsOnlyAfterTheFirstPin) {
    start(3);
    const std::string first = "WorldCanvas/Hints/Hint3/Step0",
                      second = "WorldCanvas/Hints/Hint3/Step1";
    EXPECT_TRUE(shown(first));
    EXPECT_FALSE(shown(second));
    tap("Levels/Level3/TrapPin");
    advance(0.1f);
    EXPECT_FALSE(shown(first));
    EXPECT_TRUE(shown(second));
    tap("Levels/Level3/GatePin");
    advance(0.1f);
    EXPECT_FALSE(shown(second));
}

// Level 6: water, then gas, then the gate, whose step says to wait for the enemy to go. It shows
// as soon as the gas is out: a step shown later could come after the gate was pulled and stay on
// an empty place. Levels 4 and 5 have no hint.
TEST_F(LevelHints, LevelSixStepsFollowWaterGasGate) {
    start(6);
    const std::string step = "WorldCanvas/Hints/Hint6/Step";
    auto steps = [&] {
        return std::vector<bool>{shown(step + "0"), shown(step + "1"), shown(step + "2")};
    };
    EXPECT_EQ(steps(), (std::vector<bool>{true, false, false}));
    tap("Levels/Level6/pinWater");
    advance(0.1f);
    EXPECT_EQ(steps(), (std::vector<bool>{false, true, false}));
    tap("Levels/Level6/gasPin");
    advance(0.1f);
    EXPECT_EQ(steps(), (std::vector<bool>{false, false, true}));
    tap("Levels/Level6/gate");
    advance(0.1f);
    EXPECT_FALSE(shown(step + "2"));
    advance(10.0f);
    EXPECT_FALSE(shown(step + "2")) << "a pulled pin's step never comes back";
}

TEST_F(LevelHints, LevelsFourAndFiveShowNoHint) {
    for (int level : {4, 5}) {
        SCOPED_TRACE(level);
        start(level);
        for (int hint = 1; hint <= 6; ++hint) {
            eng::Object* h = eng::FindObject("WorldCanvas/Hints/Hint" + std::to_string(hint));
            EXPECT_FALSE(h && h->activeInHierarchy()) << hint;
        }
    }
}

}  // namespace
