// The progress store: a durable write (its own synced transaction) against reads of a warm key.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/platform/SqliteStore.h"

namespace fs = std::filesystem;

namespace {

// A store in a fresh temporary folder, removed with it.
struct TempStore {
    TempStore() {
        // mkdtemp writes the chosen name over the X's in place, so it needs a string it can
        // change.
        std::string pattern = (fs::temp_directory_path() / "lw-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) dir = pattern;
        store = eng::SqliteStore::Open((dir / "progress.db").string());
        for (int i = 0; i < 50; ++i)
            store->setInt("key" + std::to_string(i), i);
        store->setString("name", "Hero");
    }
    ~TempStore() {
        // Members are destroyed only after this body, so without the reset the database would
        // still be open while its folder is deleted. The error code overload keeps remove_all from
        // throwing out of a destructor.
        store.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
    std::unique_ptr<eng::SqliteStore> store;
};

void BM_SetInt(benchmark::State& state) {
    TempStore t;
    long long v = 0;
    // The value grows each time, so no write repeats the one before.
    for (auto _ : state)
        t.store->setInt("COINS", ++v);
}
BENCHMARK(BM_SetInt)->Unit(benchmark::kMicrosecond);

void BM_GetInt(benchmark::State& state) {
    TempStore t;
    for (auto _ : state)
        benchmark::DoNotOptimize(t.store->getInt("key25"));
}
BENCHMARK(BM_GetInt);

void BM_GetString(benchmark::State& state) {
    TempStore t;
    for (auto _ : state)
        benchmark::DoNotOptimize(t.store->getString("name"));
}
BENCHMARK(BM_GetString);

void BM_GetMissing(benchmark::State& state) {
    TempStore t;
    for (auto _ : state)
        benchmark::DoNotOptimize(t.store->getInt("missing"));
}
BENCHMARK(BM_GetMissing);

// The fixture's own store stays open throughout, so each Open adds a second one on the same file.
// The result is a temporary, so closing it is timed too.
void BM_OpenExisting(benchmark::State& state) {
    TempStore t;
    std::string path = t.store->path();
    for (auto _ : state)
        benchmark::DoNotOptimize(eng::SqliteStore::Open(path));
}
BENCHMARK(BM_OpenExisting)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
