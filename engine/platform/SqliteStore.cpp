#include "engine/platform/SqliteStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <unordered_map>

#include "engine/core/Log.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "progress.db";
// Companion files SQLite keeps beside the database; they travel with it when it is set aside.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};
// How long an open waits for another connection to let go of the file.
constexpr int kOpenBusyMs = 1000;
// A write waits this long for another program's write (a few milliseconds when healthy); a game
// frame must not stall for longer. Retries of waiting values do not wait at all.
constexpr int kWriteBusyMs = 200;
// The last try to save waiting values when the store closes.
constexpr int kCloseBusyMs = 1000;
constexpr auto kRetryEvery = std::chrono::seconds(1);

// Result codes that mean the file itself is not a usable database (as opposed to locked, busy or
// not permitted: those leave the file where it is).
bool IsDamageCode(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || rc == SQLITE_IOERR_SHORT_READ ||
           primary == SQLITE_FORMAT;
}

// How the file at `path` may be opened, found before SQLite sees it so that a file we may not
// read is never taken for a damaged one.
enum class Access { Missing, ReadWrite, ReadOnly, Denied };
Access ProbeAccess(const std::string& path, std::string& why) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? Access::Missing : Access::Denied;
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        ::close(fd);
        return Access::ReadWrite;
    }
    int writeErr = errno;
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        ::close(fd);
        why = std::strerror(writeErr);
        return Access::ReadOnly;
    }
    why = std::strerror(errno);
    return Access::Denied;
}

std::string Quote(const std::string& s) {
    return "\"" + s + "\"";
}

// The integrity check may list hundreds of problems, one a line; a log line names the first few.
std::string FirstProblems(const std::string& report) {
    std::string out;
    size_t start = 0;
    for (int lines = 0; start < report.size() && lines < 3; ++lines) {
        size_t end = report.find('\n', start);
        if (end == std::string::npos) end = report.size();
        if (!out.empty()) out += "; ";
        out += report.substr(start, end - start);
        start = end + 1;
    }
    if (start < report.size()) out += "; ...";
    return out;
}

// Makes a new or renamed directory entry durable too, not only the file's contents.
void SyncFolderOf(const std::string& path) {
    std::string folder = fs::path(path).parent_path().string();
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::string LocalStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// One stored value. Values of other types (written by hand or by other programs) are listed but
// read as neither integer nor text.
struct StoredValue {
    enum class Kind { Int, Text, Other } kind = Kind::Other;
    long long number = 0;
    std::string text;
};

}  // namespace

struct SqliteStore::Impl {
    std::mutex mutex;
    sqlite3* db = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* all = nullptr;
    sqlite3_stmt* version = nullptr;
    std::string path;
    std::string setAside;
    std::string lastError;
    // Why the file cannot be written at the moment (read-only); empty when it can.
    std::string readOnlyReason;
    // Every row, read at open and again whenever another connection has committed: reads never
    // wait for the disk. Values not yet on disk are in `unsaved` too (an empty value: removed).
    std::unordered_map<std::string, StoredValue> mirror;
    std::map<std::string, std::optional<StoredValue>> unsaved;
    long long dataVersion = -1;
    std::chrono::steady_clock::time_point lastRetry{};

    ~Impl() {
        if (!unsaved.empty()) {
            FlushUnsaved(kCloseBusyMs);
            if (!unsaved.empty())
                Log::Error("Store: " + std::to_string(unsaved.size()) +
                           " changed values could not be saved to " + Quote(path) +
                           " and are lost: " + UnsavedList());
        }
        Close();
    }

    void Close() {
        for (sqlite3_stmt** s : {&set, &del, &all, &version}) {
            sqlite3_finalize(*s);
            *s = nullptr;
        }
        if (db) sqlite3_close_v2(db);
        db = nullptr;
    }

    std::string Message(int rc) const {
        return db ? std::string(sqlite3_errmsg(db)) : std::string(sqlite3_errstr(rc));
    }

    int Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

