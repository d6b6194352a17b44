// The latchworks program run from the command line: scripted taps reach the interface, the
// report tells what happened, and bad input exits with status 2 and a one-line message.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using Result = testsupport::ProgramResult;

// Each run() starts the program as its own process through the shell and gives back its exit
// status, stdout and stderr. Between two runs of a test only files carry over, such as those in
// the data folder below dir_.
class LatchworksCli : public testsupport::ProgramTest {
protected:
    // Runs the program with `args` (shell words); the data folder is a fresh one per test.
    Result run(const std::string& args, bool withDataDir = true) {
        // The data folder goes first (after "run"), so that a last option missing its value stays
        // last.
        std::string rest = args, mode;
        // For example, "run --seconds" becomes "run --data-dir '...' --seconds"; put at the end
        // instead, --data-dir could be taken as the value of --seconds. Without a leading "run ",
        // as for "--help", mode stays empty.
        if (rest.rfind("run ", 0) == 0) {
            mode = "run ";
            rest = rest.substr(4);
        }
        std::string cmd = envPrefix_ + "'" + binary_ + "' " + mode;
        if (withDataDir) cmd += "--data-dir '" + (dir_ / "data").string() + "' ";
        return shell(cmd + rest + " " + stderrTo());
    }

    // Goes in front of the quoted program path, so it must end with a space. It holds a variable
    // setting or an env command and stays set for later runs of the same test.
    std::string envPrefix_;
};

// Matches whole lines only. at() throws when the report has no log, so a malformed report fails
// the test instead of reading as a line not found.
bool HasLine(const json& report, const std::string& line) {
    for (auto& l : report.at("log"))
        if (l.get<std::string>() == line) return true;
    return false;
}

TEST_F(LatchworksCli, ScriptedTapsOnTheExampleSceneAreReported) {
    Result r = run(
        "run --scene Example --seconds 5 --until won --level 4 --set Musicstatus=On --set KEYS=2 "
        "--do '0.5 tap Canvas/Menu/TapButton; 1 click Canvas/Menu/TapButton; 1.5 tap "
        "Canvas/Menu/WinButton' "
        "--watch Canvas/WonPage --watch Canvas/Menu --report -");
    ASSERT_EQ(r.status, 0) << r.err;
    // "--report -" puts the report on stdout, so all of stdout must parse as one JSON value.
    json report = json::parse(r.out);
    EXPECT_EQ(report["scene"], "Example");
    EXPECT_EQ(report["outcome"], "won");
    // The last tap, at 1.5 s, wins, and --until won ends the run there and not after the 5 s
    // allowed.
    EXPECT_NEAR(report["outcomeTime"].get<double>(), 1.5, 1e-3);
    EXPECT_NEAR(report["time"].get<double>(), 1.5, 1e-3) << "stops once the page has opened";

    // Counts instead of searching, so a button call run twice for one press would show as 3 or 4.
    int taps = 0;
    for (auto& l : report["log"])
        taps += l == "Example: tap button pressed" ? 1 : 0;
    EXPECT_EQ(taps, 2) << "a tap and a click each run the button's call once";
    EXPECT_TRUE(HasLine(report, "Example: level won"));

    EXPECT_EQ(report["store"]["LEVELSUNLOCK"], 4);
    EXPECT_EQ(report["store"]["KEYS"], 2) << "an integer value is stored as one";
    EXPECT_EQ(report["store"]["Musicstatus"], "On");

    EXPECT_EQ(report["watch"]["Canvas/WonPage"]["active"], true);
    auto pos = report["watch"]["Canvas/Menu"]["position"];
    EXPECT_NEAR(pos[0].get<double>(), 540, 0.01) << "interface positions are canvas units";
    ASSERT_EQ(report["actions"].size(), 3u);
    EXPECT_EQ(report["actions"][2]["do"], "1.5 tap Canvas/Menu/WinButton");
}

