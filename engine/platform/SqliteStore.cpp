#include "engine/platform/SqliteStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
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
// How long an open or a write waits for another connection to let go of the file.
constexpr int kBusyTimeoutMs = 3000;

// Result codes that mean the file itself is not a usable database (as opposed to locked or busy).
bool IsDamageCode(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_CANTOPEN ||
           rc == SQLITE_IOERR_SHORT_READ || primary == SQLITE_FORMAT;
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
    std::string path;
    std::string setAside;
    std::string lastError;
    // Every row, read once at open: reads never touch the file. Writes reach the file first and
    // the mirror only once committed, so the two never disagree.
    std::unordered_map<std::string, StoredValue> mirror;

    ~Impl() { Close(); }

    void Close() {
        for (sqlite3_stmt** s : {&set, &del, &all}) {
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
        std::error_code ec;
        bool existed = fs::is_regular_file(path, ec);
        int rc = sqlite3_open_v2(path.c_str(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        if (rc != SQLITE_OK) return Fail(rc, existed, reason);
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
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

        Outcome schema = CheckSchema(reason);
        if (schema != Outcome::Ready) {
            Close();
            return schema;
        }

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
        if (rc == SQLITE_OK) rc = Prepare("SELECT key, value FROM kv", &all);
        if (rc == SQLITE_OK) rc = LoadMirror();
        if (rc != SQLITE_OK) return Fail(rc, existed, reason);
        if (!existed) SyncFolderOf(path);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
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

    // An empty file is fine (the table is created); otherwise exactly our one table is expected.
    Outcome CheckSchema(std::string& reason) {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(
            db, "SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'", -1, &st,
            nullptr);
        bool hasKv = false;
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

        std::vector<std::string> columns;
        rc = sqlite3_prepare_v2(db, "PRAGMA table_info(kv)", -1, &st, nullptr);
        while (rc == SQLITE_OK || rc == SQLITE_ROW) {
            if ((rc = sqlite3_step(st)) != SQLITE_ROW) break;
            columns.push_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) {
            reason = Message(rc);
            return IsDamageCode(rc) ? Outcome::Damaged : Outcome::Failed;
        }
        if (columns != std::vector<std::string>{"key", "value"}) {
            reason = "table kv has unexpected columns";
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

    void Failed(const char* action, const std::string& key, int rc) {
        lastError = std::string("could not ") + action + " " + Quote(key) + " in " + Quote(path) +
                    ": " + Message(rc);
        Log::Error("Store: " + lastError);
    }

    void BindKey(sqlite3_stmt* st, const std::string& key) {
        sqlite3_bind_text64(st, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }

    // Steps a bound write statement to completion; the statement's own implicit transaction is
    // committed (and synced) when it returns. False, logged, when it failed.
    bool RunWrite(sqlite3_stmt* st, const char* action, const std::string& key) {
        int rc = sqlite3_step(st);
        if (rc != SQLITE_DONE) Failed(action, key, rc);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        return rc == SQLITE_DONE;
    }

    int LoadMirror() {
        mirror.clear();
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
            mirror[std::string(key, static_cast<size_t>(sqlite3_column_bytes(all, 0)))] =
                std::move(v);
        }
        sqlite3_reset(all);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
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
    return std::unique_ptr<SqliteStore>(new SqliteStore(std::move(impl)));
}

std::optional<long long> SqliteStore::getInt(const std::string& key) {
    std::lock_guard lock(impl_->mutex);
    const StoredValue* v = impl_->Find(key);
    if (!v || v->kind != StoredValue::Kind::Int) return std::nullopt;
    return v->number;
}

std::optional<std::string> SqliteStore::getString(const std::string& key) {
    std::lock_guard lock(impl_->mutex);
    const StoredValue* v = impl_->Find(key);
    if (!v || v->kind != StoredValue::Kind::Text) return std::nullopt;
    return v->text;
}

void SqliteStore::setInt(const std::string& key, long long value) {
    std::lock_guard lock(impl_->mutex);
    impl_->BindKey(impl_->set, key);
    sqlite3_bind_int64(impl_->set, 2, value);
    if (impl_->RunWrite(impl_->set, "write", key))
        impl_->mirror[key] = StoredValue{StoredValue::Kind::Int, value, {}};
}

void SqliteStore::setString(const std::string& key, const std::string& value) {
    std::lock_guard lock(impl_->mutex);
    impl_->BindKey(impl_->set, key);
    sqlite3_bind_text64(impl_->set, 2, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (impl_->RunWrite(impl_->set, "write", key))
        impl_->mirror[key] = StoredValue{StoredValue::Kind::Text, 0, value};
}

bool SqliteStore::has(const std::string& key) {
    std::lock_guard lock(impl_->mutex);
    return impl_->Find(key) != nullptr;
}

void SqliteStore::remove(const std::string& key) {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->Find(key)) return;
    impl_->BindKey(impl_->del, key);
    if (impl_->RunWrite(impl_->del, "delete", key)) impl_->mirror.erase(key);
}

std::vector<std::pair<std::string, std::string>> SqliteStore::dump() {
    std::lock_guard lock(impl_->mutex);
    std::vector<std::pair<std::string, std::string>> out;
    out.reserve(impl_->mirror.size());
    for (auto& [key, v] : impl_->mirror)
        out.emplace_back(key, v.kind == StoredValue::Kind::Int ? std::to_string(v.number) : v.text);
    std::sort(out.begin(), out.end());
    return out;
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
        return MakeMemoryStore();
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        Log::Error("Store: could not create the data folder " + Quote(folder) + ": " +
                   ec.message() + "; progress is kept in memory for this run only");
        return MakeMemoryStore();
    }
    auto store = SqliteStore::Open((fs::path(folder) / kFileName).string());
    if (!store) {
        Log::Error("Store: progress is kept in memory for this run only");
        return MakeMemoryStore();
    }
    return store;
}

}  // namespace eng
