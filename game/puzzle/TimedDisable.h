#pragma once
// Deactivates its own object `Disabletime` seconds after its first start.
#include "engine/core/App.h"

class TimedDisable : public eng::Component {
public:
    float Disabletime = 0;  // seconds

    void Start() override;
    void DiasableIt();
    static void Reflect(eng::TypeBuilder<TimedDisable>& t);
};
