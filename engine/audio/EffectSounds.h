#pragma once
// Sounds of visual effects, played from objects of their own: a loop that runs until it is
// stopped, and a one-off that removes its object when the clip has ended.
#include <string>

#include "engine/core/Object.h"

namespace eng {

class EffectSounds {
public:
    // A looping clip on a new object at `position` under `parent` (or at the root). Null when the
    // clip is unknown. Stop it with StopLoop.
    static Object* PlayLoopAt(const std::string& clip, Vec3 position, Transform* parent);
    static void StopLoop(Object* loop);
    // One play of a clip from a new object at `position`; the object goes when the clip ends.
    static void PlayAt(const std::string& clip, Vec3 position);
};

}  // namespace eng
