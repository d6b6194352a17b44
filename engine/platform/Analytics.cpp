#include "engine/platform/Analytics.h"

namespace eng {

Analytics::Analytics(App& app) : app_(app) {}

void Analytics::CheckAndFixDependencies(DependenciesReady dependenciesReady) {
    ++checks_;
    pending_.push_back({std::move(dependenciesReady), status_, app_.frameCount()});
}

void Analytics::LogEvent(const std::string& name,
                         std::vector<std::pair<std::string, std::string>> parameters) {
    if (!collectionEnabled_) return;
    events_.push_back({name, std::move(parameters), app_.time()});
}

void Analytics::Frame(float) {
    if (pending_.empty()) return;
    int now = app_.frameCount();
    std::vector<Pending> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->frame != now) {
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
