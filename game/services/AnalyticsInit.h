#pragma once
// Starts the analytics service when its scene starts: asks it to check its dependencies and,
// when the check answers, whatever the answer, switches data collection on.
#include "engine/core/App.h"

class AnalyticsInit : public eng::Component {
public:
    void Start() override;

    static void Reflect(eng::TypeBuilder<AnalyticsInit>& t);
};
