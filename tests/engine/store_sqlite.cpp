// The SQLite progress store: values kept by type, input stored verbatim, writes that survive the
// process being killed, and damaged files set aside instead of crashing or losing them.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/SqliteStore.h"
#include "support/StoreFolderFixture.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file in binary mode, NUL bytes included. A file that cannot be opened gives an
// empty string, because the stream iterators start at the end.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces whatever the file held. The length comes from the string's size, so embedded NUL bytes
// are written too, and the stream closes on return, so the bytes can be read back at once.
void WriteFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A sound store file holding `keys` text values, closed so that it is one file on disk.
void WriteSoundFile(const std::string& path, int keys) {
    // The store is a local, so its destructor closes the file when this helper returns. A failing
    // ASSERT leaves only this helper: the caller goes on, with the failure recorded.
    auto s = eng::SqliteStore::Open(path);
    ASSERT_NE(s, nullptr);
    // Each value is 300 copies of one letter chosen by the index, so key1 holds 300 times 'b',
    // which the locked-file test checks. With 200 keys the values alone take 60,000 bytes, enough
    // to spread over many 4096-byte pages for the damage makers below.
    for (int i = 0; i < keys; ++i)
        s->setString("key" + std::to_string(i), std::string(300, static_cast<char>('a' + i % 26)));
}

class StoreTest : public testsupport::StoreFolderTest {
protected:
    std::unique_ptr<eng::SqliteStore> open() {
        // ASSERT cannot be used in a function that returns a value, so a null store is recorded as
        // a failure and still returned. A test that expects opening to fail must call Open
        // directly.
        auto s = eng::SqliteStore::Open(dbPath);
        EXPECT_NE(s, nullptr);
        return s;
    }
};

TEST_F(StoreTest, ValuesRoundTripKeepTheirTypeAndSurviveReopening) {
    {
        // The inner scope destroys this store before the next one opens, so the checks below read
        // what reached the file and not what the first object held in memory.
        auto s = open();
        s->setInt("COINS", 4200);
        s->setInt("negative", -7);
        // Too large for 32 bits, so a narrowed integer anywhere on the way in or out would show.
        s->setInt("big", 9'000'000'000'000LL);
        s->setString("name", "Hero");
        s->setString("empty", "");
        s->setString("digits", "123");  // text that looks like a number stays text
        // The same key goes from integer to text. The later write must replace both value and
        // type, so getInt finds nothing afterwards.
        s->setInt("changes", 1);
        s->setString("changes", "now text");
        s->setInt("LEVEL", 3);
        s->setInt("LEVEL", 4);  // overwrite
        s->setInt("gone", 1);
        s->remove("gone");
        s->remove("never-set");  // removing a missing key is harmless
    }
    auto s = open();
    EXPECT_EQ(s->getInt("COINS"), 4200);
    EXPECT_EQ(s->getInt("negative"), -7);
    EXPECT_EQ(s->getInt("big"), 9'000'000'000'000LL);
    EXPECT_EQ(s->getString("name"), "Hero");
    EXPECT_EQ(s->getString("empty"), "");
    // An empty string is a stored value: has() tells it apart from a missing key.
    EXPECT_TRUE(s->has("empty"));
    EXPECT_EQ(s->getString("digits"), "123");
    // Reads do not convert between types: text made of digits is no integer, and in the other
    // direction the integer COINS is not readable as a string.
    EXPECT_EQ(s->getInt("digits"), std::nullopt);
    EXPECT_EQ(s->getInt("name"), std::nullopt);
    EXPECT_EQ(s->getString("COINS"), std::nullopt);
    EXPECT_EQ(s->getString("changes"), "now text");
    EXPECT_EQ(s->getInt("changes"), std::nullopt);
    EXPECT_EQ(s->getInt("LEVEL"), 4);
    EXPECT_FALSE(s->has("gone"));
    EXPECT_EQ(s->getInt("gone"), std::nullopt);
    EXPECT_FALSE(s->has("missing"));
    EXPECT_EQ(s->getString("missing"), std::nullopt);

    using Dump = std::vector<std::pair<std::string, std::string>>;
    // The dump comes sorted by key bytes, so the upper-case names stand before the lower-case
    // ones, and integers appear as their decimal text. Comparing the full list also shows that the
    // removed key left no row behind.
    EXPECT_EQ(s->dump(), (Dump{{"COINS", "4200"},
                               {"LEVEL", "4"},
                               {"big", "9000000000000"},
                               {"changes", "now text"},
                               {"digits", "123"},
                               {"empty", ""},
                               {"name", "Hero"},
                               {"negative", "-7"}}));
    EXPECT_TRUE(s->setAsidePath().empty());
    EXPECT_TRUE(s->lastError().empty());
    EXPECT_EQ(countLines(eng::LogLevel::Warning, {}), 0);
}

