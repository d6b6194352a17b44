#pragma once
// A fresh app and an empty folder per test for the progress store's files, removed afterwards.
#include <stdlib.h>

#include <filesystem>
#include <initializer_list>
#include <string>

#include "engine/core/Log.h"
#include "support/AppFixture.h"

namespace testsupport {

class StoreFolderTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "lw-store-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        dbPath = (dir / "progress.db").string();
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        AppTest::TearDown();
    }
    // Log lines of `level` that contain every one of `parts`.
    static int countLines(eng::LogLevel level, std::initializer_list<std::string> parts) {
        int n = 0;
        for (auto& line : eng::Log::Lines()) {
            if (line.level != level) continue;
            bool all = true;
            for (auto& p : parts)
                all = all && line.text.find(p) != std::string::npos;
            n += all;
        }
        return n;
    }
    static bool logged(eng::LogLevel level, const std::string& part) {
        return countLines(level, {part}) > 0;
    }

    std::filesystem::path dir;
    std::string dbPath;  // the store's file in `dir`
};

}  // namespace testsupport
