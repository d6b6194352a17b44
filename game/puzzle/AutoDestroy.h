#pragma once
// Removes its own object for good `duration` seconds after it starts.
#include "engine/core/App.h"

class AutoDestroy : public eng::Component {
public:
    void Start() override;
    float lifetime() const { return duration; }
    static void Reflect(eng::TypeBuilder<AutoDestroy>& t);

private:
    float duration = 5;  // seconds; set in the scene
};
