// Whole headless runs of every shipped level, as a player's machine or the level checker runs
// them: the program started, the level's recorded winning play replayed to its outcome, the
// process ended. Reported per level: game seconds per wall second (start-up included), the
// start-up alone (a run of one frame) and the peak resident memory of the process.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

const std::string kSource = LATCHWORKS_SOURCE_DIR;
const std::string kProgram = std::string(LATCHWORKS_BINARY_DIR) + "/latchworks";

// Figures of one child process. `gameSeconds` stays 0 when no report is asked for or it cannot be
// parsed, and `ok` means a normal exit with status 0.
struct RunResult {
    double wallSeconds = 0;
    double gameSeconds = 0;
    long maxRssKb = 0;
    bool ok = false;
};

// Runs the program with `args`, its output thrown away; the report (if asked) is read back.
RunResult Run(const std::vector<std::string>& args, const std::string& report) {
    RunResult r;
    // The clock starts before the fork, so creating the process and loading the program count as
    // wall time.
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(kProgram.c_str()));
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        // execv finds the end of the argument list by this null pointer.
        argv.push_back(nullptr);
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        execv(kProgram.c_str(), argv.data());
        // Reached only when execv fails. _exit leaves without flushing the output buffers copied
        // from the parent, and 127 makes the parent see a failed run.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this one child. The total for all children would carry the largest
    // peak of earlier runs into later ones.
    wait4(pid, &status, 0, &usage);
    // Taken before the report is read, so parsing it costs the run nothing.
    r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.maxRssKb = usage.ru_maxrss;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (r.ok && !report.empty()) {
        std::ifstream in(report);
        // With exceptions off, a missing or broken report yields a discarded value, which fails
        // the is_object test below.
        nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        if (j.is_object() && j.contains("time")) r.gameSeconds = j["time"].get<double>();
    }
    return r;
}

std::vector<int> ShippedLevels() {
    std::vector<int> levels;
    for (const auto& e : std::filesystem::directory_iterator(kSource + "/content/solutions")) {
        const std::string stem = e.path().stem().string();
        // "07.txt" gives level 7, while longer names are passed over. A two-character name has to
        // begin with a number, or stoi throws.
        if (e.path().extension() == ".txt" && stem.size() == 2) levels.push_back(std::stoi(stem));
    }
    // Directory order is unspecified; sorting makes the levels run in ascending order.
    std::sort(levels.begin(), levels.end());
    return levels;
}

// Pads to match the solution file names: 7 becomes "07".
std::string TwoDigits(int n) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", n);
    return b;
}

std::map<int, std::vector<RunResult>>& Results() {
    static std::map<int, std::vector<RunResult>> s;
    return s;
}
// Start-ups by how far they run: 0 = the first frame (the start screen), 1 = the level's first
// frames (the start screen moves on and the gameplay scene with level 1 is read).
std::vector<RunResult>& StartUps(int upTo) {
    static std::vector<RunResult> s[2];
    return s[upTo];
}

void LevelRun(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const std::string nn = TwoDigits(level);
    const std::string report = "/tmp/latchworks-bench-run-" + nn + ".json";
    RunResult last;
    // Each pass is a whole process. The benchmark is registered with manual time, so every
    // successful pass must call SetIterationTime.
    for (auto _ : state) {
        last = Run(
            {"run", "--no-save", "--content", kSource + "/content", "--level",
             std::to_string(level), "--script", kSource + "/content/solutions/" + nn + ".txt#win",
             "--until", "outcome", "--seconds", "60", "--report", report},
            report);
        // A failed run ends the loop before it is stored, so the medians cover successful runs
        // only.
        if (!last.ok) {
            state.SkipWithError("the run failed");
            break;
        }
        state.SetIterationTime(last.wallSeconds);
        Results()[level].push_back(last);
    }
    // The report is only a hand-over from child to parent and is removed once the loop ends.
    std::remove(report.c_str());
    // These counters describe the last run alone; the table printed by main uses medians.
    state.counters["gameSeconds"] = last.gameSeconds;
    state.counters["xRealTime"] = last.wallSeconds > 0 ? last.gameSeconds / last.wallSeconds : 0;
    state.counters["maxRssMB"] = static_cast<double>(last.maxRssKb) / 1024;
}

// The program up to its first frame, or up to the first frames of level 1, and out again.
void StartUp(benchmark::State& state) {
    const int upTo = static_cast<int>(state.range(0));
    for (auto _ : state) {
        RunResult r = Run({"run", "--no-save", "--content", kSource + "/content", "--level", "1",
                           "--seconds", upTo == 0 ? "0.01" : "0.05"},
                          "");
        if (!r.ok) {
            state.SkipWithError("the run failed");
            break;
        }
        state.SetIterationTime(r.wallSeconds);
        StartUps(upTo).push_back(r);
    }
}

// `f` picks the figure from each element. An even count averages the middle two, so 1, 3, 5, 9
// gives 4; an empty list gives 0, as when a filter leaves a benchmark out.
template <class T, class F>
double Median(const std::vector<T>& v, F f) {
    std::vector<double> x;
    for (const auto& e : v)
        x.push_back(f(e));
    if (x.empty()) return 0;
    std::sort(x.begin(), x.end());
    return x.size() % 2 ? x[x.size() / 2] : 0.5 * (x[x.size() / 2 - 1] + x[x.size() / 2]);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RegisterBenchmark("StartUp", StartUp)
        ->Arg(0)
        ->Arg(1)
        ->UseManualTime()
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
    for (int level : ShippedLevels())
        benchmark::RegisterBenchmark(("LevelRun/" + TwoDigits(level)).c_str(), LevelRun)
            ->Arg(level)
            ->UseManualTime()
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nHeadless runs (medians; start-up included):\n");
    const char* upToNames[] = {"start-up, first frame:", "start-up, level 1 shown:"};
    for (int upTo : {0, 1})
        std::printf("  %-25s %.1f ms, %.1f MB (goal: <= 15 ms)\n", upToNames[upTo],
                    1000 * Median(StartUps(upTo), [](const RunResult& r) { return r.wallSeconds; }),
                    Median(StartUps(upTo), [](const RunResult& r) { return r.maxRssKb / 1024.0; }));
    for (auto& [level, runs] : Results()) {
        const double wall = Median(runs, [](const RunResult& r) { return r.wallSeconds; });
        const double game = Median(runs, [](const RunResult& r) { return r.gameSeconds; });
        const double rss = Median(runs, [](const RunResult& r) { return r.maxRssKb / 1024.0; });
        std::printf(
            "  level %2d: %5.2f game s in %6.1f ms = %5.0fx real time, %.1f MB (goals: "
            ">= 1000x, <= 25 MB)\n",
            level, game, 1000 * wall, wall > 0 ? game / wall : 0, rss);
    }
    return 0;
}
