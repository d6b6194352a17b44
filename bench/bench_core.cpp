// Engine overhead: per-frame and per-step dispatch, scheduled calls, template copies.
#include <benchmark/benchmark.h>

#include "engine/core/App.h"

using namespace eng;

namespace {

class Ticker : public Component {
public:
    int frames = 0, steps = 0;
    float value = 0;
    Ref<Object> link;
    void Update() override { ++frames; }
    void FixedUpdate() override { ++steps; }
    void Tick() { ++frames; }
    static void Reflect(TypeBuilder<Ticker>& t) {
        t.field("value", &Ticker::value).field("link", &Ticker::link).method("Tick", &Ticker::Tick);
    }
};
ENG_COMPONENT(Ticker)

AppOptions Quiet() {
    AppOptions o;
    o.echoLog = false;
    return o;
}

// One frame of 0.02 s (one physics step) over N objects, each with one per-frame and
// per-step component: the engine's dispatch cost per component call.
void BM_FrameDispatch(benchmark::State& state) {
    App app(Quiet());
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i)
        CreateObject(std::string("o").append(std::to_string(i)))->AddComponent<Ticker>();
    app.RunFrame(0.02f);
    for (auto _ : state)
        app.RunFrame(0.02f);
    // Two component calls per object per frame.
    state.counters["per_call"] = benchmark::Counter(
        n * 2.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameDispatch)->Arg(2000);

// Schedule N calls by name and run them all in one frame.
void BM_ScheduledCalls(benchmark::State& state) {
    App app(Quiet());
    const int n = static_cast<int>(state.range(0));
    std::vector<Ticker*> targets;
    for (int i = 0; i < 100; ++i)
        targets.push_back(CreateObject("t")->AddComponent<Ticker>());
    app.RunFrame(0.02f);
    for (auto _ : state) {
        for (int i = 0; i < n; ++i)
            targets[static_cast<size_t>(i % 100)]->Invoke("Tick", (i % 7) * 0.001f);
        app.RunFrame(0.02f);
    }
    state.counters["per_call"] = benchmark::Counter(
        n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScheduledCalls)->Arg(10000);

// Copies of a 5-object template (root with four children, a component on each with a
// reference into the tree), destroyed again at the end of each batch.
void BM_TemplateCopies(benchmark::State& state) {
    App app(Quiet());
    Object* tpl = CreateObject("Template");
    tpl->SetActive(false);
    auto* root = tpl->AddComponent<Ticker>();
    for (int i = 0; i < 4; ++i) {
        Object* child = CreateObject("Part" + std::to_string(i), &tpl->transform());
        child->AddComponent<Ticker>()->link = tpl;
    }
    root->link = tpl->FindChild("Part0");
    const int n = static_cast<int>(state.range(0));
    std::vector<Object*> copies;
    copies.reserve(static_cast<size_t>(n));
    for (auto _ : state) {
        for (int i = 0; i < n; ++i)
            copies.push_back(Instantiate(*tpl));
        state.PauseTiming();
        for (Object* c : copies)
            Destroy(c);
        copies.clear();
        app.RunFrame(0.0f);
        state.ResumeTiming();
    }
    state.counters["per_copy"] = benchmark::Counter(
        n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TemplateCopies)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
