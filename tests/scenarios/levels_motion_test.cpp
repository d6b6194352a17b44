// Small fixture scenes played through the latchworks program: the report's traces show how the
// characters move when they leave a base, when a pin is pulled from under them and when they
// pass through a magic hole, and what the runner reports of watched objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr double kStep = 0.02;     // physics step, s
constexpr double kGravity = 9.81;  // units/s^2

struct Sample {
    double t = 0;
    bool exists = false;
    double x = 0, y = 0, vx = 0, vy = 0, scale = 1;
    bool kinematic = false;
    int constraints = 0;
};

// A content folder of the shipped templates and animators with the fixture scenes.
class MotionScenes : public testsupport::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        if (HasFatalFailure()) return;
        fs::create_directories(dir_ / "content" / "scenes");
        const fs::path src = LATCHWORKS_SOURCE_DIR;
        for (const char* d : {"templates", "animators"})
            fs::create_directory_symlink(src / "content" / d, dir_ / "content" / d);
        for (auto& f : fs::directory_iterator(src / "tests" / "scenarios" / "data" / "scenes"))
            fs::copy_file(f.path(), dir_ / "content" / "scenes" / f.path().filename());
    }

    // A copy of a fixture scene with one text replaced.
    void variant(const std::string& from, const std::string& to, const std::string& what,
                 const std::string& with) {
        std::ifstream in(dir_ / "content" / "scenes" / (from + ".json"));
        std::stringstream ss;
        ss << in.rdbuf();
        std::string text = ss.str();
        size_t at = text.find(what);
        ASSERT_NE(at, std::string::npos) << what;
        text.replace(at, what.size(), with);
        std::ofstream(dir_ / "content" / "scenes" / (to + ".json")) << text;
    }

    // Plays `scene` headless with `args`; the report.
    json play(const std::string& scene, const std::string& args) {
        std::string report = (dir_ / "report.json").string();
        std::string cmd = "'" + binary_ + "' run --no-save --content '" +
                          (dir_ / "content").string() + "' --scene " + scene + " " + args +
                          " --report '" + report + "' >/dev/null 2>'" +
                          (dir_ / "stderr.txt").string() + "'";
        int st = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << cmd;
        std::ifstream in(report);
        if (!in) return json::object();
        return json::parse(in);
    }

    static std::vector<Sample> trace(const json& report, const std::string& path) {
        std::vector<Sample> out;
        for (auto& s : report.at("trace").at(path)) {
            Sample m;
            m.t = s.at("time").get<double>();
            m.exists = s.at("exists").get<bool>();
            if (m.exists) {
                m.x = s["position"][0].get<double>();
                m.y = s["position"][1].get<double>();
                m.vx = s["velocity"][0].get<double>();
                m.vy = s["velocity"][1].get<double>();
                m.scale = s["scale"][0].get<double>();
                m.kinematic = s["kinematic"].get<bool>();
                m.constraints = s["constraints"].get<int>();
            }
            out.push_back(m);
        }
        return out;
    }
};

// The first sample at which the body is free (not kinematic, no constraints), from `from` on.
size_t Released(const std::vector<Sample>& s, size_t from = 0) {
    for (size_t i = from; i < s.size(); ++i)
        if (!s[i].kinematic && s[i].constraints == 0) return i;
    return s.size();
}

// The first sample at which the body is held again (kinematic or frozen), from `from` on.
size_t Held(const std::vector<Sample>& s, size_t from) {
    for (size_t i = from; i < s.size(); ++i)
        if (s[i].kinematic || s[i].constraints != 0) return i;
    return s.size();
}