    // Runs a pragma that answers one text row.
    int PragmaText(const char* sql, std::string& answer) {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(st);
            if (rc == SQLITE_ROW) {
                auto* text = sqlite3_column_text(st, 0);
                answer = text ? reinterpret_cast<const char*>(text) : "";
                rc = SQLITE_OK;
            } else if (rc == SQLITE_DONE) {
                rc = SQLITE_OK;
            }
        }
        sqlite3_finalize(st);
        return rc;
    }

    enum class Outcome { Ready, Damaged, Failed };

    // Opens `path` and checks it is a sound database of ours. On Damaged or Failed the connection
    // is closed again and `reason` says why.
    Outcome TryOpen(std::string& reason) {
        std::string why;
        Access access = ProbeAccess(path, why);
        if (access == Access::Denied) {
            reason = "the file cannot be read (" + why + "); it is left as it is";
            return Outcome::Failed;
        }
        bool existed = access != Access::Missing;
        readOnlyReason = access == Access::ReadOnly ? "the file is read-only (" + why + ")" : "";
        int flags = access == Access::ReadOnly ? SQLITE_OPEN_READONLY
                                               : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        int rc = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) return Fail(rc, existed, reason);
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kOpenBusyMs);
        // Until the file is known to be sound, closing must not fold the write-ahead log into it:
        // a damaged file is set aside exactly as it was found.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

        std::string check;
        rc = PragmaText("PRAGMA quick_check", check);
        if (rc != SQLITE_OK) return Fail(rc, existed, reason);
        if (check != "ok") {
            reason = "integrity check: " + FirstProblems(check);
            Close();
            return Outcome::Damaged;
        }

        bool hasKv = false;
        Outcome schema = CheckSchema(reason, hasKv);
        if (schema != Outcome::Ready) {
            Close();
            return schema;
        }

        if (readOnlyReason.empty()) {
            std::string mode;
            rc = PragmaText("PRAGMA journal_mode=WAL", mode);
            if (rc != SQLITE_OK) return Fail(rc, existed, reason);
            if (mode != "wal")
                Log::Warning("Store: write-ahead log not available for " + Quote(path) +
                             ", using the " + mode + " journal");
            rc = Exec("PRAGMA synchronous=FULL");
            if (rc == SQLITE_OK)
                rc = Exec(
                    "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) "
                    "WITHOUT ROWID");
            if (rc == SQLITE_OK)
                rc = Prepare(
                    "INSERT INTO kv(key, value) VALUES(?1, ?2) "
                    "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                    &set);
            if (rc == SQLITE_OK) rc = Prepare("DELETE FROM kv WHERE key = ?1", &del);
            hasKv = true;
        }
        if (rc == SQLITE_OK) rc = Prepare("PRAGMA data_version", &version);
        if (rc == SQLITE_OK && hasKv) rc = Prepare("SELECT key, value FROM kv", &all);
        if (rc == SQLITE_OK) rc = LoadMirror();
        if (rc != SQLITE_OK) return Fail(rc, existed, reason);
        if (!existed) SyncFolderOf(path);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        sqlite3_busy_timeout(db, kWriteBusyMs);
        return Outcome::Ready;
    }

    Outcome Fail(int rc, bool existed, std::string& reason) {
        reason = Message(rc);
        Close();
        return existed && IsDamageCode(rc) ? Outcome::Damaged : Outcome::Failed;
    }

    int Prepare(const char* sql, sqlite3_stmt** st) {
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, st, nullptr);
    }

    // An empty file is fine (the table is created); otherwise exactly our one table is expected,
    // with its key as the primary key (without one, keys could repeat and writes cannot work).
    Outcome CheckSchema(std::string& reason, bool& hasKv) {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(
            db, "SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'", -1, &st,
            nullptr);
        std::string foreign;
        while (rc == SQLITE_OK || rc == SQLITE_ROW) {
            if ((rc = sqlite3_step(st)) != SQLITE_ROW) break;
            std::string type = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            if (type == "table" && name == "kv")
                hasKv = true;
            else if (foreign.empty())
                foreign = type + " " + name;
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) {
            reason = Message(rc);
            return IsDamageCode(rc) ? Outcome::Damaged : Outcome::Failed;
        }
        if (!foreign.empty()) {
            reason = "unexpected " + foreign;
            return Outcome::Damaged;
        }
        if (!hasKv) return Outcome::Ready;

        // Each column as "name" or "name*" for a primary-key column.
        std::vector<std::string> columns;
        rc = sqlite3_prepare_v2(db, "PRAGMA table_info(kv)", -1, &st, nullptr);
        while (rc == SQLITE_OK || rc == SQLITE_ROW) {
            if ((rc = sqlite3_step(st)) != SQLITE_ROW) break;
            std::string column = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            if (sqlite3_column_int(st, 5) != 0) column += "*";
            columns.push_back(column);
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) {
            reason = Message(rc);
            return IsDamageCode(rc) ? Outcome::Damaged : Outcome::Failed;
        }
        if (columns != std::vector<std::string>{"key*", "value"}) {
            reason = columns.size() == 2 && columns[0] == "key" && columns[1] == "value"
                         ? "table kv has no primary key"
                         : "table kv has unexpected columns";
            return Outcome::Damaged;
        }
        return Outcome::Ready;
    }

    // Renames the file and its companions to a free "<path>.damaged-<stamp>" name.
    bool SetAside(std::string& aside) {
        std::string base = path + ".damaged-" + LocalStamp();
        aside = base;
        std::error_code ec;
        for (int n = 2; fs::exists(aside, ec) || fs::exists(aside + "-wal", ec); ++n)
            aside = base + "-" + std::to_string(n);
        fs::rename(path, aside, ec);
        if (ec) {
            Log::Error("Store: could not move the damaged file " + Quote(path) + " to " +
                       Quote(aside) + ": " + ec.message());
            return false;
        }
        for (const char* suffix : kCompanions) {
            std::string from = path + suffix;
            if (!fs::exists(from, ec)) continue;
            fs::rename(from, aside + suffix, ec);
            if (ec) {
                // A stale companion must not be read with the fresh file.
                Log::Error("Store: could not move " + Quote(from) + " aside: " + ec.message());
                fs::remove(from, ec);
            }
        }
        SyncFolderOf(path);
        return true;
    }

    void BindKey(sqlite3_stmt* st, const std::string& key) {
        sqlite3_bind_text64(st, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }

    int LoadMirror() {
        mirror.clear();
        if (!all) return SQLITE_OK;
        int rc;
        while ((rc = sqlite3_step(all)) == SQLITE_ROW) {
            auto* key = reinterpret_cast<const char*>(sqlite3_column_text(all, 0));
            StoredValue v;
            switch (sqlite3_column_type(all, 1)) {
                case SQLITE_INTEGER:
                    v.kind = StoredValue::Kind::Int;
                    v.number = sqlite3_column_int64(all, 1);
                    break;
                case SQLITE_TEXT:
                    v.kind = StoredValue::Kind::Text;
                    break;
                default:
                    v.kind = StoredValue::Kind::Other;
                    break;
            }
            if (v.kind != StoredValue::Kind::Int) {
                auto* text = reinterpret_cast<const char*>(sqlite3_column_text(all, 1));
                if (text) v.text.assign(text, static_cast<size_t>(sqlite3_column_bytes(all, 1)));
            }
            if (key)
                mirror[std::string(key, static_cast<size_t>(sqlite3_column_bytes(all, 0)))] =
                    std::move(v);
        }
        sqlite3_reset(all);
        // What waits to be written is newer than what the file holds.
        for (auto& [k, v] : unsaved) {
            if (v)
                mirror[k] = *v;
            else
                mirror.erase(k);
        }
        if (rc != SQLITE_DONE) return rc;
        return ReadVersion(dataVersion);
    }

    int ReadVersion(long long& out) {
        int rc = sqlite3_step(version);
        if (rc == SQLITE_ROW) out = sqlite3_column_int64(version, 0);
        sqlite3_reset(version);
        return rc == SQLITE_ROW ? SQLITE_OK : rc;
    }

    // Reads the file again when another connection has committed since it was last read, so
    // that two programs on one data folder never write back a stale balance.
    void Refresh() {
        if (!db || !version) return;
        long long now = 0;
        if (ReadVersion(now) != SQLITE_OK || now == dataVersion) return;
        if (int rc = LoadMirror(); rc != SQLITE_OK)
            Log::Warning("Store: could not read the changes another program made to " +
                         Quote(path) + ": " + Message(rc));
    }

    // Before any call: what waits in memory is tried again now and then, and changes by other
    // programs are picked up.
    void Touch() {
        if (!unsaved.empty() && std::chrono::steady_clock::now() - lastRetry >= kRetryEvery)
            FlushUnsaved(0);
        Refresh();
    }

    std::string UnsavedList() const {
        std::string out;
        for (auto& [k, v] : unsaved) {
            if (out.size() > 200) return out + ", ...";
            out += (out.empty() ? "" : ", ") + Quote(k);
        }
        return out;
    }

    // Writes one key (or removes it, for an empty value) in its own transaction, re-reading the
    // file inside it when another program changed it. Returns an empty string or the reason.
    std::string WriteOne(const std::string& key, const std::optional<StoredValue>& v) {
        if ((!db || !readOnlyReason.empty()) && !Reopen())
            return readOnlyReason.empty() ? "the file could not be opened again" : readOnlyReason;
        int rc = Exec("BEGIN IMMEDIATE");
        if (rc != SQLITE_OK) return Message(rc);
        Refresh();
        sqlite3_stmt* st = v ? set : del;
        BindKey(st, key);
        if (v && v->kind == StoredValue::Kind::Int)
            sqlite3_bind_int64(st, 2, v->number);
        else if (v)
            sqlite3_bind_text64(st, 2, v->text.data(), v->text.size(), SQLITE_TRANSIENT,
                                SQLITE_UTF8);
        rc = sqlite3_step(st);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        if (rc == SQLITE_DONE) rc = Exec("COMMIT");
        std::string why = rc == SQLITE_DONE || rc == SQLITE_OK ? "" : Message(rc);
        if (!why.empty()) {
            Exec("ROLLBACK");
            return why;
        }
        // Our own commit changes nothing another program did.
        ReadVersion(dataVersion);
        return {};
    }

    // A file that was read-only may have been made writable since.
    bool Reopen() {
        std::string why;
        for (const char* suffix : {"", "-wal", "-shm"}) {
            Access a = ProbeAccess(path + suffix, why);
            if (a != Access::ReadWrite && !(*suffix && a == Access::Missing)) return false;
        }
        Close();
        std::string reason;
        if (TryOpen(reason) == Outcome::Ready) return true;
        // The file was usable at open; it is not set aside in the middle of a run.
        Log::Warning("Store: could not open " + Quote(path) + " again: " + reason);
        return false;
    }

    // A change: in memory at once, then on disk. A change the file refuses waits in memory for
    // the run and is retried; the first refusal of each key is logged.
    void Change(const std::string& key, std::optional<StoredValue> v) {
        Touch();
        if (v)
            mirror[key] = *v;
        else
            mirror.erase(key);
        bool known = unsaved.count(key) > 0;
        unsaved[key] = v;
        // While earlier values wait (a lock that is not going away), a write does not wait.
        if (db) sqlite3_busy_timeout(db, unsaved.size() > 1 ? 0 : kWriteBusyMs);
        std::string why = WriteOne(key, v);
        if (db) sqlite3_busy_timeout(db, kWriteBusyMs);
        if (why.empty()) {
            unsaved.erase(key);
            return;
        }
        lastError = std::string("could not ") + (v ? "write " : "delete ") + Quote(key) + " in " +
                    Quote(path) + ": " + why;
        if (!known)
            Log::Error("Store: " + lastError +
                       "; the value is kept in memory for this run and saved when the file "
                       "can be written");
    }

    void FlushUnsaved(int busyMs) {
        lastRetry = std::chrono::steady_clock::now();
        if (db) sqlite3_busy_timeout(db, busyMs);
        size_t before = unsaved.size();
        for (auto it = unsaved.begin(); it != unsaved.end();) {
            std::string why = WriteOne(it->first, it->second);
            if (why.empty()) {
                it = unsaved.erase(it);
            } else {
                lastError =
                    "could not save " + Quote(it->first) + " in " + Quote(path) + ": " + why;
                ++it;
            }
            if (!db || !readOnlyReason.empty()) break;
        }
        if (db) sqlite3_busy_timeout(db, kWriteBusyMs);
        if (unsaved.size() < before)
            Log::Info("Store: saved " + std::to_string(before - unsaved.size()) +
                      " values that had waited in memory to " + Quote(path) +
                      (unsaved.empty() ? "" : "; still waiting: " + UnsavedList()));
    }

    const StoredValue* Find(const std::string& key) const {
        auto it = mirror.find(key);
        return it == mirror.end() ? nullptr : &it->second;
    }
};

