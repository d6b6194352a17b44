#pragma once
// Building blocks for clips made by code: oscillators, deterministic noise, envelopes and a buffer
// sounds are mixed into by time. Clips are registered by name (Synth.h).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/audio/Audio.h"

namespace eng::synth {

inline constexpr float kRate = float(AudioClip::kSampleRate);
inline constexpr float kTau = 6.28318530718f;

// Deterministic noise so every run makes the same clips.
struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed * 2654435761u + 1u) {}
    float next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return float(state) / 2147483648.0f - 1.0f;
    }
};

inline float Midi(float note) {
    return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f);
}

enum class Wave { Sine, Triangle, Square, Saw };

inline float Osc(Wave w, float phase) {  // phase in cycles
    float p = phase - std::floor(phase);
    switch (w) {
        case Wave::Sine:
            return std::sin(p * kTau);
        case Wave::Triangle:
            return 4.0f * std::fabs(p - 0.5f) - 1.0f;
        case Wave::Square:
            return p < 0.5f ? 1.0f : -1.0f;
        case Wave::Saw:
            return 2.0f * p - 1.0f;
    }
    return 0;
}

// A buffer that sounds are mixed into, by time in seconds.
class Mix {
public:
    explicit Mix(float seconds) : s_(size_t(seconds * kRate), 0.0f) {}

    // A tone from `at` for `len` s: frequency may glide from f0 to f1; attack then exponential
    // decay (`decay` = seconds to fall to about a third), released smoothly at the end.
    void tone(float at, float len, float f0, float f1, float gain, Wave w, float attack = 0.005f,
              float decay = 0, float vibratoHz = 0, float vibratoDepth = 0) {
        size_t start = size_t(at * kRate), n = size_t(len * kRate);
        float phase = 0;
        for (size_t i = 0; i < n && start + i < s_.size(); ++i) {
            float t = float(i) / kRate;
            float f = f0 + (f1 - f0) * (t / len);
            if (vibratoHz > 0) f *= 1.0f + vibratoDepth * std::sin(kTau * vibratoHz * t);
            phase += f / kRate;
            s_[start + i] += gain * envelope(t, len, attack, decay) * Osc(w, phase);
        }
    }
    // Struck bell or coin: a few partials decaying at their own rates.
    void bell(float at, float len, float f, float gain, std::initializer_list<float> ratios,
              float decay) {
        int k = 0;
        for (float r : ratios) {
            tone(at, len, f * r, f * r, gain / float(1 + k), Wave::Sine, 0.002f,
                 decay / (1.0f + 0.6f * float(k)));
            ++k;
        }
    }
    // Noise through a one-pole low-pass whose cut-off glides from c0 to c1 (Hz).
    void noise(float at, float len, float gain, float c0, float c1, uint32_t seed,
               float attack = 0.005f, float decay = 0, float highpass = 0) {
        Noise rnd(seed);
        size_t start = size_t(at * kRate), n = size_t(len * kRate);
        float lp = 0, lp2 = 0;
        for (size_t i = 0; i < n && start + i < s_.size(); ++i) {
            float t = float(i) / kRate;
            float c = c0 + (c1 - c0) * (t / len);
            float a = 1.0f - std::exp(-kTau * c / kRate);
            lp += a * (rnd.next() - lp);
            float v = lp;
            if (highpass > 0) {  // remove the low end: subtract a slower low-pass
                float b = 1.0f - std::exp(-kTau * highpass / kRate);
                lp2 += b * (lp - lp2);
                v = lp - lp2;
            }
            s_[start + i] += gain * envelope(t, len, attack, decay) * v;
        }
    }
    std::vector<float> finish(float peak = 0.8f) {
        float m = 0;
        for (float v : s_)
            m = std::max(m, std::fabs(v));
        if (m > 0)
            for (float& v : s_)
                v *= peak / m;
        return std::move(s_);
    }
    std::vector<float>& raw() { return s_; }

private:
    static float envelope(float t, float len, float attack, float decay) {
        float e = attack > 0 ? std::min(1.0f, t / attack) : 1.0f;
        if (decay > 0) e *= std::exp(-t / decay);
        const float release = std::min(0.01f, len * 0.25f);
        if (t > len - release) e *= std::max(0.0f, (len - t) / release);
        return e;
    }
    std::vector<float> s_;
};

}  // namespace eng::synth
