// Effect timers by id: ticks at their interval for their count, removal by id (also from inside
// a tick), and the owner's destruction ending them.
#include <gtest/gtest.h>

#include "engine/core/App.h"
#include "engine/core/EffectTimers.h"
#include "support/AppFixture.h"

using namespace eng;

namespace {

// Steps the app in 0.01 s slices and counts callback runs, which shows when a timer ticks and when
// its id stops counting as running.
class EffectTimerTest : public testsupport::AppTest {};

TEST_F(EffectTimerTest, TicksEveryIntervalForItsCountThenEnds) {
    auto& timers = app->Get<EffectTimers>();
    Object* o = CreateObject("Owner");
    int ticks = 0;
    int id = timers.Add(o->transform(), 0.1f, 3, [&] { ++ticks; });
    EXPECT_NE(id, -1);
    app->Advance(0.05f, 0.01f);
    EXPECT_EQ(ticks, 0);
    // Now 0.15 s have passed: beyond the first tick at 0.1 s, short of the second at 0.2 s.
    app->Advance(0.1f, 0.01f);
    EXPECT_EQ(ticks, 1);
    app->Advance(1.0f, 0.01f);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(timers.IsRunning(id));
    EXPECT_FALSE(timers.Remove(id));
}

TEST_F(EffectTimerTest, RemovedByIdEvenFromItsOwnTickAndEndedWithItsOwner) {
    auto& timers = app->Get<EffectTimers>();
    Object* o = CreateObject("Owner");
    int ticks = 0, id = -1;
    // The callback captures id by reference because Add returns the id only after the callback is
    // built. The first tick comes in a later Advance, when id is set.
    id = timers.Add(o->transform(), 0.1f, 10, [&] {
        if (++ticks == 2) timers.Remove(id);
    });
    app->Advance(1.0f, 0.01f);
    EXPECT_EQ(ticks, 2);

    Object* other = CreateObject("Other");
    int otherTicks = 0;
    int otherId = timers.Add(other->transform(), 0.1f, 10, [&] { ++otherTicks; });
    Destroy(other);
    app->Advance(0.5f, 0.01f);
    EXPECT_EQ(otherTicks, 0);
    EXPECT_FALSE(timers.IsRunning(otherId));
    EXPECT_EQ(timers.runningCount(), 0u);
}

}  // namespace
