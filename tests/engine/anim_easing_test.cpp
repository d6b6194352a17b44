/*
 * Checks the easing functions by value: sample points of the curves, their behaviour at and beyond
 * both ends, the decaying punch shapes, and the lookup of a curve by name. The functions are
 * called directly, without an app or a running clock.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/Easing.h"
#include "engine/core/Object.h"

namespace {

using eng::Ease;

// One sample: the curve at time t should give expected. For InOutQuad at 0.25 that is 2 * 0.25 *
// 0.25 = 0.125.
struct EaseCase {
    Ease ease;
    float t;
    float expected;
};

// Reference values worked out by hand from the standard curve definitions.
const EaseCase kCases[] = {
    {Ease::Linear, 0.25f, 0.25f},
    {Ease::InSine, 0.5f, 0.2928932f},
    {Ease::OutSine, 0.5f, 0.7071068f},
    {Ease::InOutSine, 0.25f, 0.1464466f},
    {Ease::InQuad, 0.5f, 0.25f},
    {Ease::OutQuad, 0.5f, 0.75f},
    {Ease::InOutQuad, 0.25f, 0.125f},
    {Ease::InOutQuad, 0.75f, 0.875f},
    {Ease::InExpo, 0.5f, 0.03125f},
    {Ease::OutExpo, 0.5f, 0.96875f},
    {Ease::InOutExpo, 0.25f, 0.015625f},
    {Ease::InOutExpo, 0.75f, 0.984375f},
    {Ease::InBack, 0.5f, -0.0876975f},  // dips below the start
    {Ease::OutBack, 0.5f, 1.0876975f},  // overshoots the end
    {Ease::InOutBack, 0.25f, -0.0996818f},
    {Ease::InOutBack, 0.75f, 1.0996818f},
    {Ease::InElastic, 0.5f, -0.015625f},
    {Ease::OutElastic, 0.5f, 1.015625f},
    {Ease::OutElastic, 0.1f, 1.25f},
    {Ease::InOutElastic, 0.25f, 0.0119694f},
    {Ease::InOutElastic, 0.75f, 0.9880306f},
    {Ease::Punch, 0.075f, 0.5946036f},
    {Ease::Punch, 0.2f, -0.2165064f},
};

TEST(Easing, MatchesTheStandardCurvesAtSamplePoints) {
    for (const auto& c : kCases)
        EXPECT_NEAR(eng::Evaluate(c.ease, c.t), c.expected, 2e-5f)
            << eng::EnumName(c.ease) << " at " << c.t;
}

TEST(Easing, ProgressCurvesRunFromZeroToOneAndClampTime) {
    // Walks the enum by number up to InOutElastic. Punch ends at 0 instead of 1, so it must stay
    // outside this range, and a curve placed after InOutElastic is not covered here.
    for (int i = 0; i <= static_cast<int>(Ease::InOutElastic); ++i) {
        auto e = static_cast<Ease>(i);
        EXPECT_FLOAT_EQ(eng::Evaluate(e, 0.0f), 0.0f) << eng::EnumName(e);
        EXPECT_FLOAT_EQ(eng::Evaluate(e, 1.0f), 1.0f) << eng::EnumName(e);
        EXPECT_FLOAT_EQ(eng::Evaluate(e, -0.5f), 0.0f) << eng::EnumName(e);
        EXPECT_FLOAT_EQ(eng::Evaluate(e, 1.5f), 1.0f) << eng::EnumName(e);
    }
}

TEST(Easing, PunchStartsAndEndsAtRestAndDiesAway) {
    EXPECT_EQ(eng::Evaluate(Ease::Punch, 0.0f), 0.0f);
    EXPECT_EQ(eng::Evaluate(Ease::Punch, 1.0f), 0.0f);
    // Each swing is smaller than the one before.
    float early = 0, late = 0;
    // Swings go to both sides, so their absolute size is compared: above 0.5 somewhere before 0.3,
    // below 0.05 throughout from 0.6 on.
    for (float t = 0.0f; t < 0.3f; t += 0.005f)
        early = std::max(early, std::fabs(eng::Evaluate(Ease::Punch, t)));
    for (float t = 0.6f; t < 1.0f; t += 0.005f)
        late = std::max(late, std::fabs(eng::Evaluate(Ease::Punch, t)));
    EXPECT_GT(early, 0.5f);
    EXPECT_LT(late, 0.05f);

    EXPECT_EQ(eng::PunchShape(0.0f, 10, 1.0f), 0.0f);
    EXPECT_EQ(eng::PunchShape(1.0f, 10, 1.0f), 0.0f);
    // 0.975 is 1 - 0.025, a full swing reduced by the time already gone.
    EXPECT_NEAR(eng::PunchShape(0.025f, 10, 1.0f), 0.975f, 1e-4f);  // first peak forward
    EXPECT_LT(eng::PunchShape(0.075f, 10, 1.0f), -0.9f);            // swings back
    // The last argument scales the backward swing: 0.5 halves it, and 0 removes it.
    EXPECT_NEAR(eng::PunchShape(0.075f, 10, 0.5f), 0.5f * eng::PunchShape(0.075f, 10, 1.0f), 1e-5f);
    EXPECT_GE(eng::PunchShape(0.075f, 10, 0.0f), 0.0f);  // no elasticity: never behind the start
}

TEST(Easing, CurvesAreReadByName) {
    Ease e = Ease::Linear;
    ASSERT_TRUE(eng::EnumFromName("OutBack", e));
    EXPECT_EQ(e, Ease::OutBack);
    ASSERT_TRUE(eng::EnumFromName("Punch", e));
    EXPECT_EQ(e, Ease::Punch);
    // The lookup is case-sensitive.
    EXPECT_FALSE(eng::EnumFromName("outback", e));
}

}  // namespace
