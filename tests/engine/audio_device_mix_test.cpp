// The mix as the device plays it: SDL's disk driver writes what the mixer hands the sound card
// to a file, in real time, so these tests hear the real path (mixer, channel volumes, cut-off
// fades, the limiter). A burst of restarts must not click and a loud moment must not clip.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "engine/audio/Audio.h"
#include "engine/audio/MixLimiter.h"
#include "engine/audio/Synth.h"
#include "support/AppFixture.h"

namespace {

using eng::AudioClips;
using eng::AudioSource;
using eng::AudioSystem;

constexpr int kRate = 44100;
constexpr float kPi2 = 6.2831853f;

// A steady tone: its own sample-to-sample steps stay far below a click's.
std::vector<float> Tone(float hz, float amplitude, float seconds) {
    std::vector<float> s(size_t(seconds * float(kRate)));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = amplitude * std::sin(kPi2 * hz * float(i) / float(kRate));
    return s;
}

struct MixFigures {
    size_t frames = 0;
    int clicks = 0;       // steps between neighbouring samples above the threshold
    int clickEvents = 0;  // clicks more than 10 ms apart
    int biggestStep = 0;
    int clipped = 0;  // samples at full scale
    int overCeiling = 0;
    int peak = 0;
};

class DeviceMix : public testsupport::AppTest {
protected:
    std::filesystem::path file;
    bool open = false;

    void SetUp() override {
        file = std::filesystem::temp_directory_path() /
               ("latchworks-mix-" + std::to_string(::getpid()) + ".raw");
        std::filesystem::remove(file);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        eng::synth::Register("TestTone220", [] { return Tone(220, 0.5f, 0.5f); });
        eng::synth::Register("TestTone330", [] { return Tone(330, 0.8f, 1.0f); });
        AudioSystem::EnableDevice(true);
        testsupport::AppTest::SetUp();
        open = app->Get<AudioSystem>().deviceOpen();
    }
    void TearDown() override {
        testsupport::AppTest::TearDown();
        AudioSystem::EnableDevice(false);
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        std::filesystem::remove(file);
    }
    AudioSource* source(const char* clip, const char* name) {
        auto* o = eng::CreateObject(name);
        o->SetActive(false);
        auto* s = o->AddComponent<AudioSource>();
        s->playOnAwake = false;
        s->clip = AudioClips::Get(clip);
        o->SetActive(true);
        return s;
    }
    // One frame of game time, paced by the wall clock so the device mixes alongside.
    void realFrame(float dt) {
        frame(dt);
        std::this_thread::sleep_for(std::chrono::microseconds(int(dt * 1e6f)));
    }
    // Closes the device (all it mixed is in the file) and reads the file back.
    MixFigures heard(int clickStep) {
        app.reset();
        std::ifstream in(file, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        std::vector<int16_t> s(bytes.size() / 2);  // interleaved stereo, 16-bit
        std::memcpy(s.data(), bytes.data(), s.size() * 2);
        MixFigures f;
        size_t lastClick = 0;
        f.frames = s.size() / 2;
        const int ceiling = int(eng::MixLimiter::kCeiling * 32767.0f) + 1;
        for (size_t i = 0; i < s.size(); ++i) {
            int v = std::abs(int(s[i]));
            f.peak = std::max(f.peak, v);
            if (v >= 32767) ++f.clipped;
            if (v > ceiling) ++f.overCeiling;
            if (i < 2) continue;
            const int step = std::abs(int(s[i]) - int(s[i - 2]));
            f.biggestStep = std::max(f.biggestStep, step);
            if (step > clickStep) {
                if (f.clicks == 0 || i - lastClick > size_t(2 * kRate / 100)) ++f.clickEvents;
                lastClick = i;
                ++f.clicks;
            }
        }
        std::printf(
            "mix: %zu frames, %d click samples in %d clicks, biggest step %d, peak %d, "
            "%d at full scale, %d over the ceiling\n",
            f.frames, f.clicks, f.clickEvents, f.biggestStep, f.peak, f.clipped, f.overCeiling);
        return f;
    }
};

// A source restarted about 95 times in 2 s (lava drops reaching the enemy one after another):
// each restart cuts the sound mid-wave, which must fade instead of stepping to silence.
TEST_F(DeviceMix, ABurstOfRestartsDoesNotClick) {
    if (!open) GTEST_SKIP() << "no sound device (SDL's disk driver did not open)";
    AudioSource* s = source("TestTone220", "Level/Enemy");
    const float dt = 1.0f / 60.0f;
    for (int frameNo = 0; frameNo < 120; ++frameNo) {
        // 95 restarts over 120 frames: most frames restart, a few skip.
        if (frameNo * 95 / 120 != (frameNo + 1) * 95 / 120) s->Play();
        realFrame(dt);
    }
    s->Stop();
    for (int i = 0; i < 10; ++i)
        realFrame(dt);
    // The tone's own steps are below 0.5 * full scale * 2 pi * 220 / 44100 (about 520); a cut
    // mid-wave steps by up to half of full scale.
    MixFigures f = heard(2500);
    ASSERT_GT(f.frames, size_t(kRate)) << "the device mixed the burst";
    EXPECT_GT(f.peak, 8000) << "the tone is heard";
    EXPECT_EQ(f.clicks, 0);
    EXPECT_EQ(f.clipped, 0);
}

// A win or a burn over the music: several loud voices at once never pass the ceiling.
TEST_F(DeviceMix, ALoudMomentDoesNotClip) {
    if (!open) GTEST_SKIP() << "no sound device (SDL's disk driver did not open)";
    std::vector<AudioSource*> voices;
    for (int i = 0; i < 6; ++i)
        voices.push_back(source("TestTone330", ("Voice" + std::to_string(i)).c_str()));
    const float dt = 1.0f / 60.0f;
    for (int frameNo = 0; frameNo < 60; ++frameNo) {
        if (frameNo < 6) voices[size_t(frameNo)]->Play();
        realFrame(dt);
    }
    MixFigures f = heard(1 << 20);
    ASSERT_GT(f.frames, size_t(kRate / 2));
    EXPECT_GT(f.peak, 20000) << "the moment is loud";
    EXPECT_EQ(f.clipped, 0);
    EXPECT_EQ(f.overCeiling, 0);
}

}  // namespace
