/*
 * Checks how audio sources start, delay, overlap, cut off and end sounds, mostly without an audio
 * device. The tests drive a source, step the app's clock with advance() or frame(), and then read
 * what the audio system recorded. Its list of plays grows in starting order and keeps finished
 * sounds, while playingNow() names only those still running. One test instead builds its own app
 * on SDL's silent driver, for which it changes a process-wide switch and an environment variable
 * and puts both back at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "support/AppFixture.h"

namespace {

using eng::AudioClips;
using eng::AudioSource;
using eng::AudioSystem;

class AudioSourceTest : public testsupport::AppTest {
protected:
    // The object is inactive while the source is set up and activated last, so a source with
    // playOnAwake starts with its clip already in place and is playing when this returns. A null
    // clip leaves the source empty.
    AudioSource* source(const char* clip, const char* name = "Sound", bool playOnAwake = false) {
        auto* o = eng::CreateObject(name);
        o->SetActive(false);
        auto* s = o->AddComponent<AudioSource>();
        s->playOnAwake = playOnAwake;
        if (clip) s->clip = AudioClips::Get(clip);
        o->SetActive(true);
        return s;
    }
    AudioSystem& audio() { return app->Get<AudioSystem>(); }
    double now() const { return app->time(); }
};

TEST_F(AudioSourceTest, TheNullDeviceRecordsWhatPlaysAndWhen) {
    EXPECT_FALSE(audio().deviceOpen());
    auto* s = source("Bomb", "Level/Bomb");
    // Moving the clock off zero first makes the recorded start time distinguishable from an unset
    // one.
    advance(0.5f);
    const double start = now();
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    ASSERT_EQ(audio().plays().size(), 1u);
    const auto& r = audio().plays()[0];
    EXPECT_EQ(r.clip, "Bomb");
    EXPECT_DOUBLE_EQ(r.startTime, start);
    EXPECT_EQ(r.source, "Level/Bomb");
    EXPECT_FALSE(r.oneShot);
    EXPECT_EQ(audio().playingNow(), std::vector<std::string>{"Bomb"});

    const float length = AudioClips::Get("Bomb")->length();
    advance(length * 0.5f);
    EXPECT_NEAR(s->time(), length * 0.5f, 0.02f);
    // Together the two steps go 0.05 s past the end of the clip.
    advance(length * 0.5f + 0.05f);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(audio().playingNow().empty());
    // The stop time is the exact end of the clip, not the later moment to which the clock was
    // stepped.
    EXPECT_NEAR(audio().plays()[0].stopTime, start + length, 1e-6);
    EXPECT_EQ(audio().playCount("Bomb"), 1);
}

TEST_F(AudioSourceTest, SettingsMadeRightAfterPlayReachTheSoundAndTheRecord) {
    // The sound player sets the clip, plays, then sets looping and volume.
    auto* music = source(nullptr, "Music");
    music->clip = AudioClips::Get("InGame");
    music->volume = 0.2f;
    music->Play();
    music->loop = true;
    music->volume = 0.6f;
    // The record is read after a frame, by which time it must hold the loop flag and the 0.6 set
    // after Play, not the earlier 0.2.
    frame();
    ASSERT_EQ(audio().plays().size(), 1u);
    EXPECT_FLOAT_EQ(audio().plays()[0].volume, 0.6f);
    EXPECT_TRUE(audio().plays()[0].loop);
    // Two and a half lengths land in the middle of the third pass, where a sound that did not loop
    // would be long over.
    advance(AudioClips::Get("InGame")->length() * 2.5f);
    EXPECT_TRUE(audio().isPlaying("InGame"));  // looping past its length
    EXPECT_TRUE(music->isPlaying());
    music->Stop();
    EXPECT_FALSE(audio().isPlaying("InGame"));
    // Stop takes effect at once, at the current time, with no frame in between.
    EXPECT_DOUBLE_EQ(audio().plays()[0].stopTime, now());
}

TEST_F(AudioSourceTest, APlayCutsOffTheSourcesOwnClipSoTheLastOfAFrameIsHeard) {
    auto* fx = source("Shock", "Effects");
    fx->Play();
    fx->clip = AudioClips::Get("Stone");
    fx->Play();
    frame();
    ASSERT_EQ(audio().plays().size(), 2u);
    // Both plays fall at the same time, so the first keeps its record but with a length of zero.
    EXPECT_DOUBLE_EQ(audio().plays()[0].stopTime, audio().plays()[0].startTime);
    EXPECT_EQ(audio().playingNow(), std::vector<std::string>{"Stone"});
}

TEST_F(AudioSourceTest, PlayDelayedWaitsThenStarts) {
    auto* coin = source("Coin");
    advance(0.1f);
    const double asked = now();
    coin->PlayDelayed(1.2f);
    EXPECT_TRUE(coin->isPlaying());  // waiting counts as playing
    // After 1.0 s of the 1.2 s wait there is no record yet: a delayed play is recorded when it
    // starts, not when it is asked for.
    advance(1.0f);
    EXPECT_TRUE(audio().playingNow().empty());
    EXPECT_TRUE(audio().plays().empty());
    advance(0.25f);
    ASSERT_EQ(audio().plays().size(), 1u);
    // The clock has reached 1.25 s after the request, yet the recorded start is the requested 1.2
    // s and not the end of that step.
    EXPECT_NEAR(audio().plays()[0].startTime, asked + 1.2, 1e-4);
    EXPECT_TRUE(audio().isPlaying("Coin"));

    coin->PlayDelayed(5.0f);  // replaces the one playing
    coin->Stop();             // and a stop cancels the wait
    // This outlasts the 5 s delay, so a count that is still 1 shows that the wait was dropped and
    // not just unfinished.
    advance(6.0f);
    EXPECT_EQ(audio().plays().size(), 1u);
    EXPECT_FALSE(coin->isPlaying());
}

TEST_F(AudioSourceTest, OneShotsPlayAlongsideAndStopEndsThemToo) {
    auto* s = source("InGame");
    s->volume = 0.5f;
    s->loop = true;
    s->Play();
    s->PlayOneShot(AudioClips::Get("Key"), 0.5f);
    s->PlayOneShot(AudioClips::Get("Coins"));
    frame();
    EXPECT_EQ(audio().playingNow(), (std::vector<std::string>{"InGame", "Key", "Coins"}));
    // A one-shot's volume is its own scale times that of the source: 0.5 times 0.5 gives 0.25.
    EXPECT_FLOAT_EQ(audio().plays()[1].volume, 0.25f);
    EXPECT_TRUE(audio().plays()[1].oneShot);
    s->Play();  // restarting the source's clip leaves its one-shots alone
    EXPECT_TRUE(audio().isPlaying("Key"));
    s->Stop();
    EXPECT_TRUE(audio().playingNow().empty());
    EXPECT_FALSE(s->isPlaying());
    s->PlayOneShot(nullptr);  // nothing to play
    s->clip = nullptr;
    s->Play();
    EXPECT_TRUE(audio().playingNow().empty());
}

TEST_F(AudioSourceTest, LifecycleStartsAndStopsTheSource) {
    auto* s = source("Laugh", "Voice", /*playOnAwake=*/true);
    EXPECT_TRUE(s->isPlaying());
    s->gameObject()->SetActive(false);
    EXPECT_FALSE(audio().isPlaying("Laugh"));
    s->Play();  // a source on an inactive object stays silent
    s->PlayOneShot(AudioClips::Get("Key"));
    EXPECT_TRUE(eng::Log::Contains("Can not play a disabled audio source (\"Voice\")"));
    // The count is still the one play from the first activation; the refused Play left no record.
    EXPECT_EQ(audio().playCount("Laugh"), 1);
    s->gameObject()->SetActive(true);  // plays again on each activation
    EXPECT_EQ(audio().playCount("Laugh"), 2);
    // Disabling the component acts like deactivating its object: the sound stops, and enabling it
    // again starts a new play because playOnAwake is set.
    s->setEnabled(false);
    EXPECT_FALSE(s->isPlaying());
    s->setEnabled(true);
    EXPECT_EQ(audio().playCount("Laugh"), 3);
    eng::Destroy(s->gameObject());
    frame();
    EXPECT_TRUE(audio().playingNow().empty());
    advance(1.0f);

    auto* muted = source("Scream");
    muted->mute = true;
    muted->Play();
    frame();
    // The earlier sounds of this test are still in the list, so the muted one is the last.
    EXPECT_TRUE(audio().plays().back().muted);
    EXPECT_TRUE(audio().isPlaying("Scream"));  // time runs, nothing is heard
}

