// Drawing cost of a level full of drops, headless with the software renderer.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/render/Look.h"
#include "engine/render/LookKinds.h"
#include "engine/render/Renderer.h"

namespace {

eng::AppOptions Options() {
    eng::AppOptions o;
    o.contentRoot = std::string(LATCHWORKS_SOURCE_DIR) + "/content";
    o.echoLog = false;
    return o;
}

eng::LookKind KindNamed(const char* name) {
    eng::LookKind k;
    eng::LookKinds::Find(name, k);
    return k;
}

void AddDrops(eng::LookKind kind, int count) {
    for (int i = 0; i < count; ++i) {
        eng::Object* o = eng::CreateObject("Drop");
        o->transform().setPosition({-4 + (i % 30) * 0.27f, -7 + (i / 30) * 0.25f, 0});
        auto* l = o->AddComponent<eng::Look>();
        l->kind = kind;
        l->size = {0.3f, 0.3f};
    }
}

// One frame's drawing of `range(0)` drops of one kind (0 lava, 1 water).
void BM_DrawDrops(benchmark::State& state) {
    eng::Log::SetEcho(false);
    eng::App app(Options());
    AddDrops(state.range(1) == 0 ? KindNamed("lavaDrop") : KindNamed("waterDrop"),
             static_cast<int>(state.range(0)));
    auto& r = app.Get<eng::Renderer>();
    app.RunFrame(1.0f / 60);
    for (auto _ : state)
        r.Render();
    state.counters["drawCalls"] = r.lastDrawCalls();
    state.counters["triangles"] = r.lastTriangles();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DrawDrops)
    ->Args({500, 0})
    ->Args({500, 1})
    ->Args({50, 0})
    ->Unit(benchmark::kMillisecond);

// The scene walk and geometry building alone: drawing into a picture too small to fill.
void BM_BuildDrops(benchmark::State& state) {
    eng::Log::SetEcho(false);
    eng::App app(Options());
    AddDrops(KindNamed("lavaDrop"), 500);
    auto& r = app.Get<eng::Renderer>();
    eng::RenderSettings tiny;
    tiny.width = 9;
    tiny.height = 16;
    r.Open(tiny);
    app.RunFrame(1.0f / 60);
    for (auto _ : state)
        r.Render();
    state.counters["drawCalls"] = r.lastDrawCalls();
}
BENCHMARK(BM_BuildDrops)->Unit(benchmark::kMillisecond);

// A screenshot of level 4 at the runner's default size, the frame already drawn: reading the
// pixels back and writing the PNG file.
void BM_Screenshot(benchmark::State& state) {
    eng::Log::SetEcho(false);
    eng::App app(Options());
    eng::Prefs::SetInt("LEVELSUNLOCK", 4);
    app.scenes().LoadNow("InGame");
    for (int i = 0; i < 30; ++i)
        app.RunFrame(1.0f / 60);
    auto& r = app.Get<eng::Renderer>();
    r.Render();
    const std::string path = "/tmp/latchworks-bench-screenshot.png";
    for (auto _ : state)
        benchmark::DoNotOptimize(r.SaveScreenshot(path));
    std::remove(path.c_str());
}
BENCHMARK(BM_Screenshot)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
