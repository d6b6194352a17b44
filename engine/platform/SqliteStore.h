#pragma once
// The progress store on disk: one SQLite file of keys with integer or text values. Every write is
// its own transaction, committed to the write-ahead log with a full sync before it returns, so a
// crash or power cut loses nothing already written. A damaged file found at open is set aside
// beside the original (never deleted) and a fresh store starts. A write the file refuses
// (read-only, locked by another program, disk full) is kept in memory for the run and retried; a
// change made by another program on the same file is seen at the next read.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Store.h"

namespace eng {

class SqliteStore : public KeyValueStore {
public:
    // Opens the database file at `path`, creating it (not its folder) when missing. A damaged
    // file, or one whose table the game cannot use, is renamed to
    // "<path>.damaged-<YYYYMMDD-HHMMSS>" with its -wal and -shm files, a warning names both paths,
    // and a fresh file is started. Returns null (with an error logged) only when no database can be
    // used at `path` at all: a file we may not read, or one locked by another program, is left
    // where it is. A file that can be read but not written opens with its values; writes then wait
    // in memory.
    static std::unique_ptr<SqliteStore> Open(const std::string& path);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    // A value is read back only as the type it was written as: an integer read as text is empty.
    std::optional<long long> getInt(const std::string& key) override;
    std::optional<std::string> getString(const std::string& key) override;
    void setInt(const std::string& key, long long value) override;
    void setString(const std::string& key, const std::string& value) override;
    bool has(const std::string& key) override;
    void remove(const std::string& key) override;
    // Sorted by key.
    std::vector<std::pair<std::string, std::string>> dump() override;
    StoreHealth health() override;

    // Writes what waits in memory now (also tried at most once a second by any other call).
    // True when nothing waits any more.
    bool retryUnsaved();

    const std::string& path() const;
    // Where a damaged file found at open was moved; empty when the file was sound.
    const std::string& setAsidePath() const;
    // The last failed read or write since open (also logged as an error); empty when none.
    const std::string& lastError() const;

private:
    struct Impl;
    explicit SqliteStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// The store of a data folder: "<folder>/progress.db", the folder created when missing. Falls back
// to a memory store (with an error logged) when the folder is empty or no file can be used, so the
// game still runs.
std::unique_ptr<KeyValueStore> OpenStore(const std::string& folder);

}  // namespace eng
