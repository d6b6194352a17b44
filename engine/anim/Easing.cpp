/*
 * Turns a time fraction into the progress or offset of a motion, with one formula per curve and no
 * state kept between calls. Evaluate clamps its input and picks the formula by the Ease value; the
 * elastic cases all build on elasticIn, mirrored where the curve settles at its end. PunchShape
 * works apart from that switch and takes its swings from its arguments. Where a formula alone
 * would miss 0 or 1 at an end, the case returns that value outright.
 */
#include "engine/anim/Easing.h"

#include <cmath>

#include "engine/core/Object.h"

namespace eng {

ENG_ENUM(Ease)

namespace {

constexpr float kBack = 1.70158f;       // overshoot of the back curves (about 10 %)
constexpr float kElasticPeriod = 0.3f;  // of the in and out elastic curves, amplitude 1
constexpr float kTwoPi = 2.0f * kPi;

// Gives 1 at t = 1 (the sine is at -1 there) but not quite 0 at t = 0: about -0.0005 for a period
// of 0.3. The elastic cases therefore return their end values before calling it.
float elasticIn(float t, float period) {
    const float s = period / 4.0f;  // phase for amplitude 1
    const float u = t - 1.0f;
    return -std::pow(2.0f, 10.0f * u) * std::sin((u - s) * kTwoPi / period);
}

}  // namespace

float Evaluate(Ease ease, float t) {
    t = Clamp01(t);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return t >= 1.0f ? 1.0f : 1.0f - std::cos(t * kPi / 2.0f);
        case Ease::OutSine:
            return std::sin(t * kPi / 2.0f);
        case Ease::InOutSine:
            return t >= 1.0f ? 1.0f : -(std::cos(kPi * t) - 1.0f) / 2.0f;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) / 2.0f;
        case Ease::InExpo:
            // Without the first test the curve would start at 2^-10, about 0.001, and the motion
            // would begin with a small jump.
            return t <= 0.0f ? 0.0f : (t >= 1.0f ? 1.0f : std::pow(2.0f, 10.0f * t - 10.0f));
        case Ease::OutExpo:
            return t >= 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
        case Ease::InOutExpo:
            if (t <= 0.0f) return 0.0f;
            if (t >= 1.0f) return 1.0f;
            return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) / 2.0f
                            : (2.0f - std::pow(2.0f, -20.0f * t + 10.0f)) / 2.0f;
        case Ease::InBack:
            // Dips below 0 first: at t = 0.5 it gives 0.338 - 0.425, about -0.09.
            return (kBack + 1.0f) * t * t * t - kBack * t * t;
        case Ease::OutBack: {
            const float u = t - 1.0f;
            return 1.0f + (kBack + 1.0f) * u * u * u + kBack * u * u;
        }
        case Ease::InOutBack: {
            const float c = kBack * 1.525f;
            // Both halves give 0.5 at t = 0.5, whatever c is, so the curve has no step in the
            // middle.
            if (t < 0.5f) return (std::pow(2.0f * t, 2.0f) * ((c + 1.0f) * 2.0f * t - c)) / 2.0f;
            const float u = 2.0f * t - 2.0f;
            return (u * u * ((c + 1.0f) * u + c) + 2.0f) / 2.0f;
        }
        case Ease::InElastic:
            if (t <= 0.0f) return 0.0f;
            if (t >= 1.0f) return 1.0f;
            return elasticIn(t, kElasticPeriod);
        case Ease::OutElastic:
            if (t <= 0.0f) return 0.0f;
            if (t >= 1.0f) return 1.0f;
            return 1.0f - elasticIn(1.0f - t, kElasticPeriod);
        case Ease::InOutElastic: {
            if (t <= 0.0f) return 0.0f;
            if (t >= 1.0f) return 1.0f;
            // Each half is an in or out elastic squeezed in time; the period grows by half so
            // the two halves keep the feel of the single curves.
            const float period = kElasticPeriod * 1.5f;
            if (t < 0.5f) return 0.5f * elasticIn(2.0f * t, period);
            return 1.0f - 0.5f * elasticIn(2.0f - 2.0f * t, period);
        }
        case Ease::Punch:
            if (t <= 0.0f || t >= 1.0f) return 0.0f;
            return std::pow(2.0f, -10.0f * t) * std::sin(t * kTwoPi / kElasticPeriod);
    }
    return t;
}

float PunchShape(float t, int vibrato, float elasticity) {
    t = Clamp01(t);
    // The early return makes both ends exactly 0. In between, with vibrato 1 and elasticity 0.5, t
    // = 0.75 gives a sine of -1, halved to -0.5, then faded by 0.25 to -0.125.
    if (t <= 0.0f || t >= 1.0f) return 0.0f;
    const float cycles = float(vibrato > 0 ? vibrato : 1);
    float swing = std::sin(t * cycles * kTwoPi);
    if (swing < 0.0f) swing *= Clamp01(elasticity);
    return swing * (1.0f - t);
}

}  // namespace eng
