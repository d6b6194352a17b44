// The program against hostile input: bad options and files are one short line and exit 2,
// outputs that cannot be written are exit 1, bytes that are not UTF-8 never stop the report,
// and SIGINT or SIGTERM end a headless run at the next frame with its report.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>

#include "support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using Result = testsupport::ProgramResult;

// Fixture for runs through the shell. The size limit is read when run() is called, so a test can
// lower it first, and data() names the same folder throughout a test, so what one run saves the
// next one loads.
class HostileInput : public testsupport::ProgramTest {
protected:
    // `args` are shell words after the program name; `redirect` is added to the command as is.
    Result run(const std::string& args, const std::string& redirect = "") {
        // The limit is set in the shell that starts the program, which inherits it. `args` is
        // pasted in unquoted, so each caller quotes its own paths.
        return shell("ulimit -f " + std::to_string(fileLimitKb_) + "; '" + binary_ + "' " + args +
                     " " + stderrTo() + " " + redirect);
    }
    // The trailing space lets callers append or insert further options directly.
    std::string data() const { return "--data-dir '" + path("data") + "' "; }

    // Largest file the program may write, in KiB.
    long fileLimitKb_ = 1 << 20;
};

}  // namespace

TEST_F(HostileInput, BadInputIsOneShortLineAndExitTwo) {
    // Serves two cases below: the file itself given as the data folder, and a folder beneath it,
    // which cannot be created.
    std::ofstream(path("a-file")) << "not a folder";
    // Nothing ever writes to this pipe, so a program that opened it for reading would hang; the
    // case passes only if the file type is checked first.
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    fs::create_directories(dir_ / "broken" / "scenes");
    // The JSON stops inside the array on its first line, which is why the expected message holds
    // "build.json: 1:".
    std::ofstream(dir_ / "broken" / "build.json") << R"({"scenes": ["Example",)";
    std::ofstream(dir_ / "broken" / "scenes" / "Example.json") << R"({"objects": []})";
    // Far longer than the 400 bytes allowed for the message below, so the program has to shorten
    // what it quotes.
    const std::string longPath(5000, 'x');
    struct Case {
        std::string args;
        std::string inMessage;
    };
    // The first two cases differ in where the end comes from: a tap at 2 s against an explicit 1
    // s, and a reward at 11 s against the 10 s that apply when --seconds is not given.
    const Case cases[] = {
        {"run --seconds 1 --do '2 tap Canvas'", "is timed after the end of the run at 1 s"},
        {"run --do '11 reward'", "is timed after the end of the run at 10 s"},
        {"run --screenshot 'shot.png@nan'", "--screenshot: bad time in \"shot.png@nan\""},
        {"run --screenshot 'shot.png@1e9'", "--screenshot: bad time"},
        {"run --screenshot 'shot.png@-1'", "--screenshot: bad time"},
        {"run --report --seed 3", "--report needs a value, got the option \"--seed\""},
        {"run --screenshot --report -", "--screenshot needs a value, got the option"},
        {"run --content ''", "--content needs a folder"},
        {"run --data-dir '" + path("a-file") + "'", "--data-dir"},
        {"run --data-dir '" + path("a-file") + "/sub'", "cannot be made"},
        {"run --seconds ' 1'", "--seconds needs a number"},
        {"run --seconds +1", "--seconds needs a number"},
        {"run --seconds 0x10", "--seconds needs a number"},
        {"run --seconds 1e3", "--seconds needs a number"},
        {"run --seed ' 3'", "--seed needs a whole number"},
        {"run --seed +3", "--seed needs a whole number"},
        {"run --level 0x2", "--level needs a level number"},
        {"run --size ' 64x64'", "--size needs WIDTHxHEIGHT"},
        {"run --do '+1 reward'", "expected a time in seconds"},
        {"run --do '0x1 reward'", "expected a time in seconds"},
        {"run --script /dev/zero", "--script: cannot read \"/dev/zero\": not a regular file"},
        {"run --script '" + path("pipe") + "'", "not a regular file"},
        {"run --script '" + dir_.string() + "'", "not a regular file"},
        {"run --scene '../../etc/passwd'", "../../etc/passwd"},
        {"run --content '" + path("broken") + "'", "build.json: 1:"},
        {"run --scene Example --do '0.1 tap Canvas/" + longPath + "'", "no object"},
        {"run --do '1 " + longPath + "'", "unknown verb"},
    };
    for (const Case& c : cases) {
        std::string args = c.args;
        // Position 4 is just past "run ", so the option lands right after the subcommand. Cases
        // that bring their own --data-dir are left as they are.
        if (args.find("--data-dir") == std::string::npos) args.insert(4, data());
        Result r = run(args);
        EXPECT_EQ(r.status, 2) << c.args.substr(0, 200) << "\n" << r.err.substr(0, 400);
        // rfind with position 0 matches only at the very start, so nothing may be printed ahead of
        // the program's prefix.
        EXPECT_EQ(r.err.rfind("latchworks: ", 0), 0u) << c.args.substr(0, 200) << "\n" << r.err;
        EXPECT_NE(r.err.find(c.inMessage), std::string::npos) << c.args.substr(0, 200) << "\n"
                                                              << r.err.substr(0, 400);
        // Exactly one newline: the message is a single line and is properly ended.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args.substr(0, 200);
        EXPECT_LT(r.err.size(), 400u) << c.args.substr(0, 200);
    }
}

