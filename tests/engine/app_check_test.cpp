// The level checker on small fixture levels made from level 1 (a gate pin he walks through, a
// floor pin that drops him onto the enemy): each fault gives its warning and exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

json ReadJson(const fs::path& p) {
    std::ifstream in(p);
    return json::parse(in);
}

void WriteJson(const fs::path& p, const json& j) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << j.dump(1) << "\n";
}

json* FindNamed(json& objects, const std::string& name) {
    for (auto& o : objects)
        if (o.value("name", "") == name) return &o;
    return nullptr;
}

struct Fixture {
    const char* name;
    std::function<void(json& level)> change;
    int status;
    std::vector<std::string> warnings;  // kinds that must be reported
};

void PrintTo(const Fixture& f, std::ostream* os) {
    *os << f.name;
}

json Pin(const std::string& name, float x, float y) {
    return {{"include", "templates/PinSideways.json"},
            {"id", name},
            {"name", name},
            {"position", {x, y, 0}}};
}

const Fixture kFixtures[] = {
    {"won by waiting",
     [](json& level) {
         // He starts on the girl's walking floor, which walks him to her.
         json& kids = level["objects"][0]["children"];
         (*FindNamed(kids, "Hero"))["position"] = {-0.5, 0.79, 0};
         (*FindNamed(kids, "GirlBase"))["set"]["BaseController"]["MovePathIndex"] = 0;
     },
     1,
     {"won by waiting"}},
    {"unwinnable",
     [](json& level) {
         // The gate no longer sends him on his way.
         json& kids = level["objects"][0]["children"];
         (*FindNamed(kids, "GatePin"))["set"]["Slidelatch"]["isPlayerMove"] = false;
     },
     1,
     {"unwinnable"}},
    {"dead tap",
     [](json& level) {
         // A third pin high up that holds nothing.
         level["objects"][0]["children"].push_back(Pin("IdlePin", 1.5, 4.5));
     },
     0,
     {"dead tap"}},
    {"vanishing gem pile",
     [](json& level) {
         // Gems over a drop with no 2D floor under them (clear of the gate pin's top, where a
         // gem may come to rest): released, they fall out of the level.
         json& kids = level["objects"][0]["children"];
         kids.push_back({{"include", "templates/GemPile2D.json"},
                         {"id", "gems"},
                         {"name", "Gems"},
                         {"position", {2.6, 5.0, 0}}});
         json pin = Pin("GemPin", 2.6, 4.6);
         pin["set"]["Slidelatch"]["gemcontroller"] = "#gems/GemController";
         kids.push_back(pin);
     },
     0,
     {"vanishes without an outcome"}},
};

class CheckerTest : public testsupport::ProgramTest {
protected:
    void prepare(const Fixture& f) {
        // A copy of the shipped content whose level 1 is the fixture.
        fs::copy(fs::path(LATCHWORKS_SOURCE_DIR) / "content", dir_ / "content",
                 fs::copy_options::recursive);
        fs::remove_all(dir_ / "content" / "solutions");
        fs::path level = dir_ / "content" / "levels" / "01.json";
        json l = ReadJson(fs::path(LATCHWORKS_SOURCE_DIR) / "content" / "levels" / "01.json");
        l.erase("check");  // the shipped level's accepted warnings do not apply
        f.change(l);
        l["name"] = f.name;
        WriteJson(level, l);
    }

    int check(const std::string& extra, std::string& out) {
        return shell("'" + binary_ + "' check --quiet --jobs 2 --content '" +
                         (dir_ / "content").string() + "' --json '" +
                         (dir_ / "report.json").string() + "' " + extra + " 2>&1",
                     out);
    }

    int shell(const std::string& cmd, std::string& out) {
        testsupport::ProgramResult r = testsupport::RunShell(cmd);
        out += r.out;
        return r.status;
    }
};

class LevelChecker : public CheckerTest, public ::testing::WithParamInterface<Fixture> {};

TEST_P(LevelChecker, ReportsItsFaultWithItsExitStatus) {
    const Fixture& f = GetParam();
    prepare(f);
    std::string out;
    EXPECT_EQ(check("1", out), f.status) << out;
    json report = ReadJson(dir_ / "report.json");
    ASSERT_EQ(report["levels"].size(), 1u) << out;
    const json& level = report["levels"][0];
    EXPECT_EQ(level["name"], f.name);
    EXPECT_EQ(level["plays"].get<int>(),
              level["won"].get<int>() + level["lost"].get<int>() + level["none"].get<int>());
    std::set<std::string> kinds;
    for (auto& w : level["warnings"])
        kinds.insert(w["kind"].get<std::string>());
    for (auto& k : f.warnings)
        EXPECT_TRUE(kinds.count(k)) << k << "\n" << out;
    EXPECT_NE(out.find("warning: " + f.warnings.front()), std::string::npos) << out;
    EXPECT_EQ(report["passed"].get<bool>(), f.status == 0);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, LevelChecker, ::testing::ValuesIn(kFixtures),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (auto& c : n)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

// The dead-tap fixture is still a puzzle: the checker finds its win and its loss and records
// both, and the recorded scripts replay to the same outcomes through the runner.
TEST_F(CheckerTest, RecordsScriptsThatReplay) {
    prepare(kFixtures[2]);
    std::string out;
    ASSERT_EQ(check("--record 1", out), 0) << out;
    fs::path file = dir_ / "content" / "solutions" / "01.txt";
    ASSERT_TRUE(fs::exists(file)) << out;
    for (const char* part : {"win", "lose"}) {
        std::string report;
        shell("'" + binary_ + "' run --no-save --level 1 --content '" +
                  (dir_ / "content").string() + "' --script '" + file.string() + "#" + part +
                  "' --until outcome --seconds 60 --report - 2>/dev/null",
              report);
        json r = json::parse(report, nullptr, false);
        ASSERT_FALSE(r.is_discarded()) << report;
        EXPECT_EQ(r["outcome"], std::string(part) == "win" ? "won" : "lost") << part;
    }
    // A solution file has two parts: the runner asks which one.
    EXPECT_EQ(shell("'" + binary_ + "' run --no-save --content '" + (dir_ / "content").string() +
                        "' --script '" + file.string() + "' 2>&1",
                    out),
              2);
    EXPECT_NE(out.find("choose one as FILE#win"), std::string::npos) << out;
}

}  // namespace

namespace {

// Bad arguments and levels the scene does not have: status 2 with a one-line reason.
TEST(LevelCheckerArguments, BadInputExitsWithStatusTwoAndSaysWhy) {
    struct Case {
        const char* args;
        const char* says;
    } cases[] = {
        {"99", "no level 99"},
        {"--jobs 0", "--jobs needs a number"},
        {"--limit soon", "--limit needs game seconds"},
        {"--frobnicate", "unknown argument"},
    };
    for (const Case& c : cases) {
        std::string cmd =
            "'" + testsupport::ProgramPath() + "' check --quiet --json '' " + c.args + " 2>&1";
        testsupport::ProgramResult r = testsupport::RunShell(cmd);
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
    }
}

}  // namespace
