// Random draws: a fixed mapping from the generator's words, so a seed means the same numbers
// with every standard library.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

#include "engine/core/RandomDraw.h"

using namespace eng::random_draw;

namespace {

TEST(RandomDraw, SeedGivesTheSameNumbersEverywhere) {
    // std::mt19937_64's words are fixed by the C++ standard; these follow from our mapping alone.
    std::mt19937_64 rng(1);
    auto next = [&rng] { return rng(); };
    const float floats[] = {0.133876637f, 0.136407033f, 0.45121488f, 0.021024229f};
    for (float expected : floats)
        EXPECT_FLOAT_EQ(UnitFloat(rng()), expected);
    std::vector<int> ints;
    for (int i = 0; i < 6; ++i)
        ints.push_back(IntInRange(-3, 7, next));
    EXPECT_EQ(ints, (std::vector<int>{0, 6, 1, -3, 2, 3}));
}

TEST(RandomDraw, EndsAndEdges) {
    EXPECT_EQ(UnitFloat(0), 0.0f);
    EXPECT_EQ(UnitFloat(~uint64_t{0}), 1.0f);
    auto constant = [](uint64_t w) { return [w] { return w; }; };
    EXPECT_EQ(IntInRange(5, 5, constant(123)), 5);  // empty range: the minimum
    EXPECT_EQ(IntInRange(5, 2, constant(123)), 5);
    // The lowest word that is not redrawn (a word of 0 is, for ever, with a constant source).
    EXPECT_EQ(IntInRange(0, 10, constant(uint64_t{1} << 32)), 0);
    EXPECT_EQ(IntInRange(0, 10, constant(~uint64_t{0})), 9);  // never the excluded maximum
    EXPECT_EQ(IntInRange(INT_MIN, INT_MAX, constant(~uint64_t{0})), INT_MAX - 1);
    EXPECT_EQ(IntInRange(INT_MIN, INT_MAX, constant(uint64_t{1} << 63)), -1);
}

TEST(RandomDraw, EveryValueOfASmallRangeComesUpEvenly) {
    std::mt19937_64 rng(42);
    auto next = [&rng] { return rng(); };
    int counts[6] = {};
    const int draws = 60000;
    for (int i = 0; i < draws; ++i)
        ++counts[IntInRange(0, 6, next)];
    for (int c : counts)
        EXPECT_NEAR(c, draws / 6, draws / 60);
}

}  // namespace
