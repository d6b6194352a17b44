#pragma once
// The persistent key-value store behind progress and settings. Reads take a default for a missing
// key; every write is durable before it returns.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace eng {

// Where a store keeps its values and what it could not save, for reports.
struct StoreHealth {
    std::string file;                  // empty: kept in memory only
    std::string problem;               // why values are or may be lost; empty when none
    std::vector<std::string> unsaved;  // keys changed in memory but not yet on disk, sorted
};

class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;
    virtual std::optional<long long> getInt(const std::string& key) = 0;
    virtual std::optional<std::string> getString(const std::string& key) = 0;
    virtual void setInt(const std::string& key, long long value) = 0;
    virtual void setString(const std::string& key, const std::string& value) = 0;
    virtual bool has(const std::string& key) = 0;
    virtual void remove(const std::string& key) = 0;
    // Every key with its value as text, for reports.
    virtual std::vector<std::pair<std::string, std::string>> dump() = 0;
    virtual StoreHealth health() = 0;
};

// In-memory store for tests and for runs without a data folder; `problem` (when not empty) says
// why progress is not kept, for the report.
std::unique_ptr<KeyValueStore> MakeMemoryStore(std::string problem = {});

// The running app's store, in the shape the game uses it.
namespace Prefs {
int GetInt(const std::string& key, int defaultValue = 0);
void SetInt(const std::string& key, int value);
std::string GetString(const std::string& key, const std::string& defaultValue = "");
void SetString(const std::string& key, const std::string& value);
bool HasKey(const std::string& key);
void DeleteKey(const std::string& key);
}  // namespace Prefs

}  // namespace eng