SqliteStore::SqliteStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SqliteStore::~SqliteStore() = default;

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::string& path) {
    auto impl = std::make_unique<Impl>();
    impl->path = path;
    std::string reason;
    Impl::Outcome outcome = impl->TryOpen(reason);
    if (outcome == Impl::Outcome::Damaged) {
        std::string aside;
        if (!impl->SetAside(aside)) return nullptr;
        Log::Warning("Store: " + Quote(path) + " is damaged (" + reason + "); moved it to " +
                     Quote(aside) + " and started a fresh store");
        impl->setAside = aside;
        outcome = impl->TryOpen(reason);
    }
    if (outcome != Impl::Outcome::Ready) {
        Log::Error("Store: could not open " + Quote(path) + ": " + reason);
        return nullptr;
    }
    if (!impl->readOnlyReason.empty())
        Log::Warning("Store: " + Quote(path) + " cannot be written: " + impl->readOnlyReason +
                     "; changes are kept in memory for this run and saved when it can be");
    return std::unique_ptr<SqliteStore>(new SqliteStore(std::move(impl)));
}

std::optional<long long> SqliteStore::getInt(const std::string& key) {
    std::lock_guard lock(impl_->mutex);
    impl_->Touch();
    const StoredValue* v = impl_->Find(key);
    if (!v || v->kind != StoredValue::Kind::Int) return std::nullopt;
    return v->number;
}