// An enemy walking off its base falls straight down: Bullet's velocity of its kinematic walk
// does not carry over, so it never drifts past where it left off.
TEST_F(MotionScenes, AnEnemyLeavingItsBaseWhileWalkingFallsStraightDown) {
    json r = play("EnemyLeavesBase", "--seconds 3 --trace Level/Enemy");
    auto s = trace(r, "Level/Enemy");
    size_t free = Released(s);
    ASSERT_LT(free, s.size()) << "it never fell";
    size_t landed = Held(s, free);
    ASSERT_LT(landed, s.size()) << "it never landed";
    const double x0 = s[free].x;
    EXPECT_GT(x0, 1.5) << "past the edge of its base";
    for (size_t i = free; i < landed; ++i) {
        EXPECT_NEAR(s[i].x, x0, 0.01) << "t " << s[i].t;
        EXPECT_NEAR(s[i].vx, 0, 0.01) << "t " << s[i].t;
    }
    // On the floor (top at y -4, the enemy is 1.7 tall), neither sunk nor tipped off it.
    EXPECT_NEAR(s[landed].y, -4 + 0.85, 0.02);
    EXPECT_NEAR(s[landed].x, x0, 0.05);
    EXPECT_NEAR(s.back().y, -4 + 0.85, 0.02) << "walks on along the floor";
}

// The hero walks off the end of a base at speeds 1, 2 and 3: 0.2 s after the floor ends he
// falls clear of it (the base's side face never grounds him again) and lands, level, on the
// base below, which sends him on.
TEST_F(MotionScenes, TheHeroWalksOffABaseAndLandsBelowWithoutAStop) {
    for (int speed : {1, 2, 3}) {
        SCOPED_TRACE("speed " + std::to_string(speed));
        std::string scene = "WalkOff" + std::to_string(speed);
        variant("WalkOff", scene,
                "\"Assignspeedtoplayer\": 1}],\n      \"children\": [{\"name\": \"P0\", "
                "\"position\": [0,",
                "\"Assignspeedtoplayer\": " + std::to_string(speed) +
                    "}],\n      \"children\": [{\"name\": \"P0\", \"position\": [0,");
        json r =
            play(scene, "--seconds " + std::to_string(2.2 / speed + 2) + " --trace Level/Hero");
        auto s = trace(r, "Level/Hero");
        size_t free = Released(s);
        ASSERT_LT(free, s.size()) << "he never fell";
        size_t landed = Held(s, free);
        ASSERT_LT(landed, s.size()) << "he never landed";
        EXPECT_EQ(Released(s, 0), free);
        // Held only on the upper base before, and next on the lower one: nothing in between.
        for (size_t i = 0; i < free; ++i)
            EXPECT_NEAR(s[i].y, 0.79, 1e-3) << "t " << s[i].t;
        for (size_t i = free; i < landed; ++i)
            EXPECT_NEAR(s[i].x, s[free].x, 0.01) << "falls straight, t " << s[i].t;
        EXPECT_LT(s[landed - 1].y, -1.5) << "first held again at t " << s[landed].t;
        EXPECT_NEAR(s[landed].y, -3 + 0.8, 0.02) << "on the lower base, not in it";
        for (size_t i = landed; i < s.size(); ++i) {
            EXPECT_TRUE(s[i].kinematic) << "t " << s[i].t;
            EXPECT_NEAR(s[i].y, -3 + 0.8, 0.02) << "walks on level, t " << s[i].t;
        }
        EXPECT_GT(s.back().x, s[landed].x + 0.5) << "the lower base sent him on";
    }
}

