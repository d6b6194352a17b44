// Where progress is kept: the data folder's resolution order and the store opened in it.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/SqliteStore.h"
#include "support/StoreFolderFixture.h"

namespace fs = std::filesystem;

namespace {

// Sets environment variables for one test and puts the old values back.
class EnvGuard {
public:
    // Restores in the order the entries were saved, so set each name at most once per guard: with
    // two entries for one name, the later one, holding the test's own value, would win.
    ~EnvGuard() {
        for (auto& [name, old] : saved_) {
            if (old)
                setenv(name.c_str(), old->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may no longer be valid after the variable changes. A null `value` removes the variable,
    // which is different from setting it to "".
    void set(const std::string& name, const char* value) {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            setenv(name.c_str(), value, 1);
        else
            unsetenv(name.c_str());
    }

private:
    // An empty optional means the variable did not exist and must be unset again, not set to empty
    // text.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

using DataFolderTest = testsupport::StoreFolderTest;

TEST_F(DataFolderTest, CommandLineThenEnvironmentThenUserDataFolder) {
    // Pointing XDG_DATA_HOME into the test's folder keeps the last two cases away from the real
    // user's data.
    const std::string userData = (dir / "xdg").string();
    const std::string prefFolder = userData + "/Latchworks/Latchworks";
    struct Case {
        const char* name;
        std::string cli;
        const char* env;  // null: unset
        std::string expected;
    };
    const Case cases[] = {
        {"command line wins", "/from/cli", "/from/env", "/from/cli"},
        {"environment next", "", "/from/env", "/from/env"},
        {"empty environment is ignored", "", "", prefFolder},
        {"user data folder last", "", nullptr, prefFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so its destructor puts the environment back before the next
        // case changes it.
        EnvGuard env;
        env.set("XDG_DATA_HOME", userData.c_str());
        env.set("LATCHWORKS_DATA", c.env);
        EXPECT_EQ(eng::ResolveDataFolder(c.cli), c.expected);
    }
    // Resolving to the user data folder also creates it; nothing else in this test does.
    EXPECT_TRUE(fs::is_directory(prefFolder));
}

TEST_F(DataFolderTest, OpenStoreCreatesTheFolderAndKeepsProgressThere) {
    // Neither "a" nor "b" exists yet, so the store has to create more than one level.
    const std::string folder = (dir / "a" / "b").string();
    // The store is a temporary and is gone at the end of this statement, so the value read back
    // below comes from the file.
    eng::OpenStore(folder)->setInt("COINS", 300);
    EXPECT_TRUE(fs::is_regular_file(folder + "/progress.db"));
    EXPECT_EQ(eng::OpenStore(folder)->getInt("COINS"), 300);
}

// The game's prefs, read and written through the running app, land in the file.
TEST_F(DataFolderTest, PrefsOfTheRunningAppAreKeptInTheFile) {
    const std::string folder = (dir / "data").string();
    // Acts as a restart of the game. The old app is released first, so its store is closed before
    // the same file is opened again.
    auto start = [&] {
        app.reset();
        auto options = testsupport::DefaultOptions();
        options.store = eng::OpenStore(folder);
        app = std::make_unique<eng::App>(std::move(options));
    };
    start();
    eng::Prefs::SetInt("COINS", 700);
    eng::Prefs::SetString("PLAYERNAME", "Hero");
    eng::Prefs::SetInt("gone", 1);
    eng::Prefs::DeleteKey("gone");
    // From here on the values can come only from the file, as the app that wrote them is gone.
    start();
    EXPECT_EQ(eng::Prefs::GetInt("COINS", 0), 700);
    EXPECT_EQ(eng::Prefs::GetString("PLAYERNAME", "none"), "Hero");
    EXPECT_EQ(eng::Prefs::GetString("COINS", "none"), "none");  // an int is not read as text
    // The reverse of the line above: text is not read as a number, so the caller's default of -1
    // comes back.
    EXPECT_EQ(eng::Prefs::GetInt("PLAYERNAME", -1), -1);
    EXPECT_FALSE(eng::Prefs::HasKey("gone"));
    EXPECT_EQ(eng::Prefs::GetInt("gone", 42), 42);
}

// The game still runs, on a memory store, and says why progress will not be kept.
TEST_F(DataFolderTest, OpenStoreFallsBackToMemoryWhenNoFileCanBeUsed) {
    // A regular file in the way makes creating blocker/sub fail even for root, whom permission
    // bits would not stop.
    const std::string blocker = (dir / "file").string();
    std::ofstream(blocker) << "a file where a folder should be";
    struct Case {
        const char* name;
        std::string folder;
        std::string logged;
    };
    const Case cases[] = {
        {"no folder", "", "no data folder"},
        {"folder cannot be made", blocker + "/sub", blocker + "/sub"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the lines of the previous case, so that its "memory" error cannot satisfy this
        // one.
        eng::Log::Clear();
        auto store = eng::OpenStore(c.folder);
        ASSERT_NE(store, nullptr);
        store->setString("name", "kept for the run");
        EXPECT_EQ(store->getString("name"), "kept for the run");
        EXPECT_TRUE(logged(eng::LogLevel::Error, c.logged));
        EXPECT_TRUE(logged(eng::LogLevel::Error, "memory"));
    }
    EXPECT_EQ(std::ifstream(blocker).peek(), 'a');  // the blocking file is untouched
}

}  // namespace
