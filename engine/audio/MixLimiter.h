#pragma once
// The last stage of the mix: every voice is mixed at a fixed headroom below full scale, and the
// limiter brings the sum back up by the same amount while holding every sample under a ceiling
// just below full scale. It reacts at once to a sample that would pass the ceiling (nothing
// clips) and lets go over about 80 ms, so loud moments (a win, a burn over music) duck smoothly
// instead of cracking.
#include <cstddef>
#include <cstdint>

namespace eng {

class MixLimiter {
public:
    // Voices are mixed at this fraction of their volume (12 dB of headroom for the sum).
    static constexpr float kHeadroom = 0.25f;
    // Output ceiling, a fraction of full scale (about -1 dB).
    static constexpr float kCeiling = 0.89f;
    static constexpr float kReleaseSeconds = 0.08f;

    explicit MixLimiter(int sampleRate = 44100);
    // Interleaved 16-bit frames, in place.
    void Process(int16_t* samples, size_t frames, int channels);
    // The gain applied to the last frame, after the makeup (1 / kHeadroom when nothing is loud).
    float gain() const { return gain_ / kHeadroom; }

private:
    float gain_ = 1;  // 1: no reduction
    float release_;   // per-frame step of the gain back towards 1
};

}  // namespace eng