TEST_F(AudioSourceTest, ClipsAreNamedInSceneFiles) {
    app->scenes().LoadFromText(R"({"objects": [
        {"id": "s", "name": "SoundManager", "components": [
            {"type": "AudioSource", "clip": "InGame", "loop": true, "volume": 0.7,
             "playOnAwake": true},
            {"type": "AudioSource", "clip": null, "playOnAwake": true}]}]})",
                               "scenes/sound.json");
    frame();
    // One object may carry several sources. The second has a null clip and playOnAwake, which must
    // load without an error and play nothing.
    auto sources = eng::FindObject("SoundManager")->GetComponents<AudioSource>();
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0]->clip.name(), "InGame");
    EXPECT_FLOAT_EQ(sources[0]->volume, 0.7f);
    EXPECT_FALSE(sources[1]->clip);
    EXPECT_EQ(audio().playingNow(), std::vector<std::string>{"InGame"});

    // If nothing is thrown this stays empty and the searches below fail. The message has to name
    // the file, the field, the wrong value and the known clips.
    std::string error;
    try {
        app->scenes().LoadFromText(R"({"objects": [{"id": "s", "name": "Pin", "components": [
            {"type": "AudioSource", "clip": "Boom"}]}]})",
                                   "levels/bad.json");
    } catch (const eng::SceneError& e) {
        error = e.what();
    }
    EXPECT_NE(error.find("levels/bad.json"), std::string::npos) << error;
    EXPECT_NE(error.find("clip"), std::string::npos) << error;
    EXPECT_NE(error.find("\"Boom\""), std::string::npos) << error;
    EXPECT_NE(error.find("Bomb"), std::string::npos) << error;  // the known names are listed

    // Asked for directly from code, an unknown name gives null and a log line, where a scene file
    // raises an error.
    EXPECT_EQ(AudioClips::Get("Boom"), nullptr);
    EXPECT_TRUE(eng::Log::Contains("no audio clip \"Boom\""));
}

}  // namespace

