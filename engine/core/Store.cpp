/*
 * Keeps integers and strings in a map in memory, and gives the game free functions over the
 * running app's store. The Prefs functions hold no state: each call asks the current app for its
 * store, whichever kind that is, and the getters turn a missing result into the caller's default.
 */
#include "engine/core/Store.h"

#include <climits>
#include <map>
#include <variant>

#include "engine/core/App.h"

namespace eng {

namespace {
class MemoryStore : public KeyValueStore {
public:
    explicit MemoryStore(std::string problem) : problem_(std::move(problem)) {}
    std::optional<long long> getInt(const std::string& key) override {
        auto it = values_.find(key);
        // Reads are strict about type and never convert: after setString("n", "5"), getInt("n") is
        // empty although has("n") is true.
        if (it == values_.end() || !std::holds_alternative<long long>(it->second))
            return std::nullopt;
        return std::get<long long>(it->second);
    }
    std::optional<std::string> getString(const std::string& key) override {
        auto it = values_.find(key);
        if (it == values_.end() || !std::holds_alternative<std::string>(it->second))
            return std::nullopt;
        return std::get<std::string>(it->second);
    }
    // Assigning replaces the old value and its type, so a key holds either a number or a text, not
    // both.
    void setInt(const std::string& key, long long v) override { values_[key] = v; }
    void setString(const std::string& key, const std::string& v) override { values_[key] = v; }
    bool has(const std::string& key) override { return values_.count(key) > 0; }
    void remove(const std::string& key) override { values_.erase(key); }
    std::vector<std::pair<std::string, std::string>> dump() override {
        std::vector<std::pair<std::string, std::string>> out;
        // The map iterates in key order, so the report comes out sorted.
        for (auto& [k, v] : values_)
            out.emplace_back(k, std::holds_alternative<long long>(v)
                                    ? std::to_string(std::get<long long>(v))
                                    : std::get<std::string>(v));
        return out;
    }

    // `file` stays empty to mark a store without a disk file; `unsaved` is empty too, so only
    // `problem` tells of lost values.
    StoreHealth health() override { return {{}, problem_, {}}; }

private:
    std::string problem_;
    std::map<std::string, std::variant<long long, std::string>> values_;
};
}  // namespace

std::unique_ptr<KeyValueStore> MakeMemoryStore(std::string problem) {
    return std::make_unique<MemoryStore>(std::move(problem));
}

namespace Prefs {
int GetInt(const std::string& key, int defaultValue) {
    auto v = App::current().store().getInt(key);
    if (!v) return defaultValue;
    // Stores hold long long, so the value is clamped before the cast: with a 32-bit int,
    // 3000000000 reads as 2147483647 instead of a wrapped number.
    if (*v > INT_MAX) return INT_MAX;
    if (*v < INT_MIN) return INT_MIN;
    return static_cast<int>(*v);
}
void SetInt(const std::string& key, int value) {
    App::current().store().setInt(key, value);
}
std::string GetString(const std::string& key, const std::string& defaultValue) {
    auto v = App::current().store().getString(key);
    // A stored empty string is returned as it is; the default stands in only when the store has no
    // string for the key.
    return v ? *v : defaultValue;
}
void SetString(const std::string& key, const std::string& value) {
    App::current().store().setString(key, value);
}
bool HasKey(const std::string& key) {
    return App::current().store().has(key);
}
void DeleteKey(const std::string& key) {
    App::current().store().remove(key);
}
}  // namespace Prefs

}  // namespace eng