// A pulled pin drops each character that stood on it with one push of its own strength (hero
// 1000, enemy 1200, girl 1500 units/s^2 for one step): the first step falls at push x step,
// and the landing is no harder than that plus the fall.
TEST_F(MotionScenes, APulledPinGivesEachCharacterOnePush) {
    json r = play("PinPull",
                  "--seconds 2.5 --do '1 tap Level/HeroPin; 1 tap Level/EnemyPin; 1 tap "
                  "Level/GirlPin' --trace Level/Hero --trace Level/Enemy --trace Level/Girl");
    struct Case {
        const char* path;
        double push;
        double halfHeight;
    };
    for (const Case& c : {Case{"Level/Hero", 1000, 0.8}, Case{"Level/Enemy", 1200, 0.85},
                          Case{"Level/Girl", 1500, 0.8}}) {
        SCOPED_TRACE(c.path);
        auto s = trace(r, c.path);
        size_t free = Released(s);
        ASSERT_LT(free, s.size());
        EXPECT_NEAR(s[free].t, 1.2, 0.04) << "0.2 s after the pull";
        size_t moving = free;
        while (moving < s.size() && s[moving].vy > -1)
            ++moving;
        ASSERT_LT(moving, s.size());
        const double firstStep = c.push * kStep;
        EXPECT_NEAR(-s[moving].vy, firstStep, kGravity * 2 * kStep) << "first step's speed";
        size_t landed = Held(s, moving);
        ASSERT_LT(landed, s.size());
        double hardest = 0;
        for (size_t i = moving; i < landed; ++i)
            hardest = std::max(hardest, -s[i].vy);
        // 3 units of fall at that speed take under 0.2 s.
        EXPECT_LT(hardest, firstStep + kGravity * 0.25) << "landing speed";
        EXPECT_NEAR(s[landed].y, -3 + c.halfHeight, 0.02) << "on the floor";
        EXPECT_NEAR(s.back().y, -3 + c.halfHeight, 0.02) << "and stays there";
    }
}

// Through a magic hole the hero shrinks, reappears at the exit and grows back while keeping his
// floor: he is held throughout, stays at the corridor's height and walks on along it.
TEST_F(MotionScenes, AMagicHoleKeepsTheHeroOnHisFloor) {
    json r = play("MagicHole", "--seconds 4 --trace Level/Hero");
    auto s = trace(r, "Level/Hero");
    ASSERT_FALSE(s.empty());
    bool shrunk = false;
    size_t arrived = s.size();
    for (size_t i = 0; i < s.size(); ++i) {
        EXPECT_TRUE(s[i].kinematic) << "t " << s[i].t;
        EXPECT_NEAR(s[i].y, 0.79, 1e-3) << "t " << s[i].t;
        if (s[i].scale < 0.05) shrunk = true;
        if (shrunk && arrived == s.size() && s[i].x > 0.5) arrived = i;
    }
    EXPECT_TRUE(shrunk);
    ASSERT_LT(arrived, s.size()) << "never came out of the exit";
    EXPECT_NEAR(s[arrived].x, 1.0, 0.05) << "at the exit";
    EXPECT_NEAR(s.back().scale, 1.0, 1e-3);
    EXPECT_GT(s.back().x, 2.0) << "walks on from the exit";
}

// A hero walking off the end of a base straight onto a resting lift beside it boards the lift and
// walks on along it to the end of his segment: the base's end does not drop him while the lift
// carries him (he used to stop there and walk in place, freed and held again by the lift). Walking
// into the side of a raised lift is no floor: the base's end drops him as before.
TEST_F(MotionScenes, AHeroWalkingOntoALiftFromTheSideWalksOnAlongIt) {
    // The hero's samples, under whichever parent he has.
    auto hero = [&](const std::string& scene) {
        json r = play(scene, "--seconds 3 --trace Level/Hero --trace Level/Lift/Hero");
        auto off = trace(r, "Level/Hero"), on = trace(r, "Level/Lift/Hero");
        EXPECT_EQ(off.size(), on.size());
        bool boarded = false;
        for (size_t i = 0; i < on.size() && i < off.size(); ++i) {
            boarded = boarded || on[i].exists;
            if (on[i].exists) off[i] = on[i];
        }
        EXPECT_TRUE(boarded) << scene << ": the lift took him on";
        return off;
    };

    auto level = hero("LiftSide");
    ASSERT_FALSE(level.empty());
    double furthest = 0;
    for (const Sample& s : level) {
        ASSERT_TRUE(s.exists) << "t " << s.t;
        EXPECT_TRUE(s.kinematic && s.constraints != 0) << "never let loose, t " << s.t;
        EXPECT_NEAR(s.y, 0.79, 1e-3) << "t " << s.t;
        furthest = std::max(furthest, s.x);
    }
    EXPECT_GT(furthest, 2.8) << "walked on to his last waypoint (x 3) on the lift";

    variant("LiftSide", "LiftWall", "\"position\": [2.6, -0.2, 0]}",
            "\"position\": [2.6, 1.2, 0]}");
    variant("LiftWall", "LiftWall", "\"tag\": \"Lift\", \"position\": [2.6, -0.2, 0]",
            "\"tag\": \"Lift\", \"position\": [2.6, 1.2, 0]");
    auto wall = hero("LiftWall");
    size_t free = Released(wall);
    ASSERT_LT(free, wall.size()) << "the raised lift's side held him up";
    EXPECT_LT(wall[free].x, 2.0) << "dropped where the base ends";
}