TEST_F(StoreTest, KeysAndValuesAreStoredVerbatim) {
    const std::string injection = "'; DROP TABLE kv; --";
    // The explicit length of 10 covers the three bytes before the NUL, the NUL itself and the six
    // after it. Built from the plain literal, that string would end at "nul".
    const std::string tricky[] = {
        injection,
        "\"quoted\" and 'single' ?1 :name @x $y",
        "percent %s %d %% and back\\slash",
        "line\nbreak\ttab",
        std::string("nul\0inside", 10),
        "unicode \xc3\xa9\xe2\x9c\x93 \xf0\x9f\x92\x8e",
        std::string(100'000, 'x'),
    };
    {
        auto s = open();
        s->setInt("plain", 1);
        // Each string is used once as a key and once as the value of an ordinary key, so a failure
        // shows which of the two was altered.
        for (size_t i = 0; i < std::size(tricky); ++i) {
            s->setString(tricky[i], tricky[i]);
            s->setString("value" + std::to_string(i), tricky[i]);
        }
        s->setInt(injection + "int", 5);
    }
    auto s = open();
    for (size_t i = 0; i < std::size(tricky); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(s->has(tricky[i]));
        EXPECT_EQ(s->getString(tricky[i]), tricky[i]);
        EXPECT_EQ(s->getString("value" + std::to_string(i)), tricky[i]);
    }
    EXPECT_EQ(s->getInt(injection + "int"), 5);
    EXPECT_EQ(s->getInt("plain"), 1);  // the table is still there
    // This key is the stored one without its last dash, so a lookup that matched by prefix would
    // wrongly find it.
    EXPECT_FALSE(s->has("'; DROP TABLE kv; -"));
    s->remove(injection);
    EXPECT_FALSE(s->has(injection));
    // value0 holds the same text as the removed key. Removal goes by key, so it must stay.
    EXPECT_EQ(s->getString("value0"), injection);
}

TEST_F(StoreTest, UsesTheWriteAheadLog) {
    WriteSoundFile(dbPath, 1);
    // Bytes 18 and 19 of the file header give the journal format: 2 is write-ahead logging.
    std::string header = ReadFile(dbPath).substr(0, 20);
    // The signature includes its closing NUL, hence the explicit 16. ASSERT ends the test here if
    // the file is missing or foreign, before bytes 18 and 19 are indexed in a string that may be
    // too short.
    ASSERT_EQ(header.substr(0, 16), std::string("SQLite format 3\0", 16));
    EXPECT_EQ(header[18], 2);
    EXPECT_EQ(header[19], 2);
}

// The child writes and is killed without any chance to close or flush; the parent reopens.
TEST_F(StoreTest, AWriteThatReturnedSurvivesTheProcessBeingKilled) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto s = eng::SqliteStore::Open(dbPath);
        // The child leaves through _exit so that it runs none of the test program's own exit work.
        // The code differs per failure and shows up in the parent's status message.
        if (!s) _exit(3);
        s->setInt("COINS", 1234);
        s->setString("name", "after kill");
        // SIGKILL cannot be caught, so the store's destructor does not run. The next line is
        // reached only if raising the signal failed.
        raise(SIGKILL);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Had the child left by _exit, the values might not have been written at all, so the test goes
    // on only if the signal ended it.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    auto s = open();
    EXPECT_EQ(s->getInt("COINS"), 1234);
    EXPECT_EQ(s->getString("name"), "after kill");
}