TEST_F(LatchworksCli, ARunWithoutAnOutcomeRunsItsSecondsAndSavesScreenshots) {
    // A tap on the caption reaches its button, as the pointer would.
    std::ofstream(path("taps.txt")) << "# one tap\n\n0.25 tap Canvas/Menu/TapButton/Caption\n";
    // The comment and the blank line in the script must be skipped without an error. The report
    // goes to a file here, which leaves stdout for the printed summary checked at the end.
    Result r = run("run --scene Example --seconds 1 --script '" + path("taps.txt") +
                   "' --screenshot '" + path("early.png") + "@0.5' --screenshot '" +
                   path("end.png") + "' --report '" + path("report.json") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    json report = json::parse(std::ifstream(path("report.json")));
    EXPECT_EQ(report["outcome"], "none");
    EXPECT_NEAR(report["time"].get<double>(), 1.0, 1e-3);
    EXPECT_EQ(report["frames"], 60);
    EXPECT_TRUE(HasLine(report, "Example: tap button pressed"));
    EXPECT_GT(fs::file_size(path("early.png")), 1000u);
    EXPECT_GT(fs::file_size(path("end.png")), 1000u);
    EXPECT_NE(r.out.find("outcome: none"), std::string::npos) << "a summary is printed";
}

#ifndef LATCHWORKS_LINK_OPTIONAL
TEST_F(LatchworksCli, AHeadlessRunWithoutPicturesLoadsNoWindowSoundTextOrDownloadLibrary) {
    // The dynamic loader names every library it maps; the first scene asks for a download (to a
    // remote host, refused headless).
    envPrefix_ = "LD_DEBUG=files ";
    // LD_DEBUG makes the loader write its list to stderr, which is why the checks read r.err. No
    // data folder is passed, as --no-save keeps nothing.
    Result r = run("run --no-save --level 1 --seconds 0.1", false);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_NE(r.err.find("file=libc.so.6"), std::string::npos) << "the loader's list is there";
    for (const char* library : {"libSDL2", "libcurl"})
        EXPECT_EQ(r.err.find(library), std::string::npos) << library << " loaded:\n" << r.err;
}
#endif

TEST_F(LatchworksCli, FrameTimesHaveOneLineAFrameWithTheDrawingOfAScreenshot) {
    Result r = run("run --scene Example --seconds 1 --screenshot '" + path("mid.png") +
                   "@0.5' --frame-times '" + path("frames.csv") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(path("frames.csv"));
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "frame,simulation_ms,drawing_ms,present_ms");
    int frames = 0;
    double simulation = 0, drawing = 0;
    while (std::getline(in, line)) {
        long long frame = -1;
        double sim = -1, draw = -1, present = -1;
        char tail = 0;
        // The trailing %c makes this strict: a good row converts exactly 4 items, while a further
        // column or stray character after the last number makes it 5.
        ASSERT_EQ(
            std::sscanf(line.c_str(), "%lld,%lf,%lf,%lf%c", &frame, &sim, &draw, &present, &tail),
            4)
            << line;
        // ++frames runs before the comparison, so rows must be numbered 1, 2, 3 without gaps, and
        // frames ends as the row count.
        EXPECT_EQ(frame, ++frames) << line;
        EXPECT_GE(sim, 0) << line;
        EXPECT_GE(draw, 0) << line;
        EXPECT_EQ(present, 0) << "nothing is presented headless: " << line;
        simulation += sim;
        drawing += draw;
    }
    EXPECT_EQ(frames, 60);
    EXPECT_GT(simulation, 0);
    EXPECT_GT(drawing, 0) << "the screenshot's drawing is counted";
}

TEST_F(LatchworksCli, ProgressIsKeptInTheDataFolderBetweenRuns) {
    // Zero seconds is enough to store the value. The second run sets nothing, so its 700 can only
    // come from the data folder the two share.
    ASSERT_EQ(run("run --scene Example --seconds 0 --set STORECOINS=700").status, 0);
    Result r = run("run --scene Example --seconds 0 --report -");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(json::parse(r.out)["store"]["STORECOINS"], 700);
    // With --no-save and no data folder given, the store must start without the 700, so progress
    // kept by other runs does not leak in.
    Result fresh = run("run --scene Example --seconds 0 --no-save --report -", false);
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    EXPECT_FALSE(json::parse(fresh.out)["store"].contains("STORECOINS"));
}

TEST_F(LatchworksCli, BadInputExitsWithStatusTwoAndOneLine) {
    fs::create_directories(dir_ / "content" / "scenes");
    std::ofstream(dir_ / "content" / "scenes" / "Broken.json")
        << R"({"objects":[{"name":"A","components":[{"type":"NoSuchThing"}]}]})";
    struct Case {
        std::string args;
        std::string inMessage;
    };
    const Case cases[] = {
        {"run --frobnicate", "unknown option \"--frobnicate\""},
        {"run --seconds", "--seconds needs a value"},
        {"run --seconds soon", "--seconds needs a number"},
        {"run --until later", "--until takes won, lost or outcome"},
        {"run --level 0", "--level needs a level number"},
        {"run --set NOEQUALS", "--set needs KEY=VALUE"},
        {"run --do 'soon tap Canvas'", "expected a time in seconds"},
        {"run --do '1 jump Canvas'", "unknown verb \"jump\""},
        {"run --do '1 tap'", "tap needs an object path"},
        {"run --script '" + path("missing.txt") + "'", "cannot read"},
        {"run --scene Example --do '0.1 tap Canvas/Nowhere'", "no object \"Canvas/Nowhere\""},
        {"run --scene Example --do '0.1 click Canvas/Menu'", "has no Button"},
        {"run --scene Example --trace Canvas@soon", "--trace needs PATH or PATH@SECONDS"},
        {"run --do '1 store KEYS'", "store needs KEY=VALUE"},
        {"run --do '1 call Game'", "call needs PATH Component.Method [ARG]"},
        {"run --scene Example --do '0.1 call Game ExampleLog.Fly'",
         "ExampleLog has no callable method \"Fly\""},
        {"run --scene Example --do '0.1 call Game ExampleOutcome.Win now'",
         "ExampleOutcome.Win takes no argument"},
        {"run --scene Example --do '0.1 call Canvas ExampleLog.Write'",
         "\"Canvas\" has no ExampleLog"},
        {"run --scene NoSuchScene", "no scene \"NoSuchScene\""},
        {"run --content '" + path("content") + "' --scene Broken", "NoSuchThing"},
        {"run --content '" + path("no-such-folder") + "'", "is not a folder"},
    };
    for (const Case& c : cases) {
        Result r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find("latchworks: "), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.inMessage), std::string::npos) << c.args << "\n" << r.err;
        // One newline means one message line: no follow-up errors and no usage text after it.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << "\n" << r.err;
    }
}

