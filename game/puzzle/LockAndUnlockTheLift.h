#pragma once
// A lift's companion lock: the lift is unlocked while this object is active and locked while it
// is inactive. Pins and lifts switch it through their enable and disable lists.
#include "engine/core/App.h"

class LiftController;

class LockAndUnlockTheLift : public eng::Component {
public:
    eng::Ref<LiftController> LiftReff;  // required
    bool Disableit = false;             // deactivate this object when it starts

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(eng::TypeBuilder<LockAndUnlockTheLift>& t);
};
