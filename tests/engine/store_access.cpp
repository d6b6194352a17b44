// The progress store against files it may not read or write, files locked by another program,
// tables it cannot use and a second program on the same file: nothing is set aside that is not
// damaged, and no value the game wrote is lost while the program runs.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/SqliteStore.h"
#include "support/StoreFolderFixture.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

class StoreAccessTest : public testsupport::StoreFolderTest {
protected:
    bool anythingSetAside() {
        for (auto& entry : fs::directory_iterator(dir))
            if (entry.path().string().find(".damaged-") != std::string::npos) return true;
        return false;
    }
    // A raw connection, as another program (or a hand edit) would have.
    sqlite3* rawOpen() {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(dbPath.c_str(), &db), SQLITE_OK);
        return db;
    }
    // Runs `body` in a child process as another user (root drops to nobody; others keep their
    // own user, for whom the permission bits already hold). The child's exit code is returned.
    template <class Body>
    int asOtherUser(Body body) {
        pid_t child = fork();
        if (child == 0) {
            if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(90);
            _exit(body());
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + status;
    }
};

}  // namespace

// The file of another user is healthy: it stays where it is, and the game runs from memory.
TEST_F(StoreAccessTest, AFileWeMayNotReadIsNeverSetAside) {
    eng::SqliteStore::Open(dbPath)->setInt("STORECOINS", 900);
    fs::permissions(dbPath, fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(dir, fs::perms::all);
    int code = asOtherUser([&] {
        if (eng::SqliteStore::Open(dbPath) != nullptr) return 1;
        if (!logged(eng::LogLevel::Error, "cannot be read")) return 2;
        if (logged(eng::LogLevel::Warning, "damaged")) return 3;
        auto store = eng::OpenStore(dir.string());
        store->setInt("STORECOINS", 50);
        if (store->health().file != "" || store->health().problem.empty()) return 4;
        return 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(anythingSetAside());
    EXPECT_EQ(eng::SqliteStore::Open(dbPath)->getInt("STORECOINS"), 900);
}

// A read-only file opens with its values; changes wait in memory, the report is told, and they
// are saved once the file can be written again.
TEST_F(StoreAccessTest, AReadOnlyFileKeepsChangesInMemoryAndSavesThemLater) {
    eng::SqliteStore::Open(dbPath)->setInt("STORECOINS", 900);
    fs::permissions(dbPath, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(dir, fs::perms::all);
    if (geteuid() == 0) {
        ASSERT_EQ(chown(dbPath.c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(chown(dir.c_str(), kNobody, kNobody), 0);
    }
    int code = asOtherUser([&] {
        auto s = eng::SqliteStore::Open(dbPath);
        if (!s || s->getInt("STORECOINS") != 900) return 1;
        if (!logged(eng::LogLevel::Warning, "cannot be written")) return 2;
        auto started = std::chrono::steady_clock::now();
        s->setInt("STORECOINS", 1000);
        s->setInt("LEVELSUNLOCK", 2);
        if (std::chrono::steady_clock::now() - started > std::chrono::milliseconds(500)) return 3;
        if (s->getInt("STORECOINS") != 1000 || s->getInt("LEVELSUNLOCK") != 2) return 4;
        eng::StoreHealth h = s->health();
        if (h.unsaved != std::vector<std::string>{"LEVELSUNLOCK", "STORECOINS"}) return 5;
        if (h.problem.find("read-only") == std::string::npos) return 6;
        if (s->retryUnsaved()) return 7;
        // The owner makes the file and the companions SQLite made beside it writable again.
        for (const char* suffix : {"", "-wal", "-shm"})
            ::chmod((dbPath + suffix).c_str(), 0644);
        if (!s->retryUnsaved() || !s->health().unsaved.empty()) return 8;
        if (!logged(eng::LogLevel::Info, "saved 2 values")) return 9;
        return 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(anythingSetAside());
    auto s = eng::SqliteStore::Open(dbPath);
    EXPECT_EQ(s->getInt("STORECOINS"), 1000);
    EXPECT_EQ(s->getInt("LEVELSUNLOCK"), 2);
}

// Another program holds the write lock: a write returns at once with its value in memory (Next
// does not replay the level), and lands when the lock goes.
TEST_F(StoreAccessTest, AWriteLockedByAnotherProgramWaitsInMemory) {
    auto s = eng::SqliteStore::Open(dbPath);
    s->setInt("LEVELSUNLOCK", 3);
    sqlite3* other = rawOpen();
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    eng::Log::Clear();
    auto started = std::chrono::steady_clock::now();
    s->setInt("LEVELSUNLOCK", 4);
    s->setInt("STORECOINS", 450);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(800));
    EXPECT_EQ(s->getInt("LEVELSUNLOCK"), 4);
    EXPECT_EQ(s->getInt("STORECOINS"), 450);
    EXPECT_EQ(s->health().unsaved, (std::vector<std::string>{"LEVELSUNLOCK", "STORECOINS"}));
    EXPECT_NE(s->health().problem.find("locked"), std::string::npos) << s->health().problem;
    EXPECT_TRUE(logged(eng::LogLevel::Error, "kept in memory"));
    EXPECT_FALSE(s->retryUnsaved());

    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_TRUE(s->retryUnsaved());
    EXPECT_TRUE(s->health().unsaved.empty());
    auto reader = eng::SqliteStore::Open(dbPath);
    EXPECT_EQ(reader->getInt("LEVELSUNLOCK"), 4);
    EXPECT_EQ(reader->getInt("STORECOINS"), 450);
}

// A table the store cannot write through (here: no primary key, so keys could repeat) is set
// aside like a damaged file.
TEST_F(StoreAccessTest, ATableWithoutItsKeyIsSetAside) {
    sqlite3* db = rawOpen();
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE kv(key TEXT, value);"
                           "INSERT INTO kv VALUES('STORECOINS', 5), ('STORECOINS', 6);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    auto s = eng::SqliteStore::Open(dbPath);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->setAsidePath().empty());
    EXPECT_TRUE(logged(eng::LogLevel::Warning, "no primary key"));
    s->setInt("STORECOINS", 50);
    EXPECT_TRUE(s->health().unsaved.empty());
    EXPECT_EQ(eng::SqliteStore::Open(dbPath)->getInt("STORECOINS"), 50);
}

// Two programs on one data folder: each sees the other's coins before adding its own.
TEST_F(StoreAccessTest, TwoProgramsOnOneFileDoNotLoseEachOthersCoins) {
    auto first = eng::SqliteStore::Open(dbPath);
    auto second = eng::SqliteStore::Open(dbPath);
    first->setInt("STORECOINS", 50);
    for (int round = 0; round < 5; ++round) {
        first->setInt("STORECOINS", *first->getInt("STORECOINS") + 100);
        second->setInt("STORECOINS", *second->getInt("STORECOINS") + 10);
    }
    second->setString("Characterstatus", "110000000000000");
    second->remove("KEYS");
    EXPECT_EQ(first->getInt("STORECOINS"), 50 + 5 * 110);
    EXPECT_EQ(first->getString("Characterstatus"), "110000000000000");
    EXPECT_FALSE(first->has("KEYS"));
    first.reset();
    second.reset();
    EXPECT_EQ(eng::SqliteStore::Open(dbPath)->getInt("STORECOINS"), 50 + 5 * 110);
}