// Status 1 is for runs whose arguments were accepted but whose output could not be delivered; bad
// input gives 2.
TEST_F(LatchworksCli, OutputsThatCannotBeMadeExitWithStatusOne) {
    struct Case {
        std::string args;
        std::string inMessage;
    };
    // /proc takes no new files, even from root, so these writes fail whoever runs the tests. The
    // picture asked for at 3 s fails for another reason: the run ends at 0.1 s.
    const Case cases[] = {
        {"run --scene Example --seconds 0.1 --report /proc/latchworks-report.json",
         "cannot write the report"},
        {"run --scene Example --seconds 0.1 --screenshot /proc/latchworks-shot.png",
         "could not be written"},
        {"run --scene Example --seconds 0.1 --screenshot '" + path("late.png") + "@3'",
         "not taken: the run ended at 0.10 s"},
        {"run --scene Example --seconds 0.1 --frame-times /proc/latchworks-frames.csv",
         "cannot write the frame times to /proc/latchworks-frames.csv"},
    };
    for (const Case& c : cases) {
        Result r = run(c.args);
        EXPECT_EQ(r.status, 1) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.inMessage), std::string::npos) << c.args << "\n" << r.err;
    }
}

TEST_F(LatchworksCli, HelpListsTheOptionsAndWithoutADisplayThePlayerRunsHeadless) {
    Result help = run("--help", false);
    EXPECT_EQ(help.status, 0);
    for (const char* opt :
         {"--data-dir", "--scene", "--level", "--set", "--seed", "--do", "--script", "--seconds",
          "--until", "--screenshot", "--report", "--frame-times", "--watch", "tap PATH"})
        EXPECT_NE(help.out.find(opt), std::string::npos) << opt;

    // env -u removes both variables, so neither an X11 nor a Wayland display is named and the
    // player, started without "run", has to go on headless.
    envPrefix_ = "env -u DISPLAY -u WAYLAND_DISPLAY ";
    Result r = run("--scene Example --seconds 0.5 --do '0.1 tap Canvas/Menu/TapButton' --report -");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
    EXPECT_TRUE(HasLine(json::parse(r.out), "Example: tap button pressed"));
}

// The manual page lists some of the options; each is one --help lists, with the same value.
TEST_F(LatchworksCli, TheManualPageListsOptionsAsHelpDoes) {
    std::string help = run("--help", false).out;
    std::ifstream manual(std::string(LATCHWORKS_SOURCE_DIR) + "/packaging/latchworks.6.in");
    ASSERT_TRUE(manual);
    std::string line;
    bool inOptions = false, afterTp = false;
    int listed = 0;
    while (std::getline(manual, line)) {
        if (line.rfind(".SH", 0) == 0) inOptions = line == ".SH OPTIONS";
        bool heading =
            inOptions && afterTp && (line.rfind(".B ", 0) == 0 || line.rfind(".BI ", 0) == 0);
        // Must come after heading is worked out: heading needs to know whether the line before was
        // .TP, since the tag follows that macro.
        afterTp = line == ".TP";
        if (!heading) continue;
        // ".BI \-\-size " W" x H" is "--size WxH": the macro's words joined, quotes dropped.
        std::string option;
        bool quoted = false;
        // Starts after the first space and so drops the macro name. "\-" becomes "-"; for example
        // .BI \-\-seed " N" gives "--seed N", as only quoted spaces are kept.
        for (size_t i = line.find(' ') + 1; i < line.size(); ++i) {
            if (line[i] == '"')
                quoted = !quoted;
            else if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '-')
                option += '-', ++i;
            else if (line[i] != ' ' || quoted)
                option += line[i];
        }
        ++listed;
        // The line break and two spaces pin the match to the start of a help entry, not to a
        // mention inside a description.
        size_t at = help.find("\n  " + option);
        EXPECT_NE(at, std::string::npos) << option;
        if (at != std::string::npos) {
            // 3 is the length of the line break and two spaces. For "--se" the next character in
            // "--seed" would be "e", so a cut-off name fails although the search found it.
            char next = help[at + 3 + option.size()];
            EXPECT_TRUE(next == ' ' || next == '\n') << option << " is only the start of an option";
        }
    }
    // Without a lower bound the test would pass if the parsing above found no option at all.
    EXPECT_GE(listed, 5);
}

}  // namespace
