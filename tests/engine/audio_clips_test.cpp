#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"

namespace {

using eng::AudioClips;

// Magnitude spectrum of one frame (radix-2, n a power of two).
std::vector<float> Spectrum(const float* x, size_t n) {
    std::vector<std::complex<float>> a(n);
    for (size_t i = 0; i < n; ++i) {
        float w = 0.5f - 0.5f * std::cos(2 * eng::kPi * float(i) / float(n - 1));  // Hann
        a[i] = x[i] * w;
    }
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        std::complex<float> wl = std::polar(1.0f, -2 * eng::kPi / float(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<float> w = 1;
            for (size_t k = 0; k < len / 2; ++k) {
                auto u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= wl;
            }
        }
    }
    std::vector<float> mag(n / 2);
    for (size_t i = 0; i < n / 2; ++i)
        mag[i] = std::abs(a[i]);
    return mag;
}

// What a listener tells clips apart by: the average spectrum in narrow log-spaced bands, the
// loudness over the clip's course, and its length.
struct Features {
    std::vector<float> bands;     // 48 bands from 60 Hz to 10 kHz, normalised
    std::vector<float> envelope;  // 16 slices of the clip, normalised
    float seconds = 0;
    float peakHz = 0;
};

Features Describe(const eng::AudioClip& clip) {
    const auto& s = clip.samples();
    const size_t n = 1024;
    const float rate = float(clip.sampleRate());
    Features f;
    f.seconds = clip.length();
    std::vector<float> avg(n / 2, 0.0f);
    std::vector<float> padded(s);
    if (padded.size() < n) padded.resize(n, 0.0f);
    int frames = 0;
    for (size_t at = 0; at + n <= padded.size(); at += n / 2, ++frames) {
        auto m = Spectrum(padded.data() + at, n);
        for (size_t i = 0; i < m.size(); ++i)
            avg[i] += m[i];
    }
    const int kBands = 48;
    f.bands.assign(kBands, 0.0f);
    for (size_t i = 1; i < avg.size(); ++i) {
        float hz = float(i) * rate / float(n);
        if (hz < 60 || hz > 10000) continue;
        int b = int(std::log(hz / 60.0f) / std::log(10000.0f / 60.0f) * kBands);
        f.bands[size_t(std::clamp(b, 0, kBands - 1))] += avg[i];
    }
    size_t peak = size_t(std::max_element(avg.begin() + 3, avg.end()) - avg.begin());
    f.peakHz = float(peak) * rate / float(n);
    f.envelope.assign(16, 0.0f);
    for (size_t i = 0; i < s.size(); ++i)
        f.envelope[i * 16 / s.size()] += s[i] * s[i];
    for (auto* v : {&f.bands, &f.envelope}) {
        float norm = 0;
        for (float x : *v)
            norm += x * x;
        norm = std::sqrt(norm);
        for (float& x : *v)
            x /= norm > 0 ? norm : 1;
    }
    return f;
}

float Distance(const Features& a, const Features& b) {
    float d = 0;
    for (size_t i = 0; i < a.bands.size(); ++i)
        d += (a.bands[i] - b.bands[i]) * (a.bands[i] - b.bands[i]);
    for (size_t i = 0; i < a.envelope.size(); ++i)
        d += (a.envelope[i] - b.envelope[i]) * (a.envelope[i] - b.envelope[i]);
    float lengthRatio = std::log(a.seconds / b.seconds);
    return std::sqrt(d + lengthRatio * lengthRatio);
}

// A clip made from a generator synthesizes once, when its samples or its length are first asked
// for, not when it is named (a scene naming twenty clips loads without making any).
TEST(AudioClips, SynthesizedOnFirstUseOnly) {
    int made = 0;
    eng::AudioClip clip("Probe", eng::AudioClip::Generator([&made] {
                            ++made;
                            return std::vector<float>(2205, 0.5f);
                        }));
    EXPECT_EQ(made, 0);
    EXPECT_FALSE(clip.synthesized());
    EXPECT_FLOAT_EQ(clip.length(), 0.1f);
    EXPECT_EQ(clip.samples().size(), 2205u);
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(clip.synthesized());
}

TEST(AudioClips, EveryClipTheGameNamesExistsAndIsAudible) {
    const std::vector<std::string> used = {
        "InGame",     "Lc",       "LF",      "Scare",     "Scream", "Shock", "Laugh",
        "PoisionGas", "LavaFall", "Stone",   "StoneFall", "Bomb",   "Key",   "Button",
        "Coins",      "Coin",     "pinLock", "PinUnlock", "Star1",  "Star2", "Star3"};
    for (const auto& name : used) {
        auto clip = AudioClips::Get(name);
        ASSERT_TRUE(clip) << name;
        EXPECT_EQ(clip->name(), name);
        EXPECT_GT(clip->length(), 0.03f) << name;
        EXPECT_LT(clip->length(), 20.0f) << name;
        double energy = 0;
        float peak = 0;
        bool finite = true;
        for (float v : clip->samples()) {
            energy += double(v) * v;
            peak = std::max(peak, std::fabs(v));
            finite = finite && std::isfinite(v);
        }
        EXPECT_TRUE(finite) << name;
        EXPECT_LE(peak, 1.0f) << name;
        EXPECT_GT(peak, 0.3f) << name;
        EXPECT_GT(std::sqrt(energy / double(clip->samples().size())), 0.02) << name;
        // Starts and ends quietly, so that it neither clicks nor, for the music, jumps at the
        // loop point.
        EXPECT_LT(std::fabs(clip->samples().front()), 0.05f) << name;
        EXPECT_LT(std::fabs(clip->samples().back()), 0.05f) << name;
    }
    EXPECT_EQ(AudioClips::Get("Bomb"), AudioClips::Get("Bomb"));  // made once, shared
}

TEST(AudioClips, EveryClipSoundsDifferentFromEveryOther) {
    std::map<std::string, Features> features;
    for (const auto& name : AudioClips::Names())
        features[name] = Describe(*AudioClips::Get(name));
    float closest = 1e9f;
    std::string pair;
    for (auto a = features.begin(); a != features.end(); ++a)
        for (auto b = std::next(a); b != features.end(); ++b) {
            float d = Distance(a->second, b->second);
            if (d < closest) {
                closest = d;
                pair = a->first + " / " + b->first;
            }
        }
    EXPECT_GT(closest, 0.4f) << "closest pair: " << pair;
}

TEST(AudioClips, CharacterOfTheMainSounds) {
    auto peak = [](const char* n) { return Describe(*AudioClips::Get(n)).peakHz; };
    // The star pings rise.
    EXPECT_LT(peak("Star1"), peak("Star2"));
    EXPECT_LT(peak("Star2"), peak("Star3"));
    // Impacts are low, pings and clicks high.
    EXPECT_LT(peak("Bomb"), 300.0f);
    EXPECT_LT(peak("Stone"), 300.0f);
    EXPECT_GT(peak("Coin"), 800.0f);
    EXPECT_GT(peak("Key"), 800.0f);
    // The music loop is a few bars long; clicks and pings are short.
    EXPECT_GT(AudioClips::Get("InGame")->length(), 6.0f);
    EXPECT_LT(AudioClips::Get("Button")->length(), 0.15f);
    // A bomb is loudest at the start and dies away.
    auto env = Describe(*AudioClips::Get("Bomb")).envelope;
    EXPECT_GT(env.front(), env.back() * 10);
}

}  // namespace
