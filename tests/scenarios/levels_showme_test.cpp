// "Show me" on the fail page: the level starts again with a pointing hand on the first tap of
// its recorded winning play, and the hand goes once that pin is pulled. Levels with a written
// hint keep theirs and offer no "Show me".
#include <gtest/gtest.h>

#include <utility>

#include "engine/ui/OutcomeProbe.h"
#include "engine/ui/RectTransform.h"
#include "game/outcome/ShowMeHint.h"
#include "game/state/Levelshandler.h"
#include "support/AppFixture.h"

namespace {

class ShowMe : public testsupport::AppTest {
protected:
    void tap(const char* path) {
        eng::Object* o = eng::FindObject(path);
        ASSERT_NE(o, nullptr) << path;
        app->PressObject(o);
        app->ReleasePointer();
    }
    // Plays level `level`, taps `pin` and runs until the fail page has opened.
    void loseWith(int level, const char* pin) {
        eng::Prefs::SetInt("LEVELSUNLOCK", level);
        app->scenes().LoadNow("InGame");
        frame();
        advance(0.5f);
        tap(pin);
        for (int i = 0; i < 900 && eng::OutcomeProbe::Get() == "none"; ++i)
            frame();
        ASSERT_EQ(eng::OutcomeProbe::Get(), "lost");
    }
    eng::Object* button() { return eng::FindObject("Pages/LevelFailPage/Panel/ShowMeBtn"); }
    eng::Object* mark() { return eng::FindObject("WorldCanvas/ShowMe/Mark"); }
};

TEST_F(ShowMe, PointsAtTheFirstWinningTapAfterTheRetryUntilItIsPulled) {
    ASSERT_EQ(ShowMeHint::FirstWinningTap(4), "Levels/Level4/pinEnemy");
    loseWith(4, "Levels/Level4/gate");
    ASSERT_NE(button(), nullptr);
    ASSERT_TRUE(button()->activeInHierarchy());
    int loads = app->scenes().loadCount();
    ShowMeHint::instance->ShowMe();
    for (int i = 0; i < 600 && app->scenes().loadCount() == loads; ++i)
        frame();
    ASSERT_EQ(app->scenes().loadCount(), loads + 1);
    frame();
    EXPECT_EQ(Levelshandler::LevelNo, 4);  // the same level again
    ASSERT_TRUE(mark() && mark()->activeInHierarchy());
    // On the handle: the pulled (right) end of the pin, inside its length.
    eng::Vec3 pin = eng::FindObject("Levels/Level4/pinEnemy")->transform().position();
    eng::Vec2 at = mark()->GetComponent<eng::RectTransform>()->anchoredPosition();
    EXPECT_GT(at.x, pin.x + 0.5f);
    EXPECT_LT(at.x, pin.x + 1.5f);
    EXPECT_NEAR(at.y, pin.y, 0.01f);

    advance(1.0f);
    EXPECT_TRUE(mark()->activeInHierarchy());  // it waits for the player
    tap("Levels/Level4/pinEnemy");
    advance(0.2f);
    EXPECT_FALSE(mark()->activeInHierarchy());
}

TEST_F(ShowMe, LevelsWithAWrittenHintOfferNone) {
    // Level 6 comes after two levels without a hint of their own.
    for (auto [level, pin] :
         {std::pair{1, "Levels/Level1/FloorPin"}, std::pair{6, "Levels/Level6/gasPin"}}) {
        SCOPED_TRACE(level);
        app.reset();
        SetUp();
        loseWith(level, pin);
        ASSERT_NE(button(), nullptr);
        EXPECT_FALSE(button()->activeInHierarchy());
        EXPECT_FALSE(mark()->activeInHierarchy());
    }
}

}  // namespace
