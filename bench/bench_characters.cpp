// Characters: the per-step walk of many walkers and the load of a segment.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/App.h"
#include "game/characters/EnemyController.h"
#include "game/characters/EnemyPointhandler.h"

namespace {

eng::AppOptions Options() {
    eng::AppOptions o;
    o.contentRoot = std::string(LATCHWORKS_SOURCE_DIR) + "/content";
    o.echoLog = false;
    return o;
}

// `walkers` kinematic enemies, each walking its own three-point segment forth and back.
std::string Scene(int walkers) {
    std::string objects, refs, segments;
    for (int i = 0; i < walkers; ++i) {
        std::string n = std::to_string(i);
        // Rows are 3 apart and the boxes 1.7 high, so neighbouring walkers keep a gap of 1.3 and
        // do not touch.
        float y = static_cast<float>(i) * 3.0f;
        std::string ys = std::to_string(y);
        // The comma goes before every entry but the first, because JSON allows none after the
        // last.
        if (i) objects += ",", refs += ",", segments += ",";
        objects += R"({"id":"e)" + n + R"(","name":"E)" + n + R"(","tag":"Enemy","position":[0,)" +
                   ys + R"(,0],"components":[{"type":"Rigidbody","isKinematic":true},
                   {"type":"BoxCollider","size":[0.8,1.7,0.8]},
                   {"type":"EnemyController","RgBody":"#e)" +
                   n + R"(/Rigidbody"}]})";
        // Entry i of Allpoints refers to segment i, the same index BM_WalkersStep later hands to
        // walker i. Changing the order here would break that pairing.
        refs += "\"#s" + n + "/Checkpoint\"";
        segments += R"({"id":"s)" + n + R"(","name":"S)" + n +
                    R"(","components":[{"type":"Checkpoint","Assignspeedtoplayer":2}],
                    "children":[{"name":"A","position":[0,)" +
                    ys + R"(,0]},
                                {"name":"B","position":[3,)" +
                    ys + R"(,0]},
                                {"name":"C","position":[6,)" +
                    ys + R"(,0]}]})";
    }
    // Needs at least one walker, since the comma before Book follows the last enemy.
    return R"({"objects":[)" + objects +
           R"(,{"name":"Book","components":[{"type":"EnemyPointhandler",
           "Allpoints":[)" +
           refs + R"(]}],"children":[)" + segments + "]}]}";
}

void BM_WalkersStep(benchmark::State& state) {
    const int walkers = static_cast<int>(state.range(0));
    eng::App app(Options());
    app.scenes().LoadFromText(Scene(walkers), "bench.json", "Bench");
    // The first frame after loading runs outside the timed loop, so its one-time work is not
    // measured.
    app.RunFrame(eng::Time::kFixedDeltaTime);
    for (int i = 0; i < walkers; ++i) {
        // The names must match those Scene writes ("E0", "E1" and so on), as the result is used
        // without a check.
        auto* e = eng::FindObject(std::string("E").append(std::to_string(i)))->GetComponent<EnemyController>();
        e->Movetonextpointfunc(i);
    }
    for (auto _ : state)
        app.RunFrame(eng::Time::kFixedDeltaTime);  // one physics step: every walker moves
    // Counts walker steps: 1,000 iterations with 100 walkers make 100,000 items, so rates compare
    // across sizes.
    state.SetItemsProcessed(state.iterations() * walkers);
}
BENCHMARK(BM_WalkersStep)->Arg(1)->Arg(20)->Arg(100);

// Times only the repeated call for segment 0 on one enemy; no frame runs in between.
void BM_SegmentLoad(benchmark::State& state) {
    eng::App app(Options());
    app.scenes().LoadFromText(Scene(1), "bench.json", "Bench");
    app.RunFrame(eng::Time::kFixedDeltaTime);
    auto* e = eng::FindObject("E0")->GetComponent<EnemyController>();
    for (auto _ : state) {
        e->Movetonextpointfunc(0);
        // Marks the path as used, so the optimizer cannot treat the loaded result as unneeded.
        benchmark::DoNotOptimize(e->Path.data());
    }
}
BENCHMARK(BM_SegmentLoad);

}  // namespace

BENCHMARK_MAIN();
