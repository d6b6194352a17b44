#pragma once
// The built latchworks program run through the shell, and a fresh folder per test for what it
// reads and writes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testsupport {

struct ProgramResult {
    int status = -1;  // the exit status; -1 when the command did not exit by itself
    std::string out;  // standard output
    std::string err;  // standard error, when the command wrote it to the file given to RunShell
};

inline std::string ProgramPath() {
    return std::string(LATCHWORKS_BINARY_DIR) + "/latchworks";
}

// Runs `command` with the shell and collects its standard output; `errFile`, where the command
// sends its standard error, is read back into `err`.
inline ProgramResult RunShell(const std::string& command, const std::string& errFile = "") {
    ProgramResult r;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        r.out.append(buf.data(), n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    if (!errFile.empty()) {
        std::ifstream e(errFile);
        std::stringstream ss;
        ss << e.rdbuf();
        r.err = ss.str();
    }
    return r;
}

// The program and an empty folder per test, named after the test and this process (test
// programs run in parallel), removed afterwards.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        binary_ = ProgramPath();
        ASSERT_TRUE(std::filesystem::exists(binary_))
            << "build the latchworks target first: " << binary_;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name)
            if (c == '/') c = '-';
        dir_ = std::filesystem::temp_directory_path() /
               ("latchworks-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // Runs `command`, whose standard error is to go to the test folder's file (`stderrTo()`).
    ProgramResult shell(const std::string& command) {
        return RunShell(command, path("stderr.txt"));
    }
    std::string stderrTo() const { return "2>'" + path("stderr.txt") + "'"; }

    std::string binary_;
    std::filesystem::path dir_;
};

}  // namespace testsupport
