#pragma once
// Sound: clips (synthesized by our own code on first use), audio sources on objects, and the
// service that plays them on the real device or, where there is none, on a null device that
// still keeps the record of what played when.
//
// Timing is game time: a clip that is not looping ends `length()` seconds of game time after it
// started; PlayDelayed starts it after the delay.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Object.h"

#include "engine/core/Reflection.h"

namespace eng {

class App;

// Mono PCM samples in [-1, 1]. A clip made from a generator synthesizes its samples the first
// time they or its length are asked for (a headless run that never mixes a clip never pays for
// it); thread-safe.
class AudioClip {
public:
    static constexpr int kSampleRate = 22050;
    using Generator = std::function<std::vector<float>()>;
    AudioClip(std::string name, std::vector<float> samples, int sampleRate = kSampleRate);
    AudioClip(std::string name, Generator generator, int sampleRate = kSampleRate);
    const std::string& name() const { return name_; }
    const std::vector<float>& samples() const;
    int sampleRate() const { return rate_; }
    float length() const { return rate_ > 0 ? float(samples().size()) / float(rate_) : 0.0f; }
    bool synthesized() const { return made_.load(std::memory_order_acquire); }

private:
    std::string name_;
    mutable Generator generator_;
    mutable std::vector<float> samples_;
    mutable std::once_flag once_;
    mutable std::atomic<bool> made_{false};
    int rate_;
};
using AudioClipPtr = std::shared_ptr<const AudioClip>;

// Clips by name, made on first use from the registered makers (engine/audio/Synth.h; the game's
// are in game/art/SoundArt.cpp) and shared for the run of the process.
class AudioClips {
public:
    // Null (and a warning in the log) for a name no clip is registered under.
    static AudioClipPtr Get(const std::string& name);
    static bool Has(const std::string& name);
    static const std::vector<std::string>& Names();
};

// Field type for clips in scene files: the clip's name as a string, or null for none.
struct AudioClipRef {
    AudioClipPtr clip;
    AudioClipRef() = default;
    AudioClipRef(AudioClipPtr c) : clip(std::move(c)) {}
    AudioClipRef(std::nullptr_t) {}
    const AudioClip* get() const { return clip.get(); }
    const AudioClip* operator->() const { return clip.get(); }
    explicit operator bool() const { return clip != nullptr; }
    std::string name() const { return clip ? clip->name() : std::string(); }
    bool operator==(const AudioClipRef& o) const { return clip == o.clip; }
};

template <>
struct FieldTraits<AudioClipRef> {
    // A clip name; an unknown name is a FieldError listing the known ones.
    static void load(AudioClipRef& out, const DataValue& v, RefResolver&);
    static void copy(AudioClipRef& dst, const AudioClipRef& src, const RefRemap&) { dst = src; }
};

class AudioSource : public Component {
public:
    // ---- data fields ----
    AudioClipRef clip;        // "clip"
    float volume = 1.0f;      // "volume", 0..1; changes reach a clip already playing
    bool loop = false;        // "loop"; changes reach a clip already playing
    bool mute = false;        // "mute": plays on (time runs) but is not heard
    bool playOnAwake = true;  // "playOnAwake": plays `clip` each time the source is enabled

    static void Reflect(TypeBuilder<AudioSource>& t);

    // Every play call on a source that is switched off or on an inactive object logs a warning
    // and plays nothing.
    // Plays `clip` from the start, cutting off what this source was playing (not its one-shots).
    void Play();
    // Plays `clip` after `seconds` of game time; isPlaying() is true during the wait.
    void PlayDelayed(float seconds);
    // Plays another clip alongside, at volume * volumeScale, not looping; Stop() ends it too.
    void PlayOneShot(const AudioClipRef& oneShot, float volumeScale = 1.0f);
    // Ends the clip and every one-shot of this source.
    void Stop();
    // The source's own clip is playing or waiting to start (one-shots not counted).
    bool isPlaying() const;
    // Seconds into the source's own clip (0 when not playing).
    float time() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

// One start of a clip, as the device heard it.
struct PlayRecord {
    std::string clip;
    float volume = 1;      // the source's volume (times the one-shot scale) at the end of the
                           // frame it started in
    double startTime = 0;  // game seconds
    double stopTime = -1;  // game seconds it ended or was cut off; -1 while playing
    float fadeOut = 0;     // seconds it faded out over when cut off while playing (no click)
    bool loop = false;
    bool oneShot = false;
    bool muted = false;
    std::string source;  // path of the source's object
};

// The running app's sound service (created on first use). Opens the real device only when the
// program asked for it (EnableDevice before the first use) and the device opens; otherwise it
// runs a null device. Both keep the records.
class AudioSystem : public System {
public:
    explicit AudioSystem(App& app);
    ~AudioSystem() override;
    // Process-wide choice made by the program at start-up (the desktop player turns it on;
    // tests and headless runs leave it off).
    static void EnableDevice(bool on);

    bool deviceOpen() const;
    // Every start since the app began (or clearRecords), in order.
    const std::vector<PlayRecord>& plays() const;
    // Names of the clips sounding now (started, not ended, not waiting), in start order.
    std::vector<std::string> playingNow() const;
    bool isPlaying(const std::string& clipName) const;
    // Starts of a clip so far.
    int playCount(const std::string& clipName) const;
    void clearRecords();
    void setMasterVolume(float v);
    // Holds every sounding channel where it is (window unfocused, app in the background); the
    // game's clock stops too, so nothing is skipped.
    void setPaused(bool on);
    bool paused() const;

    void Frame(float dt) override;
    int order() const override { return 100; }

    // Engine bookkeeping for AudioSource.
    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
