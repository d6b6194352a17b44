#pragma once
// A magic hole: its component sits on the entry object named "Start_Posi"; the characters' own
// contact rules teleport them to EndPoint.
#include "engine/core/App.h"
#include "engine/core/Static.h"

class MagicHole : public eng::Component {
public:
    static inline eng::StaticRef<MagicHole> instance;
    eng::Ref<eng::Transform> EntryPoint;  // read by nothing
    eng::Ref<eng::Transform> EndPoint;    // the exit

    void Start() override;
    static void Reflect(eng::TypeBuilder<MagicHole>& t);
};