std::optional<std::string> SqliteStore::getString(const std::string& key) {
    std::lock_guard lock(impl_->mutex);
    impl_->Touch();
    const StoredValue* v = impl_->Find(key);
    if (!v || v->kind != StoredValue::Kind::Text) return std::nullopt;
    return v->text;
}

void SqliteStore::setInt(const std::string& key, long long value) {
    std::lock_guard lock(impl_->mutex);
    impl_->Change(key, StoredValue{StoredValue::Kind::Int, value, {}});
}

void SqliteStore::setString(const std::string& key, const std::string& value) {
    std::lock_guard lock(impl_->mutex);
    impl_->Change(key, StoredValue{StoredValue::Kind::Text, 0, value});
}

bool SqliteStore::has(const std::string& key) {
    std::lock_guard lock(impl_->mutex);
    impl_->Touch();
    return impl_->Find(key) != nullptr;
}

void SqliteStore::remove(const std::string& key) {
    std::lock_guard lock(impl_->mutex);
    impl_->Touch();
    if (!impl_->Find(key)) return;
    impl_->Change(key, std::nullopt);
}

std::vector<std::pair<std::string, std::string>> SqliteStore::dump() {
    std::lock_guard lock(impl_->mutex);
    impl_->Touch();
    std::vector<std::pair<std::string, std::string>> out;
    out.reserve(impl_->mirror.size());
    for (auto& [key, v] : impl_->mirror)
        out.emplace_back(key, v.kind == StoredValue::Kind::Int ? std::to_string(v.number) : v.text);
    std::sort(out.begin(), out.end());
    return out;
}

