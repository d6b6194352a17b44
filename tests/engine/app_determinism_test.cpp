// The same seed and the same taps give the same run: the report and the screenshots of two runs
// of a level with liquids, gems and a fall are equal byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One headless run into its own folder; returns the folder.
fs::path RunLevel(const std::string& name) {
    fs::path dir = fs::temp_directory_path() /
                   ("latchworks-determinism-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string cmd = "'" + std::string(LATCHWORKS_BINARY_DIR) +
                      "/latchworks' run --no-save --seed 3 --level 5 --seconds 4"
                      " --do '1 tap Levels/Level5/pinDrain; 2 tap Levels/Level5/pinFloor'" +
                      " --screenshot '" + (dir / "a.png").string() + "@1.5'" + " --screenshot '" +
                      (dir / "b.png").string() + "@3.5'" + " --report '" +
                      (dir / "report.json").string() + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return dir;
}

// The report without what may differ between equal runs: the screenshot file names (by folder)
// and the scheduled notifications, which carry the wall-clock time they are due at.
nlohmann::json Report(const fs::path& dir) {
    auto j = nlohmann::json::parse(ReadAll(dir / "report.json"));
    if (j.contains("store") && j["store"].is_object()) j["store"].erase("eng.notifications");
    if (j.contains("screenshots"))
        for (auto& s : j["screenshots"])
            if (s.is_object()) s.erase("file");
    return j;
}

TEST(Determinism, SameSeedAndTapsGiveTheSameReportAndPictures) {
    fs::path first = RunLevel("first"), second = RunLevel("second");
    nlohmann::json a = Report(first), b = Report(second);
    for (auto it = a.begin(); it != a.end(); ++it)
        EXPECT_EQ(it.value(), b.value(it.key(), nlohmann::json())) << "report field " << it.key();
    EXPECT_EQ(a.size(), b.size());
    for (const char* shot : {"a.png", "b.png"}) {
        std::string a = ReadAll(first / shot), b = ReadAll(second / shot);
        EXPECT_FALSE(a.empty()) << shot;
        EXPECT_TRUE(a == b) << shot << " differs between the runs";
    }
    fs::remove_all(first);
    fs::remove_all(second);
}

}  // namespace
