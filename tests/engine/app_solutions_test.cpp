// Every shipped level has a recorded winning and losing play (content/solutions/NN.txt, written
// by `latchworks check --record`); each replays through `latchworks run --script` to its outcome.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The level numbers of content/levels/NN.json.
std::vector<int> ShippedLevels() {
    std::vector<int> out;
    fs::path dir = fs::path(LATCHWORKS_SOURCE_DIR) / "content" / "levels";
    // With an error code, a missing folder gives an empty list instead of an exception while the
    // tests are still being registered.
    std::error_code ec;
    for (auto& e : fs::directory_iterator(dir, ec)) {
        // Only two-digit names count: "07.json" gives 7, while "7.json" and "007.json" are passed
        // over. The digit check also means that stoi cannot fail.
        std::string stem = e.path().stem().string();
        if (e.path().extension() == ".json" && stem.size() == 2 &&
            std::all_of(stem.begin(), stem.end(), ::isdigit))
            out.push_back(std::stoi(stem));
    }
    // Folder order is unspecified, so sorting keeps the order of the tests the same everywhere.
    std::sort(out.begin(), out.end());
    return out;
}

std::string Replay(int level, const fs::path& file, const char* part) {
    std::string cmd = "'" + testsupport::ProgramPath() + "' run --no-save --scene InGame --level " +
                      std::to_string(level) + " --script '" + file.string() + "#" + part +
                      "' --until outcome --seconds 60 --report - 2>/dev/null";
    json r = json::parse(testsupport::RunShell(cmd).out, nullptr, false);
    return r.is_discarded() ? "no report" : r.value("outcome", "no outcome");
}

class RecordedSolution : public ::testing::TestWithParam<int> {};

TEST_P(RecordedSolution, WinningScriptWinsAndLosingScriptLoses) {
    int level = GetParam();
    char name[16];
    // Padding to two digits matches the file names: level 7 reads "07.txt".
    std::snprintf(name, sizeof name, "%02d.txt", level);
    fs::path file = fs::path(LATCHWORKS_SOURCE_DIR) / "content" / "solutions" / name;
    // A level just landed may not be recorded yet: reported as skipped, never as passed.
    if (!fs::exists(file))
        GTEST_SKIP() << file << " is missing: record it with `latchworks check --record " << level
                     << "`";
    EXPECT_EQ(Replay(level, file, "win"), "won") << file;
    EXPECT_EQ(Replay(level, file, "lose"), "lost") << file;
}

// Names each test after its level, such as Level7, instead of its position in the list, so a
// failure points at the file.
INSTANTIATE_TEST_SUITE_P(Levels, RecordedSolution, ::testing::ValuesIn(ShippedLevels()),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