namespace {

// The real device path, on SDL's silent driver: clips convert to the device format and play.
TEST(AudioDevice, OpensAndPlaysOnTheSilentDriver) {
    // The driver has to be chosen before the app below opens the device, since SDL reads the
    // variable when its audio starts.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioSystem::EnableDevice(true);
    {
        // The inner block destroys the app, and with it the audio system, before the device is
        // switched off again and the variable removed.
        eng::App app(testsupport::DefaultOptions());
        auto& audio = app.Get<AudioSystem>();
        EXPECT_TRUE(audio.deviceOpen());
        auto* s = eng::CreateObject("Music")->AddComponent<AudioSource>();
        s->clip = AudioClips::Get("InGame");
        s->loop = true;
        s->Play();
        s->PlayOneShot(AudioClips::Get("Bomb"), 0.5f);
        audio.setMasterVolume(0.5f);
        app.Advance(0.2f);
        // Halving the master volume changes how loud the sounds are, not which ones count as
        // playing.
        EXPECT_EQ(audio.playingNow(), (std::vector<std::string>{"InGame", "Bomb"}));
        s->Stop();
        app.Advance(0.1f);
        EXPECT_TRUE(audio.playingNow().empty());
    }
    // The switch outlives this test, and the fixture's tests expect to find no device open.
    AudioSystem::EnableDevice(false);
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace

namespace {

// A source restarted many times a second (a burst of lava on the enemy) cuts its sound off with
// a short fade each time, not mid-wave; a sound that ran to its end needs none.
TEST_F(AudioSourceTest, ARestartFadesTheCutSoundOut) {
    auto* s = source("Bomb", "Level/Lava");
    for (int i = 0; i < 5; ++i) {
        s->Play();
        advance(0.05f);
    }
    const auto& plays = audio().plays();
    ASSERT_EQ(plays.size(), 5u);
    // The last play is left out because nothing cut it off: of the five, the first four were ended
    // by a restart. Each must stop at the moment the next one starts and carry a fade of at most
    // 20 ms.
    for (size_t i = 0; i + 1 < plays.size(); ++i) {
        EXPECT_NEAR(plays[i].stopTime, plays[i + 1].startTime, 1e-9);
        EXPECT_GT(plays[i].fadeOut, 0.0f);
        EXPECT_LE(plays[i].fadeOut, 0.02f) << "a few milliseconds";
    }
    // This gives the last play time to run to its own end, where a fade of zero is expected.
    advance(5.0f);
    EXPECT_GE(plays.back().stopTime, 0);
    EXPECT_EQ(plays.back().fadeOut, 0.0f) << "ended by itself";
}

}  // namespace
