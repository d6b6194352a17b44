#pragma once
// The analytics service, kept on the device: events are recorded in a list that tests and reports
// read. Data collection starts off and records nothing until it is switched on.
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
    void SetCollectionEnabled(bool on) { collectionEnabled_ = on; }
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
};

}  // namespace eng
