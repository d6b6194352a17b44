#pragma once
// The command line of the latchworks program.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Script.h"

namespace latchworks {

enum class Mode { Play, Run, Help, Version };
enum class Until { Seconds, Won, Lost, Outcome };

struct Screenshot {
    std::string file;
    std::optional<double> time;  // game seconds; empty: at the end of the run
};

// A key stored before the scene starts: an integer when the value is one, unless `asText`.
struct StoreSet {
    std::string key, value;
    bool asText = false;
};

// A watched path whose values are written into the report every `step` game seconds (0: every
// frame) as well as at the end.
struct Trace {
    std::string path;
    double step = 0;
};

struct Options {
    Mode mode = Mode::Play;
    std::string dataDir;
    bool noSave = false;
    std::string contentDir;
    std::string scene;
    std::optional<int> level;
    std::vector<StoreSet> sets;  // --set and --set-text, in command-line order
    uint64_t seed = 1;
    std::vector<Action> actions;  // sorted by time, stable
    double seconds = 10;
    bool secondsGiven = false;
    Until until = Until::Seconds;
    std::vector<Screenshot> screenshots;
    std::string reportFile;  // "-" for standard output
    std::string frameTimesFile;  // one line a frame: simulation, drawing, present (ms)
    bool showFrameTimes = false;  // the frame-time overlay from the start (F3 in a window)
    std::vector<std::string> watches;
    std::vector<Trace> traces;
    int width = 540, height = 960;
    bool sizeGiven = false;  // a window fits the screen unless --size is given
};

// Reads the command line. False with a one-line `error` for a bad option; `--script` files are
// read here too.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error);

// A whole number taking all of `s` and in range (no sign of a fraction, unit or other trailing
// text); false otherwise.
bool ParseInt(const std::string& s, long long& out);

// Digits with at most one decimal point ("2", "2.5", ".5"): no sign, space, exponent or hex.
bool IsPlainDecimal(const std::string& s);

// The text printed by --help.
std::string HelpText();

}  // namespace latchworks