// The parent kills a child that keeps writing, at a moment of its own choosing: every write the
// child saw return is there.
TEST_F(StoreTest, KillingAWriterMidStreamLosesNoReturnedWrite) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With its own read end closed, the child's write fails once the parent is gone, instead
        // of blocking on a full pipe.
        close(pipeFds[0]);
        auto s = eng::SqliteStore::Open(dbPath);
        if (!s) _exit(3);
        for (int i = 1; i < 1'000'000; ++i) {
            // Store first, report second. In the other order the parent could count a value that
            // had not been stored yet. An int is small enough for the pipe to take in one piece,
            // so the parent reads whole numbers.
            s->setInt("counter", i);
            if (write(pipeFds[1], &i, sizeof i) != sizeof i) _exit(5);
        }
        _exit(0);
    }
    // The parent must drop its write end. While it stayed open, the draining loop below would wait
    // for ever instead of seeing the end of the pipe.
    close(pipeFds[1]);
    int acknowledged = 0, value = 0;
    // Waits until 40 writes are reported so that the kill lands in the middle of the stream. An
    // early end of the pipe also stops the loop, and the ASSERT further down catches that.
    while (acknowledged < 40 && read(pipeFds[0], &value, sizeof value) == sizeof value)
        acknowledged = value;
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    // Reports sent between the last read and the kill are still in the pipe. Without draining them
    // the count might stop at 40 while the file holds 57, and the upper bound below would fail.
    while (read(pipeFds[0], &value, sizeof value) == sizeof value)
        acknowledged = value;
    close(pipeFds[0]);
    ASSERT_GE(acknowledged, 40);

    auto s = open();
    auto stored = s->getInt("counter");
    ASSERT_TRUE(stored.has_value());
    // The write in flight when the kill came may or may not have landed.
    EXPECT_GE(*stored, acknowledged);
    // If 57 was the last number reported, the file holds 57, or 58 when the child died between
    // storing and reporting.
    EXPECT_LE(*stored, acknowledged + 1);
}

// The disk fills up under a write: the write is reported, the game goes on with the value in
// memory, smaller writes still land, and the file stays sound. Run in a child so the file size
// limit stays there.
TEST_F(StoreTest, AFailedWriteIsReportedAndKeptInMemoryForTheRun) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default, exceeding the file size limit kills the process. With the signal ignored,
        // the write fails with an error that the store can handle.
        signal(SIGXFSZ, SIG_IGN);
        auto s = eng::SqliteStore::Open(dbPath);
        if (!s) _exit(10);
        s->setString("small", "kept");
        s->setInt("COINS", 5);
        // The limit of 256 KiB holds for each file this process writes. The 1 MiB strings cannot
        // fit, while a small integer still can.
        rlimit limit{256 * 1024, 256 * 1024};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(11);
        s->setString("big", std::string(1 << 20, 'x'));
        s->setString("small", std::string(1 << 20, 'y'));
        // Fails only if the last error names neither key.
        if (s->lastError().find("\"big\"") == std::string::npos &&
            s->lastError().find("\"small\"") == std::string::npos)
            _exit(12);
        // The run must see the new values although neither reached the disk, including the one
        // that replaces an older saved value.
        if (!s->has("big") || s->getString("small") != std::string(1 << 20, 'y')) _exit(13);
        int errors = 0;
        for (auto& line : eng::Log::Lines())
            errors += line.level == eng::LogLevel::Error;
        if (errors != 2) _exit(14);
        s->setInt("COINS", 6);  // small writes still fit
        if (s->getInt("COINS") != 6) _exit(15);
        // Both failed keys stay listed after a later write succeeded, and COINS, which was saved,
        // is not among them.
        if (s->health().unsaved != std::vector<std::string>{"big", "small"}) _exit(16);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    // Any other exit code is the number of the check that failed in the child.
    ASSERT_EQ(WEXITSTATUS(status), 0);
    auto s = open();
    EXPECT_TRUE(s->setAsidePath().empty());
    EXPECT_FALSE(s->has("big"));
    // A failed overwrite leaves the earlier saved value in the file. The 1 MiB text lived only in
    // the child's memory.
    EXPECT_EQ(s->getString("small"), "kept");
    EXPECT_EQ(s->getInt("COINS"), 6);
}