StoreHealth SqliteStore::health() {
    std::lock_guard lock(impl_->mutex);
    StoreHealth h;
    h.file = impl_->path;
    for (auto& [k, v] : impl_->unsaved)
        h.unsaved.push_back(k);
    if (!impl_->unsaved.empty())
        h.problem = impl_->lastError.empty() ? impl_->readOnlyReason : impl_->lastError;
    else
        h.problem = impl_->readOnlyReason;
    return h;
}

bool SqliteStore::retryUnsaved() {
    std::lock_guard lock(impl_->mutex);
    impl_->FlushUnsaved(0);
    return impl_->unsaved.empty();
}

const std::string& SqliteStore::path() const {
    return impl_->path;
}
const std::string& SqliteStore::setAsidePath() const {
    return impl_->setAside;
}
const std::string& SqliteStore::lastError() const {
    return impl_->lastError;
}

std::unique_ptr<KeyValueStore> OpenStore(const std::string& folder) {
    if (folder.empty()) {
        Log::Error("Store: no data folder; progress is kept in memory for this run only");
        return MakeMemoryStore("no data folder: progress is kept in memory for this run only");
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        std::string problem = "could not create the data folder " + Quote(folder) + ": " +
                              ec.message() + "; progress is kept in memory for this run only";
        Log::Error("Store: " + problem);
        return MakeMemoryStore(problem);
    }
    auto store = SqliteStore::Open((fs::path(folder) / kFileName).string());
    if (!store) {
        Log::Error("Store: progress is kept in memory for this run only");
        return MakeMemoryStore("could not open " + Quote((fs::path(folder) / kFileName).string()) +
                               ": progress is kept in memory for this run only");
    }
    return store;
}

}  // namespace eng