// The runner's report: what a test needs to see and to set without editing the scene.
TEST_F(MotionScenes, TheReportShowsWatchedObjectsSoundsAndTheStore) {
    json r = play("RunnerProbe",
                  "--seconds 1.2 --set-text CODE=007 --set NUM=7 --do '0.5 store KEYS=3; 0.5 "
                  "store NAME=Ann; 0.6 call Level/Hero PlayerController.ChangeAnimation Jump; "
                  "0.7 call Level/Sound AudioSource.Play; 0.8 call Level/Hero "
                  "PlayerController.CallDeath' --watch Foe --watch Level/Twin --watch "
                  "Canvas/Label --watch Level/Hero --watch Level/Nobody --trace Level/Hero@0.5");
    EXPECT_EQ(r["store"]["CODE"], "007") << "--set-text keeps text that looks like a number";
    EXPECT_EQ(r["store"]["NUM"], 7);
    EXPECT_EQ(r["store"]["KEYS"], 3);
    EXPECT_EQ(r["store"]["NAME"], "Ann");

    const json& hero = r["watch"]["Level/Hero"];
    EXPECT_EQ(hero["flags"]["dead"], true) << "the hero's class-level flag";
    EXPECT_EQ(hero["kinematic"], true);
    EXPECT_EQ(hero["animator"]["state"], "Die");
    auto triggers = hero["animator"]["triggers"].get<std::vector<std::string>>();
    ASSERT_GE(triggers.size(), 2u);
    EXPECT_EQ(triggers[triggers.size() - 2], "Jump") << "a call with a text argument";
    EXPECT_EQ(triggers.back(), "Die");
    EXPECT_EQ(r["watch"]["Canvas/Label"]["text"], "Ready");
    EXPECT_EQ(r["watch"]["Level/Nobody"]["exists"], false);

    // Copies made at run time and same-named siblings are listed with the first match.
    const json& foe = r["watch"]["Foe"];
    EXPECT_EQ(foe["active"], false);
    ASSERT_EQ(foe["count"], 2);
    EXPECT_EQ(foe["siblings"][0]["name"], "Foe(Clone)");
    EXPECT_EQ(foe["siblings"][0]["active"], true);
    EXPECT_EQ(foe["siblings"][0]["animator"]["state"], "Walk");
    ASSERT_EQ(r["watch"]["Level/Twin"]["count"], 2);
    EXPECT_EQ(r["watch"]["Level/Twin"]["siblings"][0]["position"][0], 3.0);

    ASSERT_EQ(r["sounds"].size(), 2u) << "played at start, then by the call";
    EXPECT_EQ(r["sounds"][1]["clip"], "PinUnlock");
    EXPECT_EQ(r["sounds"][1]["source"], "Level/Sound");
    EXPECT_NEAR(r["sounds"][1]["time"].get<double>(), 0.7, 0.02);
    EXPECT_EQ(r["sounds"][1]["loop"], false);
    EXPECT_NEAR(r["sounds"][1]["volume"].get<double>(), 0.5, 1e-3);

    const json& samples = r["trace"]["Level/Hero"];
    ASSERT_EQ(samples.size(), 3u) << "every 0.5 s";
    EXPECT_EQ(samples[1]["flags"]["dead"], false);
    EXPECT_EQ(samples[2]["flags"]["dead"], true);
    EXPECT_NEAR(samples[2]["time"].get<double>(), 1.0, 1e-3);
}

}  // namespace
