// The limiter on the mix: voices are mixed with headroom, quiet mixes come back at full level,
// and loud ones never pass the ceiling, recovering smoothly afterwards.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/audio/MixLimiter.h"

namespace {

using eng::MixLimiter;

constexpr int kRate = 44100;

std::vector<int16_t> Sine(float amplitude, float seconds, float hz = 440) {
    std::vector<int16_t> out;
    const int frames = int(seconds * kRate);
    for (int i = 0; i < frames; ++i) {
        int16_t v = int16_t(std::lround(amplitude * 32767.0f *
                                        std::sin(6.2831853f * hz * float(i) / float(kRate))));
        out.push_back(v);  // left
        out.push_back(v);  // right
    }
    return out;
}

int Peak(const std::vector<int16_t>& s, size_t from = 0) {
    int p = 0;
    for (size_t i = from; i < s.size(); ++i)
        p = std::max(p, std::abs(int(s[i])));
    return p;
}

TEST(MixLimiter, AQuietMixComesBackAtItsOwnLevel) {
    MixLimiter lim(kRate);
    // One voice at full volume arrives at the headroom's fraction of its level.
    auto s = Sine(0.8f * MixLimiter::kHeadroom, 0.2f);
    auto in = s;
    lim.Process(s.data(), s.size() / 2, 2);
    for (size_t i = 0; i < s.size(); ++i)
        ASSERT_NEAR(s[i], in[i] / MixLimiter::kHeadroom, 1.0) << i;
    EXPECT_FLOAT_EQ(lim.gain(), 1.0f / MixLimiter::kHeadroom);
}

TEST(MixLimiter, ALoudMomentNeverPassesTheCeilingAndRecovers) {
    MixLimiter lim(kRate);
    // Four full-volume voices at once: twice full scale after the makeup.
    auto loud = Sine(4 * 0.8f * MixLimiter::kHeadroom * 0.62f, 0.3f);
    lim.Process(loud.data(), loud.size() / 2, 2);
    const int ceiling = int(MixLimiter::kCeiling * 32767.0f) + 1;
    EXPECT_LE(Peak(loud), ceiling);
    EXPECT_GT(Peak(loud), ceiling * 9 / 10) << "still loud";
    // Then a quiet passage: back to full makeup within a few release times, without a jump.
    auto quiet = Sine(0.2f * MixLimiter::kHeadroom, 0.6f);
    lim.Process(quiet.data(), quiet.size() / 2, 2);
    EXPECT_NEAR(lim.gain(), 1.0f / MixLimiter::kHeadroom, 0.01f);
    int biggestStep = 0;
    for (size_t i = 2; i < quiet.size(); i += 2)
        biggestStep = std::max(biggestStep, std::abs(int(quiet[i]) - int(quiet[i - 2])));
    EXPECT_LT(biggestStep, 1200) << "the gain comes back smoothly";
}

}  // namespace
