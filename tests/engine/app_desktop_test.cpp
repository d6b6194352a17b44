// The program as a desktop user starts it: a display SDL can only reach through its offscreen or
// dummy driver counts as no display (the run is headless and says so), --version, --opt=value.
#include <gtest/gtest.h>

#include <string>

#include "support/ProgramRun.h"

namespace {

using Result = testsupport::ProgramResult;

// Runs the built program through the shell (stderr joined to stdout); "@" in `envAndArgs` stands
// for the program.
Result RunProgram(const std::string& envAndArgs) {
    std::string cmd = "env -u WAYLAND_DISPLAY " + envAndArgs;
    size_t at = cmd.find("@");
    cmd.replace(at, 1, "'" + testsupport::ProgramPath() + "'");
    return testsupport::RunShell(cmd + " 2>&1");
}

TEST(Desktop, AnInvisibleVideoDriverMeansNoDisplay) {
    // A stale DISPLAY, with SDL left to fall back or told to use a driver that shows nothing.
    for (const char* env : {"DISPLAY=:4097", "DISPLAY=:4097 SDL_VIDEODRIVER=offscreen",
                            "DISPLAY=:4097 SDL_VIDEODRIVER=dummy"}) {
        Result r =
            RunProgram(std::string(env) + " @ --no-save --scene InGame --level 1 --seconds 0.3");
        EXPECT_EQ(r.status, 0) << env << "\n" << r.out;
        EXPECT_NE(r.out.find("running headless"), std::string::npos) << env << "\n" << r.out;
        EXPECT_NE(r.out.find("latchworks run: scene \"InGame\""), std::string::npos) << env << "\n"
                                                                                     << r.out;
    }
}

TEST(Desktop, VersionAndOptionsWithEquals) {
    Result v = RunProgram("@ --version");
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out, std::string("latchworks ") + LATCHWORKS_VERSION + "\n");

    Result r = RunProgram("@ run --no-save --scene=InGame --level=2 --seconds=0.2 --report=-");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("\"LEVELSUNLOCK\": 2"), std::string::npos) << r.out;

    Result flag = RunProgram("@ run --no-save=yes");
    EXPECT_EQ(flag.status, 2);
    EXPECT_NE(flag.out.find("--no-save takes no value"), std::string::npos) << flag.out;
    Result empty = RunProgram("@ run --scene=");
    EXPECT_EQ(empty.status, 2) << empty.out;
}

}  // namespace
