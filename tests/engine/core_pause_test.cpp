// The world pause: what stands under the world root stands still, everything else goes on, and
// the world's clocks resume where they stopped.
#include <gtest/gtest.h>

#include "engine/core/App.h"
#include "engine/core/EffectTimers.h"
#include "support/AppFixture.h"

namespace {

// Compares two identical Tickers, one under the world root and one beside it, while a query tells
// the app whether the world is paused. Each counts its updates, delayed call, routine step and
// effect timer ticks. A test pauses by setting the fixture's flag, steps time, and checks which
// counters moved.
class Ticker : public eng::Component {
public:
    int updates = 0, fixedUpdates = 0, calls = 0, routineSteps = 0, timerTicks = 0;
    void Update() override { ++updates; }
    void FixedUpdate() override { ++fixedUpdates; }
    void Call() { ++calls; }
    eng::Routine Steps() {
        co_await eng::WaitForSeconds(1.0f);
        ++routineSteps;
    }
    static void Reflect(eng::TypeBuilder<Ticker>& t) { t.method("Call", &Ticker::Call); }
};
ENG_COMPONENT(Ticker)

class WorldPauseTest : public testsupport::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        eng::Object* level = eng::CreateObject("Level");
        world = eng::CreateObject("Hazard", &level->transform())->AddComponent<Ticker>();
        page = eng::CreateObject("Page")->AddComponent<Ticker>();
        app->setWorldRoot(level);
        // The query reads the fixture's flag by reference through this, so later changes to paused
        // reach the app without another call.
        app->setWorldPauseQuery([this] { return paused; });
        frame();
    }
    bool paused = false;
    Ticker* world = nullptr;
    Ticker* page = nullptr;
};

TEST_F(WorldPauseTest, TheWorldStandsStillWhileThePageGoesOnAndItsClocksResumeLate) {
    for (Ticker* t : {world, page}) {
        t->Invoke("Call", 1.0f);
        t->StartRoutine(t->Steps());
        app->Get<eng::EffectTimers>().Add(*t, 1.0f, 1, [t] { ++t->timerTicks; });
    }
    advance(0.5f);
    paused = true;
    // Taken at the moment of pausing, because the counters already hold the frames run before it.
    int updates = world->updates, fixed = world->fixedUpdates, pageUpdates = page->updates;
    advance(2.0f);
    EXPECT_TRUE(app->worldPaused());
    EXPECT_TRUE(app->standsStill(world->object()));
    EXPECT_FALSE(app->standsStill(page->object()));
    EXPECT_EQ(world->updates, updates);
    EXPECT_EQ(world->fixedUpdates, fixed);
    EXPECT_EQ(world->calls + world->routineSteps + world->timerTicks, 0);
    // At the default 1/60 s per frame, 2 s are about 120 frames, so 100 leaves some slack.
    EXPECT_GT(page->updates, pageUpdates + 100);
    EXPECT_EQ(page->calls, 1);
    EXPECT_EQ(page->routineSteps, 1);
    EXPECT_EQ(page->timerTicks, 1);

    paused = false;
    advance(0.45f);  // 0.95 s of the world's own time have passed
    EXPECT_EQ(world->calls + world->routineSteps + world->timerTicks, 0);
    // The world's own clock now stands at about 1.05 s, past the 1 s delays that the pause held
    // back.
    advance(0.1f);
    EXPECT_EQ(world->calls, 1);
    EXPECT_EQ(world->routineSteps, 1);
    EXPECT_EQ(world->timerTicks, 1);
    EXPECT_GT(world->updates, updates);
}

TEST_F(WorldPauseTest, WithoutAWorldRootNothingPauses) {
    // The query still answers true below, so the missing root alone must keep the world running.
    app->setWorldRoot(nullptr);
    paused = true;
    int updates = world->updates;
    advance(0.2f);
    EXPECT_FALSE(app->worldPaused());
    EXPECT_GT(world->updates, updates);
}

}  // namespace
