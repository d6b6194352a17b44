/*
 * Brings a mix made with headroom back to level and turns down its peaks, using one gain for all
 * channels and carrying it from call to call, so that ducking runs smoothly across buffers.
 */
#include "engine/audio/MixLimiter.h"

#include <algorithm>
#include <cmath>

namespace eng {

MixLimiter::MixLimiter(int sampleRate)
    : release_(1.0f - std::exp(-1.0f / (kReleaseSeconds * float(std::max(sampleRate, 1))))) {}

void MixLimiter::Process(int16_t* samples, size_t frames, int channels) {
    constexpr float kFull = 32767.0f;
    const float makeup = 1.0f / kHeadroom, ceiling = kCeiling * kFull;
    const size_t n = size_t(std::max(channels, 1));
    for (size_t f = 0; f < frames; ++f) {
        int16_t* frame = samples + f * n;
        float peak = 0;
        for (size_t c = 0; c < n; ++c)
            peak = std::max(peak, std::fabs(float(frame[c]) * makeup));
        // A sample of 12000 becomes 48000 after makeup; against a ceiling of about 29163 the
        // target is about 0.61.
        const float target = peak > ceiling ? ceiling / peak : 1.0f;
        if (target < gain_)
            gain_ = target;  // at once: this frame stays under the ceiling
        else
            gain_ += (target - gain_) * release_;
        const float g = makeup * gain_;
        for (size_t c = 0; c < n; ++c)
            frame[c] = int16_t(std::lround(std::clamp(float(frame[c]) * g, -ceiling, ceiling)));
    }
}

}  // namespace eng
