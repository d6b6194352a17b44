// The game's sounds, made by code: level music, jingles, reactions, hazards and pickups.
#include "game/art/SoundArt.h"

#include <cmath>
#include <vector>

#include "engine/audio/Synth.h"
#include "engine/audio/SynthKit.h"

namespace {

using namespace eng::synth;

// Music of a level: four bars in C major (C, G, Am, F) at 112 beats a minute, a soft bass,
// an arpeggio and a light hi-hat. Every note ends inside the loop, so it joins seamlessly.
std::vector<float> InGame() {
    const float beat = 60.0f / 112.0f;
    const float bar = 4 * beat;
    Mix m(4 * bar);
    const float roots[4] = {48, 43, 45, 41};  // C3 G2 A2 F2
    const float chords[4][3] = {{60, 64, 67}, {59, 62, 67}, {60, 64, 69}, {60, 65, 69}};
    const float melody[16] = {76, 74, 72, 74, 74, 71, 67, 71, 72, 76, 79, 76, 77, 76, 74, 72};
    for (int b = 0; b < 4; ++b) {
        float t0 = float(b) * bar;
        for (int q = 0; q < 4; ++q)
            m.tone(t0 + float(q) * beat, beat * 0.9f, Midi(roots[b]), Midi(roots[b]), 0.35f,
                   Wave::Triangle, 0.01f, beat * 0.8f);
        for (int e = 0; e < 8; ++e) {
            float note = chords[b][e % 3] + (e >= 6 ? 12.0f : 0.0f);
            m.tone(t0 + float(e) * beat / 2, beat * 0.45f, Midi(note), Midi(note), 0.12f,
                   Wave::Square, 0.005f, beat * 0.25f);
        }
        for (int q = 0; q < 4; ++q) {
            float note = melody[b * 4 + q];
            m.tone(t0 + float(q) * beat, beat * 0.95f, Midi(note), Midi(note), 0.22f, Wave::Sine,
                   0.02f, beat * 1.2f, 5.0f, 0.004f);
        }
        for (int e = 0; e < 8; ++e)
            m.noise(t0 + float(e) * beat / 2, 0.05f, e % 2 ? 0.05f : 0.09f, 9000, 9000,
                    uint32_t(100 + b * 8 + e), 0.001f, 0.015f, 4000);
    }
    return m.finish(0.6f);
}

// Level complete: a rising brassy arpeggio and a held major chord.
std::vector<float> Lc() {
    Mix m(2.2f);
    const float notes[4] = {60, 64, 67, 72};
    for (int i = 0; i < 4; ++i)
        m.tone(0.13f * float(i), 0.16f, Midi(notes[i]), Midi(notes[i]), 0.4f, Wave::Saw, 0.01f,
               0.2f);
    for (float n : {72.0f, 76.0f, 79.0f, 84.0f})
        m.tone(0.55f, 1.6f, Midi(n), Midi(n), 0.25f, Wave::Saw, 0.02f, 0.9f, 6.0f, 0.006f);
    m.tone(0.55f, 1.6f, Midi(48), Midi(48), 0.4f, Wave::Triangle, 0.02f, 1.0f);
    return m.finish();
}

// Level fail: the sad falling trombone, the last note wobbling down.
std::vector<float> LF() {
    Mix m(2.4f);
    const float notes[3] = {67, 66, 65};
    for (int i = 0; i < 3; ++i)
        m.tone(0.45f * float(i), 0.4f, Midi(notes[i]), Midi(notes[i]), 0.5f, Wave::Triangle, 0.03f,
               0.5f, 5.0f, 0.01f);
    m.tone(1.35f, 1.0f, Midi(64), Midi(62), 0.5f, Wave::Triangle, 0.03f, 0.8f, 6.0f, 0.03f);
    m.tone(1.35f, 1.0f, Midi(52), Midi(50), 0.25f, Wave::Saw, 0.03f, 0.8f);
    return m.finish();
}

// A sudden dissonant stab over a low rumble.
std::vector<float> Scare() {
    Mix m(1.3f);
    m.noise(0, 1.3f, 0.6f, 120, 60, 7, 0.02f, 0.6f);
    for (float n : {50.0f, 56.0f, 61.0f})
        m.tone(0, 1.2f, Midi(n), Midi(n) * 0.97f, 0.3f, Wave::Saw, 0.003f, 0.4f, 7.0f, 0.02f);
    return m.finish();
}

// A wavering high cry that rises then falls.
std::vector<float> Scream() {
    Mix m(1.0f);
    m.tone(0, 0.5f, 700, 1300, 0.5f, Wave::Saw, 0.03f, 0, 9.0f, 0.04f);
    m.tone(0.5f, 0.5f, 1300, 600, 0.5f, Wave::Saw, 0.0f, 0.35f, 9.0f, 0.04f);
    m.noise(0, 1.0f, 0.15f, 3000, 2000, 9, 0.03f, 0.5f, 800);
    return m.finish();
}

// Electric shock: a harsh buzzing square and crackles.
std::vector<float> Shock() {
    Mix m(0.7f);
    m.tone(0, 0.7f, 110, 90, 0.35f, Wave::Square, 0.002f, 0.35f, 30.0f, 0.3f);
    m.tone(0, 0.7f, 1760, 1500, 0.1f, Wave::Square, 0.002f, 0.2f);
    for (int i = 0; i < 9; ++i)
        m.noise(0.07f * float(i), 0.03f, 0.6f, 6000, 6000, uint32_t(20 + i), 0.001f, 0.01f, 1500);
    return m.finish();
}

// "Ha ha ha ha": vowel-like bursts falling in pitch.
std::vector<float> Laugh() {
    Mix m(1.25f);
    for (int i = 0; i < 5; ++i) {
        float at = 0.22f * float(i);
        float f = 320.0f - 25.0f * float(i);
        m.tone(at, 0.15f, f, f * 0.9f, 0.4f, Wave::Saw, 0.01f, 0.08f);
        m.tone(at, 0.15f, f * 2.5f, f * 2.3f, 0.2f, Wave::Sine, 0.01f, 0.08f);
        m.noise(at, 0.04f, 0.15f, 4000, 3000, uint32_t(30 + i), 0.002f, 0.02f, 1000);
    }
    return m.finish();
}

// Poison gas: a long hiss swelling and fading.
std::vector<float> PoisionGas() {
    Mix m(1.6f);
    m.noise(0, 1.6f, 1.0f, 2500, 4000, 41, 0.6f, 0.8f, 700);
    m.tone(0, 1.6f, 180, 160, 0.05f, Wave::Sine, 0.5f, 1.0f);
    return m.finish(0.6f);
}

// Lava: a deep bubbling roar with pops.
std::vector<float> LavaFall() {
    Mix m(1.6f);
    m.noise(0, 1.6f, 1.0f, 300, 200, 51, 0.1f, 1.2f);
    Noise rnd(52);
    for (int i = 0; i < 10; ++i) {
        float at = 0.14f * float(i) + 0.03f * rnd.next();
        float f = 140.0f + 80.0f * rnd.next();
        m.tone(std::max(0.0f, at), 0.08f, f, f * 2.0f, 0.4f, Wave::Sine, 0.003f, 0.03f);
    }
    return m.finish();
}

// Stone hit: a heavy low thud with a short crack.
std::vector<float> Stone() {
    Mix m(0.5f);
    m.tone(0, 0.5f, 110, 45, 1.0f, Wave::Sine, 0.001f, 0.12f);
    m.noise(0, 0.08f, 0.5f, 3000, 800, 61, 0.0005f, 0.02f);
    return m.finish();
}

// Rocks tumbling: a train of small thuds on gravel noise.
std::vector<float> StoneFall() {
    Mix m(1.3f);
    m.noise(0, 1.3f, 0.3f, 1200, 500, 71, 0.05f, 0.6f, 200);
    Noise rnd(72);
    for (int i = 0; i < 8; ++i) {
        float at = 0.15f * float(i) + 0.04f * std::fabs(rnd.next());
        float f = 150.0f + 60.0f * rnd.next();
        m.tone(at, 0.12f, f, f * 0.5f, 0.5f - 0.04f * float(i), Wave::Sine, 0.001f, 0.04f);
    }
    return m.finish();
}

// Bomb: a boom and a roaring burst of noise that darkens as it dies.
std::vector<float> Bomb() {
    Mix m(1.6f);
    m.noise(0, 1.6f, 1.0f, 5000, 150, 81, 0.002f, 0.35f);
    m.tone(0, 1.2f, 70, 30, 0.8f, Wave::Sine, 0.002f, 0.3f);
    return m.finish(0.9f);
}

// Key: two bright metallic strikes.
std::vector<float> Key() {
    Mix m(0.9f);
    m.bell(0, 0.9f, 1568, 0.5f, {1.0f, 2.76f, 5.4f}, 0.25f);
    m.bell(0.12f, 0.78f, 2093, 0.4f, {1.0f, 2.76f, 5.4f}, 0.25f);
    return m.finish();
}

// Button: a short soft click.
std::vector<float> Button() {
    Mix m(0.06f);
    m.tone(0, 0.06f, 1400, 900, 0.8f, Wave::Sine, 0.001f, 0.012f);
    m.noise(0, 0.01f, 0.2f, 8000, 8000, 91, 0.0005f, 0.003f);
    return m.finish(0.7f);
}

// One coin: the two-note ping.
void CoinPing(Mix& m, float at, float gain) {
    m.tone(at, 0.07f, Midi(83), Midi(83), gain, Wave::Square, 0.001f, 0.06f);
    m.tone(at + 0.07f, 0.25f, Midi(88), Midi(88), gain, Wave::Square, 0.001f, 0.1f);
}
std::vector<float> Coin() {
    Mix m(0.32f);
    CoinPing(m, 0, 0.3f);
    return m.finish(0.6f);
}
std::vector<float> Coins() {
    Mix m(0.9f);
    for (int i = 0; i < 4; ++i)
        CoinPing(m, 0.15f * float(i), 0.3f);
    return m.finish(0.6f);
}

// A pin that will not move: two dull low knocks.
std::vector<float> PinLock() {
    Mix m(0.36f);
    m.tone(0, 0.12f, 180, 160, 0.6f, Wave::Square, 0.001f, 0.05f);
    m.tone(0.16f, 0.18f, 150, 130, 0.6f, Wave::Square, 0.001f, 0.06f);
    m.noise(0, 0.03f, 0.3f, 2000, 1000, 101, 0.0005f, 0.01f);
    return m.finish();
}

// A pin sliding out: a rising whoosh ending in a click.
std::vector<float> PinUnlock() {
    Mix m(0.45f);
    m.noise(0, 0.38f, 0.7f, 600, 5000, 111, 0.05f, 0.0f, 300);
    m.tone(0, 0.38f, 300, 900, 0.25f, Wave::Triangle, 0.05f);
    m.tone(0.38f, 0.07f, 2500, 2500, 0.5f, Wave::Sine, 0.0005f, 0.015f);
    return m.finish();
}

// A plasma beam's hum, looped while it is out: whole-hertz partials over exactly one second, so
// the loop joins without a jump.
std::vector<float> PlasmaHum(float root, uint32_t seed) {
    Mix m(1.0f);
    m.tone(0, 1.0f, root, root, 0.3f, Wave::Saw, 0.002f, 0, 6.0f, 0.01f);
    m.tone(0, 1.0f, root * 2, root * 2, 0.12f, Wave::Square, 0.002f);
    m.tone(0, 1.0f, root * 3, root * 3, 0.08f, Wave::Sine, 0.002f);
    m.noise(0, 1.0f, 0.12f, 5000, 5000, seed, 0.002f, 0, 2500);
    return m.finish(0.5f);
}

// A plasma beam closing: the hum falls away in a quick sweep.
std::vector<float> PlasmaClose(float from, float seconds, uint32_t seed) {
    Mix m(seconds);
    m.tone(0, seconds, from, from * 0.2f, 0.5f, Wave::Saw, 0.002f, seconds * 0.4f);
    m.noise(0, seconds * 0.6f, 0.2f, 4000, 600, seed, 0.002f, seconds * 0.2f, 400);
    return m.finish(0.6f);
}

// A rope cut: a sharp snip and the frayed end whipping away.
std::vector<float> RopeCut() {
    Mix m(0.3f);
    m.noise(0, 0.05f, 0.8f, 8000, 6000, 121, 0.0005f, 0.015f, 2000);
    m.tone(0, 0.04f, 3200, 2600, 0.3f, Wave::Square, 0.0005f, 0.01f);
    m.noise(0.04f, 0.25f, 0.35f, 3000, 800, 122, 0.01f, 0.08f, 300);
    return m.finish(0.7f);
}

// Star ping i (0..2): a bell, each star a step higher.
std::vector<float> Star(int i) {
    Mix m(0.7f);
    const float notes[3] = {76, 79, 84};  // E5, G5, C6
    m.bell(0, 0.7f, Midi(notes[i]), 0.5f, {1.0f, 2.0f, 3.01f}, 0.22f);
    m.tone(0, 0.7f, Midi(notes[i] + 12), Midi(notes[i] + 12), 0.1f, Wave::Triangle, 0.002f, 0.1f);
    return m.finish(0.7f);
}

}  // namespace