TEST_F(HostileInput, WritesThatFailAreExitOne) {
    const std::string quick = "run --no-save --scene Example --seconds 0.1 ";
    // Crossing the limit raises SIGXFSZ, which by default kills the process. Exit 1 with a message
    // therefore needs the program to survive the signal and see the write fail.
    fileLimitKb_ = 2;
    struct Case {
        std::string args;
        std::string redirect;
        std::string inMessage;
    };
    // A full disk is a file size limit here: the same failed write without filling a disk.
    const std::string big = "--set NOTE=" + std::string(4000, 'n') + " ";
    // The first case closes standard output, so even a small report fails. The next two rely on
    // the 4000-character NOTE, which the report repeats from the store, to pass the limit; the
    // last relies on the size of the picture.
    const Case cases[] = {
        {quick + "--report -", ">&-", "cannot write the report to standard output"},
        {quick + big + "--report -", ">'" + path("out.json") + "'", "cannot write the report"},
        {quick + big + "--report '" + path("r.json") + "'", "", "cannot write the report to"},
        {quick + "--screenshot '" + path("s.png") + "'", "", "could not be written"},
    };
    for (const Case& c : cases) {
        Result r = run(c.args, c.redirect);
        std::string shown = c.args.substr(0, 120) + " " + c.redirect;
        EXPECT_EQ(r.status, 1) << shown << "\n" << r.err.substr(0, 400);
        EXPECT_NE(r.err.find(c.inMessage), std::string::npos) << shown << "\n"
                                                              << r.err.substr(0, 400);
    }
}

// One flipped byte in a stored value or key, and a file name that is not UTF-8: the report is
// still written, with the bytes escaped, on every later run too.
TEST_F(HostileInput, TextThatIsNotUtf8IsWrittenEscaped) {
    const std::string quick = "run " + data() + "--scene Example --seconds 0.1 ";
    // The shell's printf turns octal 366 into byte F6 and 303 into C3. C3 opens a two-byte
    // sequence, but the "E" after it cannot continue one, so the key is invalid too.
    Result first = run(
        quick + "--set \"$(printf 'NAME=Her\\366')\" --set \"$(printf 'K\\303EY=1')\" --report -");
    ASSERT_EQ(first.status, 0) << first.err;
    // These runs set nothing, so both entries must come from the saved store; the second pass
    // shows that loading and saving again leaves them unchanged.
    for (int i = 0; i < 2; ++i) {
        Result r = run(quick + "--report -");
        ASSERT_EQ(r.status, 0) << r.err;
        json report = json::parse(r.out);
        // The doubled backslash means the report holds the four visible characters \xF6, not the
        // raw byte.
        EXPECT_EQ(report["store"]["NAME"], "Her\\xF6");
        EXPECT_EQ(report["store"]["K\\xC3EY"], 1);
        EXPECT_EQ(report["storage"]["saved"], true);
    }
    Result shot =
        run(quick + "--report - --screenshot \"$(printf '" + path("b\\377d.png") + "')\"");
    ASSERT_EQ(shot.status, 0) << shot.err;
    EXPECT_NE(json::parse(shot.out)["screenshots"][0]["file"].get<std::string>().find("b\\xFFd"),
              std::string::npos);
}

TEST_F(HostileInput, SigintAndSigtermEndAHeadlessRunWithItsReport) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        std::string report = path("report.json");
        // Both signals use the same path, so a report left by the first run could otherwise pass
        // for the second's.
        fs::remove(report);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        // The program replaces the child directly, with no shell between, so the signal and the
        // exit status belong to it alone.
        if (child == 0) {
            int devnull = ::open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
            std::string dataDir = path("data"), shot = path("end.png");
            // The screenshot brings up the (dummy) video subsystem, whose library would take the
            // signals for itself.
            execl(binary_.c_str(), binary_.c_str(), "run", "--data-dir", dataDir.c_str(), "--level",
                  "4", "--seconds", "3600", "--screenshot", shot.c_str(), "--report",
                  report.c_str(), static_cast<char*>(nullptr));
            // Reached only if execl fails. _exit skips the test program's own cleanup in the
            // child, and 99 matches neither expected status.
            _exit(99);
        }
        // Gives the program time to start; a signal arriving before it is ready for one would
        // simply kill it.
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        auto sent = std::chrono::steady_clock::now();
        kill(child, sig);
        int status = 0;
        // Polls for up to 100 x 50 ms, about 5 s, and stops as soon as the child has been reaped.
        for (int i = 0; i < 100 && waitpid(child, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Returns 0 only if the child is still running. If the loop already reaped it, the call
        // gives -1 and leaves `status` as it was.
        if (waitpid(child, &status, WNOHANG) == 0) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            FAIL() << "the run did not stop";
        }
        EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(4));
        ASSERT_TRUE(WIFEXITED(status)) << status;
        // The shell convention for signals: 143 for SIGTERM (15), 130 for SIGINT (2).
        EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
        std::ifstream in(report);
        json j = json::parse(in);
        EXPECT_LT(j["time"].get<double>(), 3600);
        EXPECT_TRUE(fs::exists(path("end.png")));
    }
}
