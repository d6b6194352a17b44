#pragma once
// The analytics service, kept on the device: events are recorded in a list that tests and reports
// read and, when a log file is set (the program puts "analytics.log" in the data folder), appended
// to it one JSON line each. Data collection starts off and records nothing until it is switched
// on.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/App.h"

namespace eng {

enum class DependencyStatus { Available, Unavailable };

struct AnalyticsEvent {
    std::string name;
    std::vector<std::pair<std::string, std::string>> parameters;
    double time = 0;  // game seconds
};

class Analytics : public System {
public:
    using DependenciesReady = std::function<void(DependencyStatus)>;

    explicit Analytics(App& app);

    // Checks (and would fix) what the service needs; `dependenciesReady` is called on the next
    // frame with the outcome.
    void CheckAndFixDependencies(DependenciesReady dependenciesReady);
    // Switching collection on or off is itself a line of the log file.
    void SetCollectionEnabled(bool on);
    // Empty: events stay in memory only.
    void setLogFile(std::string path) { logFile_ = std::move(path); }
    bool collectionEnabled() const { return collectionEnabled_; }
    // Recorded only while collection is on.
    void LogEvent(const std::string& name,
                  std::vector<std::pair<std::string, std::string>> parameters = {});
    const std::vector<AnalyticsEvent>& events() const { return events_; }

    // Test hook: the outcome the next dependency checks report.
    void setDependencyStatus(DependencyStatus status) { status_ = status; }
    int dependencyChecks() const { return checks_; }

    void Frame(float dt) override;

private:
    void Append(const std::string& name,
                const std::vector<std::pair<std::string, std::string>>& parameters);

    struct Pending {
        DependenciesReady callback;
        DependencyStatus status;
        int frame;  // called once a later frame runs
    };

    App& app_;
    bool collectionEnabled_ = false;
    DependencyStatus status_ = DependencyStatus::Available;
    std::vector<Pending> pending_;
    std::vector<AnalyticsEvent> events_;
    int checks_ = 0;
    std::string logFile_;
    bool logFailed_ = false;  // warned once
};

}  // namespace eng
