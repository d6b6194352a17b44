#pragma once
// On a poison gas cloud: removes the cloud once it has claimed a victim.
#include "engine/core/App.h"

class GasPoison : public eng::Component {
public:
    bool isOnce = false;  // removal started

    static constexpr float kRemoveDelay = 0.2f;  // seconds

    // Run on the contact component that the gas reached.
    eng::Routine DestroyGradually();

    static void Reflect(eng::TypeBuilder<GasPoison>& t);
};
