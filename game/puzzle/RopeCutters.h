#pragma once
// Something the player taps to cut a rope: the rope is the Ropes on the parent of `Object`.
// A cutter cuts once.
#include "engine/core/App.h"

class RopeCutters : public eng::Component {
public:
    eng::Ref<eng::Transform> Object;  // its parent carries the Ropes to cut

    void OnPointerDown(const eng::PointerEvent& e) override;
    bool hasCut() const { return cut_; }

    static void Reflect(eng::TypeBuilder<RopeCutters>& t);

private:
    bool cut_ = false;
};