// One way to spoil a store file. withCompanions tells the test that make also wrote "-wal" and
// "-shm" files, which must then move along with the main one.
struct Damage {
    const char* name;
    void (*make)(const std::string& path);
    bool withCompanions;
};

// 200 times 31 bytes make 6,200, so the file is longer than a page but has no valid header.
void Garbage(const std::string& path) {
    std::string bytes;
    for (int i = 0; i < 200; ++i)
        bytes += "these bytes are not a database ";
    WriteFile(path, bytes);
}

// Only 12 bytes, less than a database header.
void ShortGarbage(const std::string& path) {
    WriteFile(path, "{\"COINS\": 5}");
}

// The first page and its header survive, but pages that the header counts are missing.
void Truncated(const std::string& path) {
    WriteSoundFile(path, 200);
    fs::resize_file(path, fs::file_size(path) / 3);
}

// Overwrites from byte 4104 up to byte 12287: the second page after its first 8 bytes, and the
// whole third page. The first page stays intact, so looking at the header and schema alone would
// not reveal the damage.
void CorruptPages(const std::string& path) {
    WriteSoundFile(path, 200);
    std::string bytes = ReadFile(path);
    for (size_t i = 4096 + 8; i < 4096 * 3 && i < bytes.size(); ++i)
        bytes[i] = '\xA5';
    WriteFile(path, bytes);
}

// Renames words in the schema on the first page (same length, so the page stays well formed).
void PatchSchema(const std::string& path, const std::string& from, const std::string& to) {
    WriteSoundFile(path, 3);
    std::string bytes = ReadFile(path);
    const size_t page = 4096;
    // Stops at the first match beyond page one, so rows stored on later pages keep their bytes.
    // The search resumes behind the replaced text.
    for (size_t at = bytes.find(from); at != std::string::npos && at < page;
         at = bytes.find(from, at + to.size()))
        bytes.replace(at, from.size(), to);
    WriteFile(path, bytes);
}

// A well-formed database that lacks the expected table.
void ForeignTable(const std::string& path) {
    PatchSchema(path, "kv", "kw");
}
// The table is there, but one of its columns has another name.
void WrongColumns(const std::string& path) {
    PatchSchema(path, "value", "xalue");
}

void GarbageWithCompanions(const std::string& path) {
    Garbage(path);
    WriteFile(path + "-wal", "not a write-ahead log either");
    WriteFile(path + "-shm", std::string(64, '\x01'));
}

class DamagedStoreTest : public StoreTest, public ::testing::WithParamInterface<Damage> {};

}  // namespace

