/*
 * Events are kept in memory and, when a log path is set, appended to that file as JSON lines.
 * LogEvent works only while collection is on, but a change of that switch is logged in both
 * directions. A dependency check is queued with the status and frame number of the moment it was
 * asked for, and Frame calls it back on a later frame.
 */
#include "engine/platform/Analytics.h"

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>

namespace eng {

Analytics::Analytics(App& app) : app_(app) {}

void Analytics::CheckAndFixDependencies(DependenciesReady dependenciesReady) {
    ++checks_;
    // The status is stored with the check, so a later setDependencyStatus does not alter one
    // already waiting.
    pending_.push_back({std::move(dependenciesReady), status_, app_.frameCount()});
}

void Analytics::SetCollectionEnabled(bool on) {
    if (on == collectionEnabled_) return;
    collectionEnabled_ = on;
    Append(on ? "collection_on" : "collection_off", {});
}

void Analytics::LogEvent(const std::string& name,
                         std::vector<std::pair<std::string, std::string>> parameters) {
    if (!collectionEnabled_) return;
    // Comes first because the next line moves the parameters away.
    Append(name, parameters);
    events_.push_back({name, std::move(parameters), app_.time()});
}

void Analytics::Append(const std::string& name,
                       const std::vector<std::pair<std::string, std::string>>& parameters) {
    if (logFile_.empty()) return;
    nlohmann::json line{{"event", name},
                        {"gameTime", app_.time()},
                        {"unixTime", std::chrono::duration_cast<std::chrono::seconds>(
                                         std::chrono::system_clock::now().time_since_epoch())
                                         .count()}};
    nlohmann::json params = nlohmann::json::object();
    for (auto& [k, v] : parameters)
        params[k] = v;
    if (!parameters.empty()) line["parameters"] = params;
    std::ofstream out(logFile_, std::ios::app | std::ios::binary);
    // The replace handler swaps invalid UTF-8 for a replacement character, where the default one
    // would throw.
    out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    // Only the warning is limited to once; later events still try the file.
    if (!out && !logFailed_) {
        logFailed_ = true;
        Log::Warning("Analytics: cannot write " + logFile_ + "; events stay in memory");
    }
}

void Analytics::Frame(float) {
    if (pending_.empty()) return;
    int now = app_.frameCount();
    std::vector<Pending> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->frame != now) {
            // Taken out of pending_ before a callback runs, since a new check appends to pending_
            // and could invalidate the iterator.
            due.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    // A callback may start another check; it waits for the frame after.
    for (auto& p : due)
        if (p.callback) p.callback(p.status);
}

}  // namespace eng