void SoundArt::Register() {
    eng::synth::Register("InGame", InGame);
    eng::synth::Register("Lc", Lc);
    eng::synth::Register("LF", LF);
    eng::synth::Register("Scare", Scare);
    eng::synth::Register("Scream", Scream);
    eng::synth::Register("Shock", Shock);
    eng::synth::Register("Laugh", Laugh);
    eng::synth::Register("PoisionGas", PoisionGas);
    eng::synth::Register("LavaFall", LavaFall);
    eng::synth::Register("Stone", Stone);
    eng::synth::Register("StoneFall", StoneFall);
    eng::synth::Register("Bomb", Bomb);
    eng::synth::Register("Key", Key);
    eng::synth::Register("Button", Button);
    eng::synth::Register("Coins", Coins);
    eng::synth::Register("Coin", Coin);
    eng::synth::Register("pinLock", PinLock);
    eng::synth::Register("PinUnlock", PinUnlock);
    eng::synth::Register("PlasmaLoop", [] { return PlasmaHum(110, 131); });
    eng::synth::Register("PlasmaHeavyLoop", [] { return PlasmaHum(55, 132); });
    eng::synth::Register("PlasmaClose", [] { return PlasmaClose(440, 0.35f, 133); });
    eng::synth::Register("PlasmaHeavyClose", [] { return PlasmaClose(220, 0.5f, 134); });
    eng::synth::Register("RopeCut", RopeCut);
    eng::synth::Register("Star1", [] { return Star(0); });
    eng::synth::Register("Star2", [] { return Star(1); });
    eng::synth::Register("Star3", [] { return Star(2); });
}