TEST_P(DamagedStoreTest, IsSetAsideWithAWarningAndAFreshStoreStarts) {
    const Damage& damage = GetParam();
    damage.make(dbPath);
    const std::string damagedBytes = ReadFile(dbPath);
    const std::string walBytes = damage.withCompanions ? ReadFile(dbPath + "-wal") : "";
    // Making the damage may itself open a store, so the log is emptied to count only what the open
    // under test writes.
    eng::Log::Clear();

    {
        auto s = open();
        ASSERT_NE(s, nullptr);
        const std::string aside = s->setAsidePath();
        ASSERT_FALSE(aside.empty());
        // rfind with position 0 matches only at the start, so this tests for a prefix.
        EXPECT_EQ(aside.rfind(dbPath + ".damaged-", 0), 0u) << aside;
        // "<path>.damaged-YYYYMMDD-HHMMSS"
        EXPECT_EQ(aside.size(), dbPath.size() + std::string(".damaged-20261223-014500").size());
        EXPECT_EQ(ReadFile(aside), damagedBytes);
        if (damage.withCompanions) {
            EXPECT_EQ(ReadFile(aside + "-wal"), walBytes);
            EXPECT_TRUE(fs::exists(aside + "-shm"));
        }
        // The closing quote after dbPath matters: the new name starts with dbPath too, so the bare
        // path would also match a line that gives only the new name.
        EXPECT_EQ(countLines(eng::LogLevel::Warning, {dbPath + "\"", aside}), 1);

        EXPECT_TRUE(s->dump().empty());
        s->setInt("COINS", 77);
    }
    // The fresh file is sound: no second setting aside, and the write is there.
    eng::Log::Clear();
    auto again = open();
    EXPECT_TRUE(again->setAsidePath().empty());
    EXPECT_EQ(again->getInt("COINS"), 77);
    EXPECT_EQ(countLines(eng::LogLevel::Warning, {}), 0);
}

INSTANTIATE_TEST_SUITE_P(Damage, DamagedStoreTest,
                         ::testing::Values(Damage{"Garbage", Garbage, false},
                                           Damage{"ShortGarbage", ShortGarbage, false},
                                           Damage{"Truncated", Truncated, false},
                                           Damage{"CorruptPages", CorruptPages, false},
                                           Damage{"ForeignTable", ForeignTable, false},
                                           Damage{"WrongColumns", WrongColumns, false},
                                           Damage{"WithCompanions", GarbageWithCompanions, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTest, ASecondDamageTheSameSecondGetsItsOwnName) {
    Garbage(dbPath);
    // The temporary store is destroyed at the end of this statement, so the file is closed before
    // garbage is written over it again. The name counts whole seconds, so two quick rounds would
    // clash without something extra to tell them apart.
    std::string first = open()->setAsidePath();
    Garbage(dbPath);
    std::string second = open()->setAsidePath();
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    EXPECT_TRUE(fs::exists(first));
    EXPECT_TRUE(fs::exists(second));
}

// Another process holds the file locked: the file is sound and must be left where it is.
TEST_F(StoreTest, ALockedFileIsNotMistakenForADamagedOne) {
    WriteSoundFile(dbPath, 2);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The lock is taken in another process because fcntl locks belong to a process: one held by
    // the test itself would not stop its own store.
    if (child == 0) {
        // SQLite's lock bytes start at 1 GiB; holding them all for writing blocks every reader.
        int fd = ::open(dbPath.c_str(), O_RDWR);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 0x40000000;
        lock.l_len = 512 + 2;
        if (fd < 0 || fcntl(fd, F_SETLK, &lock) != 0) _exit(3);
        char c = 1;
        // Tells the parent that the lock is in place. The parent waits for this byte before it
        // opens the store.
        if (write(ready[1], &c, 1) != 1) _exit(4);
        pause();
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    // Calls Open directly because null is the expected result here, and the fixture's open() would
    // record it as a failure.
    auto s = eng::SqliteStore::Open(dbPath);
    // The lock ends with the process holding it, so the child is killed and reaped before the file
    // is opened again below.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);

    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(countLines(eng::LogLevel::Warning, {"damaged"}), 0);
    EXPECT_EQ(countLines(eng::LogLevel::Error, {dbPath}), 1);
    for (auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().string().find(".damaged-"), std::string::npos) << entry.path();
    auto reopened = open();
    // The original content is still readable once the lock is gone, so the refused open changed
    // nothing.
    EXPECT_EQ(reopened->getString("key1"), std::string(300, 'b'));
}
