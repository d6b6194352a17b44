#include "engine/audio/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include "engine/audio/MixLimiter.h"
#include "engine/audio/Synth.h"
#include "engine/core/Log.h"
#include "engine/core/OptionalLibrary.h"
#include "engine/core/SdlLibrary.h"

namespace eng {

// ---- clips ----

AudioClip::AudioClip(std::string name, std::vector<float> samples, int sampleRate)
    : name_(std::move(name)), samples_(std::move(samples)), made_(true), rate_(sampleRate) {}

AudioClip::AudioClip(std::string name, Generator generator, int sampleRate)
    : name_(std::move(name)), generator_(std::move(generator)), rate_(sampleRate) {}

// Once the clip is made this costs one atomic load. Until then call_once lets one thread run the
// generator while others wait, and the release store pairs with the acquire load, so a thread that
// sees made_ as true also sees the finished vector. The vector does not change after that, so the
// reference stays good as long as the clip lives.
const std::vector<float>& AudioClip::samples() const {
    if (!made_.load(std::memory_order_acquire))
        std::call_once(once_, [this] {
            if (generator_) samples_ = generator_();
            // Frees whatever the generator captured, since it is not run again.
            generator_ = nullptr;
            made_.store(true, std::memory_order_release);
        });
    return samples_;
}

namespace {

std::mutex& ClipMutex() {
    static std::mutex m;
    return m;
}
std::map<std::string, AudioClipPtr>& ClipCache() {
    static std::map<std::string, AudioClipPtr> cache;
    return cache;
}

}  // namespace

// The lock covers the lookup and the creation of the clip object, not the synthesis, which waits
// for samples(). Repeated calls with one name share one clip. Unknown names are not cached, so
// each request for one warns again.
AudioClipPtr AudioClips::Get(const std::string& name) {
    {
        std::lock_guard<std::mutex> lock(ClipMutex());
        auto& cache = ClipCache();
        if (auto it = cache.find(name); it != cache.end()) return it->second;
        if (Has(name)) {
            // The name is captured by value because the generator may run long after the caller's
            // string is gone.
            auto clip = std::make_shared<const AudioClip>(
                name, AudioClip::Generator([name] { return synth::Make(name); }));
            cache[name] = clip;
            return clip;
        }
    }
    Log::Warning("no audio clip \"" + name + "\"");
    return nullptr;
}

bool AudioClips::Has(const std::string& name) {
    const auto& names = synth::ClipNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

const std::vector<std::string>& AudioClips::Names() {
    return synth::ClipNames();
}

void FieldTraits<AudioClipRef>::load(AudioClipRef& out, const DataValue& v, RefResolver&) {
    if (v.isNull()) {
        out = nullptr;
        return;
    }
    if (!v.isString()) throw FieldError("expected an audio clip name, got " + v.dump());
    const std::string name = v.asString();
    // Checked before Get, so that bad data raises an error with the known names instead of loading
    // as null with a log line.
    if (!AudioClips::Has(name)) {
        std::string known;
        for (auto& n : AudioClips::Names())
            known += (known.empty() ? "" : ", ") + n;
        throw FieldError("no audio clip \"" + name + "\" (known: " + known + ")");
    }
    out = AudioClips::Get(name);
}

// ---- the service ----

namespace {

#define LATCHWORKS_MIXER_FUNCTIONS(X)                                           \
    X(Mix_OpenAudio)                                                            \
    X(Mix_CloseAudio)                                                           \
    X(Mix_QuerySpec)                                                            \
    X(Mix_AllocateChannels)                                                     \
    X(Mix_SetPostMix)                                                           \
    X(Mix_QuickLoad_RAW) X(Mix_FreeChunk) X(Mix_PlayChannel) X(Mix_HaltChannel) \
        X(Mix_ExpireChannel) X(Mix_Volume) X(Mix_RegisterEffect) X(Mix_Pause) X(Mix_Resume)
// The mixer opens with the sound device, not at start-up: a headless run never loads it.
LATCHWORKS_LIBRARY_FUNCTIONS(Mixer, LATCHWORKS_MIXER_FUNCTIONS, "sound", "libSDL2_mixer-2.0.so.0",
                             "libSDL2_mixer.so");

// Only called once the device is open, so the mixer has loaded.
const Mixer& Mix() {
    return *Mixer::Load();
}

// Read once, when an AudioSystem is constructed; changing it later does not open or close the
// device of an existing one.
bool& DeviceWanted() {
    static bool on = false;
    return on;
}

// Seconds of slack when deciding that a clip has ended or a delay has passed.
constexpr double kSlack = 1e-5;
// A sound cut off while it plays (its source restarted or stopped) fades out over this long
// instead of stopping mid-wave, which clicks.
constexpr int kCutFadeMs = 8;
constexpr int kStallMarginMs = 250;
constexpr int kChannels = 32;
constexpr int kBufferFrames = 1024;

// The fade of a cut-off sound, applied sample by sample on the mixer's thread. The mixer's own
// fade sets a channel's volume once per buffer (23 ms), longer than the fade, so the sound would
// still stop mid-wave at a buffer's edge. The ramp starts with the next buffer, so the sound
// runs on unbroken until then; after it the channel is silent until the mixer halts it.
struct CutRamp {
    int frames = 0;  // length of the ramp
    int left = 0;    // frames of it still to come
    int channels = 2;
};
std::array<CutRamp, kChannels> cutRamps;

void RampDown(int, void* stream, int bytes, void* udata) {
    auto& r = *static_cast<CutRamp*>(udata);
    auto* s = static_cast<int16_t*>(stream);
    const int frames = bytes / int(sizeof(int16_t)) / r.channels;
    for (int f = 0; f < frames; ++f) {
        const float gain = r.left > 0 ? float(r.left) / float(r.frames) : 0.0f;
        if (r.left > 0) --r.left;
        for (int c = 0; c < r.channels; ++c, ++s)
            *s = int16_t(std::lround(float(*s) * gain));
    }
}

void LimitMix(void* limiter, Uint8* stream, int bytes) {
    int freq = 0, channels = 0;
    Uint16 format = 0;
    if (!Mix().Mix_QuerySpec(&freq, &format, &channels) || format != AUDIO_S16SYS || channels <= 0)
        return;
    const size_t frames = size_t(bytes) / (sizeof(int16_t) * size_t(channels));
    static_cast<MixLimiter*>(limiter)->Process(reinterpret_cast<int16_t*>(stream), frames,
                                               channels);
}

}  // namespace

struct AudioSystem::Impl {
    struct Voice {
        Ref<AudioSource> source;
        AudioClipPtr clip;
        double start = 0;
        bool oneShot = false;
        bool waiting = false;  // PlayDelayed, not started yet
        bool settled = false;  // the record has taken the source's settings
        float scale = 1;       // one-shot volume scale
        // SIZE_MAX means no record: the bounds checks in stop() and frame() then skip it.
        size_t record = SIZE_MAX;
        int channel = -1;  // device channel
        int deviceVolume = -1;
    };
    struct Chunk {
        std::vector<Uint8> bytes;
        Mix_Chunk* chunk = nullptr;
    };

    App& app;
    bool device = false;
    bool paused = false;  // the device's channels are held (the game is not running)
    MixLimiter limiter;
    int outRate = 44100, outChannels = 0, bufferMs = 24;  // the open device's format
    float master = 1;
    std::vector<Voice> voices;
    std::vector<PlayRecord> records;
    std::map<const AudioClip*, Chunk> chunks;
    std::vector<AudioClipPtr> keep;  // clips whose chunks are loaded

    explicit Impl(App& a) : app(a) {}

    double now() const { return app.time(); }

    // Looping is read from the source at the time of the call, not from when the voice started. A
    // 0.5 s clip started at 2.0 counts as ended from 2.49999 on; an empty clip has length 0 and
    // ends at once.
    bool ended(const Voice& v, double t) const {
        if (v.waiting) return false;
        const bool loop = !v.oneShot && v.source && v.source->loop;
        return !loop && t - v.start >= double(v.clip->length()) - kSlack;
    }

    // Only the source's own volume is clamped to 0..1; a one-shot scale of 2 can give 2. Mute is
    // left out here and applied in deviceFrame().
    float volumeOf(const Voice& v) const {
        const AudioSource* s = v.source.get();
        if (!s) return 0;
        return std::clamp(s->volume, 0.0f, 1.0f) * v.scale;
    }

    // The record takes the planned start, not the time of the frame that noticed it: a clip due at
    // 1.5 is recorded at 1.5 even if the frame runs at 1.51. The volume, loop and mute stored here
    // are provisional until frame() settles them.
    void begin(Voice& v) {
        v.waiting = false;
        PlayRecord r;
        r.clip = v.clip->name();
        r.startTime = v.start;
        r.oneShot = v.oneShot;
        if (AudioSource* s = v.source.get()) {
            r.volume = volumeOf(v);
            r.loop = !v.oneShot && s->loop;
            r.muted = s->mute;
            r.source = s->gameObject() ? s->object().path() : std::string();
        }
        v.record = records.size();
        records.push_back(std::move(r));
    }

    // Starts the ramp down of a cut-off channel; false when the format does not allow it.
    bool fadeOut(int channel) {
        if (channel >= kChannels || outChannels <= 0) return false;
        CutRamp& r = cutRamps[size_t(channel)];
        r.channels = outChannels;
        r.frames = r.left = std::max(1, outRate * kCutFadeMs / 1000);
        return Mix().Mix_RegisterEffect(channel, RampDown, nullptr, &r) != 0;
    }

    // `cut`: stopped while it still sounds, so it fades out.
    void stop(Voice& v, double t, bool cut = false) {
        cut = cut && !v.waiting && !ended(v, t);
        if (v.record < records.size() && records[v.record].stopTime < 0) {
            records[v.record].stopTime = t;
            if (cut) records[v.record].fadeOut = float(kCutFadeMs) / 1000.0f;
        }
        if (device && v.channel >= 0) {
            if (cut && fadeOut(v.channel)) {
                // Halted once the ramp has surely run: the mixer checks the expiry by the wall
                // clock before it mixes, so a sound thread held up for longer than the margin
                // would see the channel halted mid-wave. A quarter second is far more than a
                // stall the game survives, and a silent channel waiting that long costs nothing
                // (bursts of about 50 restarts a second keep at most 16 of the 32 busy).
                Mix().Mix_ExpireChannel(v.channel, kCutFadeMs + 3 * bufferMs + kStallMarginMs);
            } else {
                Mix().Mix_HaltChannel(v.channel);
            }
        }
        v.channel = -1;
    }

    void add(AudioSource& src, AudioClipPtr clip, double start, bool oneShot, float scale,
             bool waiting) {
        Voice v;
        v.source = &src;
        v.clip = std::move(clip);
        v.start = start;
        v.oneShot = oneShot;
        v.scale = scale;
        v.waiting = waiting;
        // A waiting voice gets its record later, from frame(), so records follow the order of
        // actual starts.
        if (!waiting) begin(v);
        voices.push_back(std::move(v));
    }

    void stopSource(const AudioSource* src, bool oneShotsToo) {
        const double t = now();
        // An app closing without a device: no one hears the cut and no record is read again, so
        // a clip is not made only to learn whether it had ended.
        const bool unheard = !device && App::exists() && App::current().closing();
        for (auto& v : voices)
            if (v.source.raw() == src && (oneShotsToo || !v.oneShot)) {
                if (!unheard) stop(v, t, true);
                v.clip.reset();
            }
        voices.erase(
            std::remove_if(voices.begin(), voices.end(), [](const Voice& v) { return !v.clip; }),
            voices.end());
    }

    // Play and PlayDelayed clear the previous main voice first, so a source has at most one. A
    // waiting voice counts too, since ended() is false for it. The pointer is good only until
    // `voices` changes.
    const Voice* mainVoice(const AudioSource* src) const {
        const double t = now();
        for (auto& v : voices)
            if (v.source.raw() == src && !v.oneShot && !ended(v, t)) return &v;
        return nullptr;
    }

    // ---- device ----
    void open() {
        if (!SdlLibrary::Load() || !Mixer::Load()) return;  // the warning says that sound is off
        // The program handles SIGINT and SIGTERM itself; SDL would turn them into a quit event
        // that a headless run never reads.
        Sdl().SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (Sdl().SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::Warning(std::string("sound: no audio device (") + Sdl().SDL_GetError() +
                         "), playing silently");
            return;
        }
        if (Mix().Mix_OpenAudio(44100, AUDIO_S16SYS, 2, kBufferFrames) != 0) {
            Log::Warning(std::string("sound: cannot open the audio device (") +
                         Sdl().SDL_GetError() + "), playing silently");
            Sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return;
        }
        Mix().Mix_AllocateChannels(kChannels);
        int freq = 0, channels = 0;
        Uint16 format = 0;
        if (Mix().Mix_QuerySpec(&freq, &format, &channels)) {
            limiter = MixLimiter(freq);
            if (format == AUDIO_S16SYS && freq > 0) {
                outRate = freq;
                outChannels = channels;
                bufferMs = kBufferFrames * 1000 / freq + 1;
            }
        }
        Mix().Mix_SetPostMix(LimitMix, &limiter);
        device = true;
    }

    void close() {
        if (!device) return;
        Mix().Mix_HaltChannel(-1);
        Mix().Mix_SetPostMix(nullptr, nullptr);
        for (auto& [clip, c] : chunks)
            if (c.chunk) Mix().Mix_FreeChunk(c.chunk);
        chunks.clear();
        Mix().Mix_CloseAudio();
        Sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
        device = false;
    }

    Mix_Chunk* chunkFor(const AudioClipPtr& clip) {
        auto it = chunks.find(clip.get());
        if (it != chunks.end()) return it->second.chunk;
        Chunk& c = chunks[clip.get()];
        keep.push_back(clip);
        int freq = 0, channels = 0;
        Uint16 format = 0;
        if (!Mix().Mix_QuerySpec(&freq, &format, &channels) || clip->samples().empty())
            return nullptr;
        SDL_AudioCVT cvt;
        if (Sdl().SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, 1, clip->sampleRate(), format,
                                    Uint8(channels), freq) < 0)
            return nullptr;
        const size_t srcBytes = clip->samples().size() * sizeof(float);
        cvt.len = int(srcBytes);
        c.bytes.assign(srcBytes * size_t(cvt.len_mult), 0);
        std::memcpy(c.bytes.data(), clip->samples().data(), srcBytes);
        cvt.buf = c.bytes.data();
        if (Sdl().SDL_ConvertAudio(&cvt) != 0) return nullptr;
        c.bytes.resize(size_t(cvt.len_cvt));
        c.chunk = Mix().Mix_QuickLoad_RAW(c.bytes.data(), Uint32(c.bytes.size()));
        return c.chunk;
    }

    void deviceFrame(Voice& v) {
        if (!device || v.waiting) return;
        AudioSource* s = v.source.get();
        // Mixed with headroom; the limiter on the mix makes it up.
        int vol =
            s && !s->mute
                ? int(std::lround(volumeOf(v) * master * MixLimiter::kHeadroom * MIX_MAX_VOLUME))
                : 0;
        if (v.channel < 0 && !v.settled) {
            if (Mix_Chunk* ch = chunkFor(v.clip)) {
                const bool loop = !v.oneShot && s && s->loop;
                v.channel = Mix().Mix_PlayChannel(-1, ch, loop ? -1 : 0);
            }
        }
        if (v.channel >= 0 && vol != v.deviceVolume) {
            Mix().Mix_Volume(v.channel, vol);
            v.deviceVolume = vol;
        }
    }

    // Order matters: a due voice begins, reaches the device and settles its record before the end
    // check, so even a clip shorter than a frame leaves a complete record.
    void frame() {
        const double t = now();
        for (auto& v : voices) {
            if (!v.source) {  // the source is gone: its sound ends with it
                stop(v, t);
                v.clip.reset();
                continue;
            }
            if (v.waiting && t >= v.start - kSlack) begin(v);
            if (v.waiting) continue;
            deviceFrame(v);
            if (!v.settled && v.record < records.size()) {
                // Callers set volume and looping right after Play; the record keeps what the
                // frame ended with.
                PlayRecord& r = records[v.record];
                r.volume = volumeOf(v);
                r.loop = !v.oneShot && v.source->loop;
                r.muted = v.source->mute;
            }
            v.settled = true;
            if (ended(v, t)) {
                // The computed end is recorded, not the frame's time: 0.5 s from 2.0 gives 2.5
                // even when the frame runs at 2.51.
                stop(v, v.start + double(v.clip->length()));
                v.clip.reset();
            }
        }
        voices.erase(
            std::remove_if(voices.begin(), voices.end(), [](const Voice& v) { return !v.clip; }),
            voices.end());
    }
};

AudioSystem::AudioSystem(App& app) : impl_(std::make_unique<Impl>(app)) {
    if (DeviceWanted()) impl_->open();
}
// The audio thread holds a pointer to the limiter inside impl_, so the device must close before
// impl_ is destroyed.
AudioSystem::~AudioSystem() {
    impl_->close();
}
void AudioSystem::EnableDevice(bool on) {
    DeviceWanted() = on;
}
bool AudioSystem::deviceOpen() const {
    return impl_->device;
}
const std::vector<PlayRecord>& AudioSystem::plays() const {
    return impl_->records;
}

std::vector<std::string> AudioSystem::playingNow() const {
    std::vector<std::string> out;
    const double t = impl_->now();
    // A voice past its end stays in the list until the next frame, hence the check here.
    for (auto& v : impl_->voices)
        if (v.clip && v.source && !v.waiting && !impl_->ended(v, t)) out.push_back(v.clip->name());
    return out;
}

bool AudioSystem::isPlaying(const std::string& clipName) const {
    auto now = playingNow();
    return std::find(now.begin(), now.end(), clipName) != now.end();
}

int AudioSystem::playCount(const std::string& clipName) const {
    return int(std::count_if(impl_->records.begin(), impl_->records.end(),
                             [&](const PlayRecord& r) { return r.clip == clipName; }));
}

// Voices still sounding are cut loose from their records; an old index would later match some
// other play's record and overwrite it.
void AudioSystem::clearRecords() {
    impl_->records.clear();
    for (auto& v : impl_->voices)
        v.record = SIZE_MAX;
}

void AudioSystem::setMasterVolume(float v) {
    impl_->master = std::clamp(v, 0.0f, 1.0f);
    for (auto& voice : impl_->voices)
        voice.deviceVolume = -1;
}
void AudioSystem::setPaused(bool on) {
    if (on == impl_->paused) return;
    impl_->paused = on;
    if (!impl_->device) return;
    if (on)
        Mix().Mix_Pause(-1);
    else
        Mix().Mix_Resume(-1);
}
bool AudioSystem::paused() const {
    return impl_->paused;
}
void AudioSystem::Frame(float) {
    impl_->frame();
}

// ---- sources ----

namespace {

// A source on an inactive object, or switched off, stays silent.
bool CanPlay(const AudioSource& s) {
    if (s.gameObject() && s.isActiveAndEnabled()) return true;
    Log::Warning("Can not play a disabled audio source" +
                 (s.gameObject() ? " (\"" + s.object().path() + "\")" : std::string()));
    return false;
}

// Only the play calls pass true. Stop and the queries must not create the service just to learn
// that nothing plays. Null when there is no app.
AudioSystem::Impl* Sound(bool create) {
    if (!App::exists()) return nullptr;
    App& app = App::current();
    if (create) return &app.Get<AudioSystem>().impl();
    auto* s = app.Find<AudioSystem>();
    return s ? &s->impl() : nullptr;
}

}  // namespace

void AudioSource::Reflect(TypeBuilder<AudioSource>& t) {
    t.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("loop", &AudioSource::loop)
        .field("mute", &AudioSource::mute)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .method("Play", &AudioSource::Play)
        .method("PlayDelayed", &AudioSource::PlayDelayed)
        .method("Stop", &AudioSource::Stop);
}

void AudioSource::Play() {
    if (!CanPlay(*this)) return;
    auto* s = Sound(true);
    if (!s) return;
    // Comes before the clip check, so Play on a source without a clip still silences what it was
    // playing.
    s->stopSource(this, false);
    if (!clip) return;
    s->add(*this, clip.clip, s->now(), false, 1.0f, false);
}

void AudioSource::PlayDelayed(float seconds) {
    if (!CanPlay(*this)) return;
    auto* s = Sound(true);
    if (!s) return;
    s->stopSource(this, false);
    if (!clip) return;
    // Zero or negative delays start at once, exactly as Play does.
    const bool later = seconds > 0;
    s->add(*this, clip.clip, s->now() + double(std::max(0.0f, seconds)), false, 1.0f, later);
}

void AudioSource::PlayOneShot(const AudioClipRef& oneShot, float volumeScale) {
    if (!oneShot || !CanPlay(*this)) return;
    auto* s = Sound(true);
    if (!s) return;
    // Nothing is stopped first, so one-shots overlap. A negative scale becomes 0; there is no
    // upper limit.
    s->add(*this, oneShot.clip, s->now(), true, std::max(0.0f, volumeScale), false);
}

void AudioSource::Stop() {
    if (auto* s = Sound(false)) s->stopSource(this, true);
}

bool AudioSource::isPlaying() const {
    auto* s = Sound(false);
    return s && s->mainVoice(this) != nullptr;
}

float AudioSource::time() const {
    auto* s = Sound(false);
    const auto* v = s ? s->mainVoice(this) : nullptr;
    if (!v || v->waiting) return 0;
    float t = float(s->now() - v->start);
    const float len = v->clip->length();
    // Wraps a looping clip: 1.2 s into a 0.5 s loop gives 0.2. The length test avoids fmod by
    // zero.
    if (len > 0 && t >= len) t = std::fmod(t, len);
    // A delayed voice may begin up to kSlack early, which would make the time slightly negative.
    return std::max(0.0f, t);
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}
void AudioSource::OnDisable() {
    Stop();
}
void AudioSource::OnDestroy() {
    Stop();
}

ENG_COMPONENT(AudioSource)

}  // namespace eng
