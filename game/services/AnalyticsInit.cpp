#include "game/services/AnalyticsInit.h"

#include "engine/platform/Analytics.h"

ENG_COMPONENT(AnalyticsInit)

void AnalyticsInit::Reflect(eng::TypeBuilder<AnalyticsInit>&) {}

void AnalyticsInit::Start() {
    auto& analytics = eng::App::current().Get<eng::Analytics>();
    // The service outlives this component; the answer only needs the service.
    analytics.CheckAndFixDependencies(
        [&analytics](eng::DependencyStatus) { analytics.SetCollectionEnabled(true); });
}
