// Cost of the animation and sound services per frame, and of making the clips at start-up.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/Tween.h"
#include "engine/audio/Audio.h"
#include "engine/audio/Synth.h"
#include "engine/core/App.h"

namespace {

eng::AppOptions Options() {
    eng::AppOptions o;
    o.contentRoot = std::string(LATCHWORKS_SOURCE_DIR) + "/content";
    o.echoLog = false;
    return o;
}

// One tween update over N moving objects (coin bursts, item entrances).
void BM_TweenFrame(benchmark::State& state) {
    eng::App app(Options());
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        auto* o = eng::CreateObject("Coin");
        eng::Tween::MoveTo(o->transform(), {float(i), 10, 0}, 1e6f).SetEase(eng::Ease::InBack);
    }
    auto& tweens = app.Get<eng::TweenSystem>();
    for (auto _ : state)
        tweens.Frame(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TweenFrame)->Arg(16)->Arg(256)->Arg(4096);

// One step of N pin animators wiggling (keyframed rotation).
void BM_AnimatorStep(benchmark::State& state) {
    eng::App app(Options());
    const int n = static_cast<int>(state.range(0));
    auto pin = eng::AnimatorController::Load("Pin");
    std::vector<eng::Animator*> anims;
    for (int i = 0; i < n; ++i) {
        auto* a = eng::CreateObject("Pin")->AddComponent<eng::Animator>();
        a->setController(pin);
        a->SetTrigger("lock");
        anims.push_back(a);
    }
    for (auto _ : state) {
        for (auto* a : anims) {
            a->Step(0.001f);
            if (a->currentState() != "lock") a->SetTrigger("lock");
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AnimatorStep)->Arg(16)->Arg(256);

// Making one clip from scratch (all of them are made once per run).
void BM_SynthesizeClip(benchmark::State& state, const char* name) {
    for (auto _ : state)
        benchmark::DoNotOptimize(eng::synth::Make(name));
}
BENCHMARK_CAPTURE(BM_SynthesizeClip, InGame, "InGame")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SynthesizeClip, Bomb, "Bomb")->Unit(benchmark::kMillisecond);

// The sound service's frame with N sounds playing on the null device.
void BM_AudioFrame(benchmark::State& state) {
    eng::App app(Options());
    const int n = static_cast<int>(state.range(0));
    auto clip = eng::AudioClips::Get("InGame");
    for (int i = 0; i < n; ++i) {
        auto* s = eng::CreateObject("Sound")->AddComponent<eng::AudioSource>();
        s->clip = clip;
        s->loop = true;
        s->Play();
    }
    auto& audio = app.Get<eng::AudioSystem>();
    for (auto _ : state)
        audio.Frame(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AudioFrame)->Arg(4)->Arg(64);

}  // namespace

BENCHMARK_MAIN();
