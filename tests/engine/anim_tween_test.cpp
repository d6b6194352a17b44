/*
 * Starts tweens on freshly made objects, steps the app's time with advance() or frame(), and
 * compares the transforms with values worked out by hand. Values in mid-motion get a tolerance;
 * end values of moves and scales are mostly compared exactly, because a finished tween must leave
 * the target itself and not a rounded neighbour. Callbacks capture test locals by reference, which
 * is how a test sees what ran and how often. Time adds up over the advance() calls of a test,
 * delays included.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/anim/Tween.h"
#include "support/AppFixture.h"

namespace {

using eng::Ease;
using eng::Tween;
using eng::Vec3;

void ExpectVec(Vec3 actual, Vec3 expected, float eps = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

class TweenTest : public testsupport::AppTest {
protected:
    eng::Object* make(const char* name, Vec3 at = {}) {
        eng::Object* o = eng::CreateObject(name);
        o->transform().setPosition(at);
        return o;
    }
    eng::TweenSystem& tweens() { return app->Get<eng::TweenSystem>(); }
};

TEST_F(TweenTest, MoveToPassesHalfwayAndEndsExactlyOnTheTarget) {
    auto* coin = make("Coin", {1, 2, 0});
    Tween::MoveTo(coin->transform(), {5, 10, 0}, 1.0f);
    advance(0.5f);
    // The midpoint of (1, 2) and (5, 10) is (3, 6), so the default ease must cover half the way in
    // half the time.
    ExpectVec(coin->transform().position(), {3, 6, 0}, 0.05f);
    advance(0.5f);
    EXPECT_EQ(coin->transform().position(), Vec3(5, 10, 0));
    EXPECT_EQ(tweens().activeCount(), 0u);
}

TEST_F(TweenTest, LocalAndWorldMovesMeanDifferentSpaces) {
    auto* parent = make("Parent", {10, 0, 0});
    auto* world = eng::CreateObject("World", &parent->transform());
    auto* local = eng::CreateObject("Local", &parent->transform());
    Tween::MoveTo(world->transform(), {1, 1, 0}, 0.2f);
    Tween::MoveLocalTo(local->transform(), {1, 1, 0}, 0.2f);
    advance(0.25f);
    // With the parent at x = 10, the world target (1, 1) means local x = -9, while the local
    // target (1, 1) lands at world x = 10 + 1 = 11.
    ExpectVec(world->transform().position(), {1, 1, 0});
    ExpectVec(local->transform().position(), {11, 1, 0});

    // The same for paths and rotations, below a parent turned a quarter round.
    parent->transform().setEulerAngles({0, 0, 90});
    auto* path = eng::CreateObject("Path", &parent->transform());
    Tween::MoveLocalPath(path->transform(), {{1, 0, 0}, {1, 1, 0}}, 0.2f);
    Tween::RotateTo(world->transform(), {0, 0, 30}, 0.2f);
    Tween::RotateLocalTo(local->transform(), {0, 0, 30}, 0.2f);
    advance(0.25f);
    ExpectVec(path->transform().localPosition(), {1, 1, 0});
    // The quarter turn takes local (1, 1) to (-1, 1), and the parent's x of 10 makes that (9, 1).
    ExpectVec(path->transform().position(), {9, 1, 0});
    // Below a parent at 90 degrees a world angle of 30 needs a local one of -60, while a local 30
    // shows as 90 + 30 = 120 in the world.
    EXPECT_NEAR(world->transform().eulerAngles().z, 30, 1e-2f);
    EXPECT_NEAR(local->transform().localRotation().eulerAngles().z, 30, 1e-2f);
    EXPECT_NEAR(local->transform().eulerAngles().z, 120, 1e-2f);
}

TEST_F(TweenTest, DelayHoldsAndTheStartIsReadWhenTheDelayEnds) {
    auto* coin = make("Coin");
    int done = 0;
    int updates = 0;
    float lastUpdatedX = -1;
    Tween::MoveTo(coin->transform(), {10, 0, 0}, 1.0f)
        .SetDelay(0.5f)
        .OnComplete([&] { ++done; })
        .OnUpdate([&] {
            ++updates;
            lastUpdatedX = coin->transform().position().x;
        });
    advance(0.4f);
    EXPECT_EQ(coin->transform().position(), Vec3(0, 0, 0));
    EXPECT_EQ(updates, 0) << "nothing is written during the delay";
    coin->transform().setPosition({0, 4, 0});  // moved by someone else during the wait
    advance(0.6f);                             // 0.5 s into the motion
    // The start is read as (0, 4) when the delay ends, so halfway to (10, 0) is (5, 2). A start
    // stored at the call would give y = 0 here.
    ExpectVec(coin->transform().position(), {5, 2, 0}, 0.2f);
    EXPECT_GT(updates, 0);
    advance(0.5f);
    EXPECT_EQ(coin->transform().position(), Vec3(10, 0, 0));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(lastUpdatedX, 10) << "the last update sees the end value";
    int final = updates;
    advance(0.2f);
    EXPECT_EQ(updates, final);
}

TEST_F(TweenTest, CompletionRunsOnceAfterTheEndValueIsWritten) {
    auto* coin = make("Coin");
    std::vector<Vec3> seenAtCompletion;
    Tween::ScaleTo(coin->transform(), {2, 2, 2}, 0.3f).OnComplete([&] {
        seenAtCompletion.push_back(coin->transform().localScale());
    });
    advance(2.0f);
    ASSERT_EQ(seenAtCompletion.size(), 1u);
    EXPECT_EQ(seenAtCompletion[0], Vec3(2, 2, 2));
}

TEST_F(TweenTest, ZeroDurationEndsAtTheNextUpdateWithTheEndValue) {
    auto* coin = make("Coin");
    int done = 0;
    std::vector<float> steps;
    Tween::MoveTo(coin->transform(), {3, 0, 0}, 0.0f).OnComplete([&] { ++done; });
    // With no duration there is nothing between the ends: the setter gets one call, with 7, and
    // the start value 0 is not passed.
    Tween::Value(*coin, 0.0f, 7.0f, 0.0f, [&](float v) { steps.push_back(v); });
    EXPECT_EQ(coin->transform().position(), Vec3(0, 0, 0));  // not inside the call
    frame();
    EXPECT_EQ(coin->transform().position(), Vec3(3, 0, 0));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(steps, std::vector<float>{7.0f});
}

TEST_F(TweenTest, KillStopsEveryTweenOfTheObjectOnlyAndSkipsCompletion) {
    auto* a = make("A");
    auto* b = make("B");
    int doneA = 0, doneB = 0;
    Tween::MoveTo(a->transform(), {10, 0, 0}, 1.0f).OnComplete([&] { ++doneA; });
    Tween::ScaleTo(a->transform(), {3, 3, 3}, 1.0f);
    // A delay writes nothing but still belongs to the object, so it counts as the third tween and
    // Kill must stop it too.
    Tween::Delay(*a, 0.5f).OnComplete([&] { ++doneA; });
    Tween::MoveTo(b->transform(), {10, 0, 0}, 1.0f).OnComplete([&] { ++doneB; });
    advance(0.25f);
    Vec3 heldAt = a->transform().position();
    EXPECT_EQ(Tween::Count(*a), 3);
    EXPECT_EQ(Tween::Kill(*a), 3);
    EXPECT_FALSE(Tween::IsTweening(*a));
    advance(1.0f);
    EXPECT_EQ(a->transform().position(), heldAt);
    EXPECT_EQ(doneA, 0);
    EXPECT_EQ(doneB, 1);
    EXPECT_EQ(b->transform().position(), Vec3(10, 0, 0));
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEnd) {
    auto* a = make("A");
    int done = 0;
    auto t =
        Tween::MoveTo(a->transform(), {4, 0, 0}, 1.0f).SetDelay(2.0f).OnComplete([&] { ++done; });
    frame();
    // One frame into a 2 s delay the move has not begun, yet Kill(true) writes the end value and
    // runs the completion within the call.
    t.Kill(true);
    EXPECT_EQ(a->transform().position(), Vec3(4, 0, 0));
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(t.isActive());
    t.Kill(true);  // a handle to an ended tween does nothing
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, TweensOfADestroyedObjectStopSilently) {
    auto* coin = make("Coin");
    auto* owner = make("Counter");
    int done = 0, steps = 0;
    auto move = Tween::MoveTo(coin->transform(), {10, 0, 0}, 1.0f).OnComplete([&] { ++done; });
    Tween::Value(*owner, 0.0f, 1.0f, 1.0f, [&](float) { ++steps; }).OnComplete([&] { ++done; });
    advance(0.2f);
    eng::Destroy(coin);
    eng::Destroy(owner);
    advance(0.1f);
    // Read after a short advance, so the check does not depend on whether a step still runs in the
    // frame of the destroy.
    int stepsAtDestroy = steps;
    advance(2.0f);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(steps, stepsAtDestroy);
    EXPECT_FALSE(move.isActive());
    EXPECT_EQ(tweens().activeCount(), 0u);
    move.SetEase(Ease::InBack).SetDelay(1.0f);  // harmless on a dead tween
}

TEST_F(TweenTest, TweensRunOnWhileTheObjectIsInactive) {
    auto* item = make("Item");
    Tween::ScaleTo(item->transform(), {0, 0, 0}, 0.5f);
    item->SetActive(false);
    advance(0.6f);
    EXPECT_EQ(item->transform().localScale(), Vec3(0, 0, 0));
}

TEST_F(TweenTest, ValueStepsRunFromStartToEndAndFinishOnTheEndValue) {
    auto* counter = make("Counter");
    std::vector<int> shown;
    Tween::Value(*counter, 100.0f, 600.0f, 1.0f, [&](float v) {
        shown.push_back(static_cast<int>(std::lround(v)));
    }).SetDelay(0.5f);
    advance(0.45f);
    EXPECT_TRUE(shown.empty());
    advance(1.2f);
    // The motion lasts 1 s, so this asks for a steady stream of steps. A first value of at most
    // 120 is within 20 / 500 = 4% of the way, so the delay does not count as progress.
    ASSERT_GT(shown.size(), 50u);
    EXPECT_LE(shown.front(), 120);
    EXPECT_EQ(shown.back(), 600);
    for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_GE(shown[i], shown[i - 1]);

    std::vector<Vec3> vec;
    Tween::Value(*counter, Vec3{0, 0, 0}, Vec3{2, 4, 6}, 0.1f, [&](Vec3 v) { vec.push_back(v); });
    advance(0.2f);
    ASSERT_FALSE(vec.empty());
    EXPECT_EQ(vec.back(), Vec3(2, 4, 6));
}

TEST_F(TweenTest, GetterTweensReadTheirStartWhenTheyBegin) {
    auto* image = make("Image");
    float alpha = 1.0f;
    Tween::To(
        *image, [&] { return alpha; }, [&](float a) { alpha = a; }, 0.0f, 1.0f)
        .SetDelay(1.0f);
    advance(0.5f);
    alpha = 0.5f;  // changed before the fade begins
    advance(1.0f);
    // At 1.5 s the fade is half done: from the 0.5 read at the end of the delay to 0 gives 0.25. A
    // start of 1 taken at the call would give 0.5.
    EXPECT_NEAR(alpha, 0.25f, 0.02f);
    advance(0.6f);
    EXPECT_EQ(alpha, 0.0f);
}

TEST_F(TweenTest, EaseShapesTheMotion) {
    auto* a = make("A");
    auto* b = make("B");
    Tween::MoveTo(a->transform(), {10, 0, 0}, 1.0f).SetEase(Ease::InBack);
    Tween::MoveTo(b->transform(), {10, 0, 0}, 1.0f).SetEase(Ease::OutBack);
    advance(0.2f);
    EXPECT_LT(a->transform().position().x, 0.0f);  // pulls back first
    // Brings the time to 0.8 s. OutBack is InBack mirrored, so it is past the target at 0.8 just
    // as InBack is behind the start at 0.2.
    advance(0.6f);
    EXPECT_GT(b->transform().position().x, 10.0f);  // overshoots
    advance(0.3f);
    EXPECT_EQ(a->transform().position(), Vec3(10, 0, 0));
    EXPECT_EQ(b->transform().position(), Vec3(10, 0, 0));
}

TEST_F(TweenTest, ScaleFromJumpsAtOnceAndGrowsBack) {
    auto* coin = make("Coin");
    coin->transform().setLocalScale({2, 2, 2});
    // The scale at the call, 2, becomes the end value, and the given 0 is written inside the call,
    // before the delay, so the object does not show at full size while it waits.
    Tween::ScaleFrom(coin->transform(), {0, 0, 0}, 0.5f).SetDelay(0.5f);
    EXPECT_EQ(coin->transform().localScale(), Vec3(0, 0, 0));
    advance(0.75f);
    ExpectVec(coin->transform().localScale(), {1, 1, 1}, 0.05f);
    advance(0.5f);
    EXPECT_EQ(coin->transform().localScale(), Vec3(2, 2, 2));
}

TEST_F(TweenTest, PunchScaleShakesAroundTheStartAndSettlesOnIt) {
    auto* chest = make("Chest");
    // The least and most x of `value` over 30 frames; z never moves.
    auto shake = [&](auto value) {
        // The first sample is taken as the resting value, and the 30 frames have to cover the
        // whole 0.5 s, since the callers then compare the end value exactly.
        Vec3 start = value();
        float least = start.x, most = start.x;
        for (int i = 0; i < 30; ++i) {
            frame();
            least = std::min(least, value().x);
            most = std::max(most, value().x);
            EXPECT_EQ(value().z, start.z);
        }
        return std::pair{least, most};
    };
    Tween::PunchScale(chest->transform(), {0.2f, 0.2f, 0}, 0.5f);
    auto [least, most] = shake([&] { return chest->transform().localScale(); });
    // The swing must go both ways: above 1 by more than half the punch of 0.2, below 1 as well,
    // and at no frame beyond 1 + 0.2.
    EXPECT_GT(most, 1.1f);
    EXPECT_LT(least, 0.95f);
    EXPECT_LE(most, 1.2f + 1e-4f);
    EXPECT_EQ(chest->transform().localScale(), Vec3(1, 1, 1));

    // A position punch shakes the same way around the local position it started from.
    chest->transform().setLocalPosition({3, 0, 0});
    Tween::PunchPosition(chest->transform(), {0.5f, 0, 0}, 0.5f);
    std::tie(least, most) = shake([&] { return chest->transform().localPosition(); });
    EXPECT_GT(most, 3.25f);
    EXPECT_LT(least, 2.9f);
    EXPECT_LE(most, 3.5f + 1e-4f);
    EXPECT_EQ(chest->transform().localPosition(), Vec3(3, 0, 0));
}

TEST_F(TweenTest, MovePathKeepsAnEvenSpeedAcrossSegments) {
    auto* hero = make("Hero");
    // 2 units up, then 6 units right: total 8.
    Tween::MovePath(hero->transform(), {{0, 2, 0}, {6, 2, 0}}, 0.8f);
    advance(0.1f);  // 1 unit along
    ExpectVec(hero->transform().position(), {0, 1, 0}, 0.05f);
    advance(0.3f);  // 4 units along
    // 8 units in 0.8 s is 10 units a second, so 0.4 s is 4 units: 2 up and 2 right. Equal time for
    // each segment would put the hero at the corner (0, 2) instead.
    ExpectVec(hero->transform().position(), {2, 2, 0}, 0.05f);
    advance(0.5f);
    EXPECT_EQ(hero->transform().position(), Vec3(6, 2, 0));
}

TEST_F(TweenTest, RotateToTakesTheShortWayRound) {
    auto* arrow = make("Arrow");
    arrow->transform().setEulerAngles({0, 0, 350});
    Tween::RotateTo(arrow->transform(), {0, 0, 10}, 1.0f);
    advance(0.5f);
    // The short way from 350 to 10 is 20 degrees through 0, so the middle may read as just above 0
    // or just below 360; the long way would read 180.
    float z = arrow->transform().eulerAngles().z;
    EXPECT_TRUE(z < 1.0f || z > 359.0f) << z;
    advance(0.6f);
    EXPECT_NEAR(arrow->transform().eulerAngles().z, 10.0f, 1e-2f);

    // Unlike with RotateTo, whole turns count: a quarter of 720 is 180, so 10 becomes 190, and
    // after two turns it is back at 10.
    Tween::RotateBy(arrow->transform(), {0, 0, 720}, 1.0f);
    advance(0.25f);  // half a turn into the spin
    EXPECT_NEAR(arrow->transform().eulerAngles().z, 190.0f, 1.0f);
    advance(1.0f);
    EXPECT_NEAR(arrow->transform().eulerAngles().z, 10.0f, 1e-2f);
}

TEST_F(TweenTest, CallbacksMayStartAndKillTweens) {
    auto* coin = make("Coin");
    int legs = 0;
    Tween::MoveTo(coin->transform(), {1, 0, 0}, 0.2f).OnComplete([&] {
        ++legs;
        Tween::MoveTo(coin->transform(), {1, 1, 0}, 0.2f).OnComplete([&] { ++legs; });
    });
    advance(0.5f);
    EXPECT_EQ(legs, 2);
    EXPECT_EQ(coin->transform().position(), Vec3(1, 1, 0));

    // A step callback that kills its own object's tweens ends them without completion.
    int done = 0, steps = 0;
    Tween::Value(*coin, 0.0f, 1.0f, 1.0f, [&](float) {
        // Kill runs inside a step of the tween it stops; the count must stay at 3 and the
        // completion must not follow.
        if (++steps == 3) Tween::Kill(*coin);
    }).OnComplete([&] { ++done; });
    advance(1.5f);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(done, 0);
}

}  // namespace
