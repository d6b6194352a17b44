#pragma once
// How the program learns that a level has ended: the game's overlay sets a probe that answers
// "won", "lost" or "none" (the end-of-level page has opened, or not yet). Reset when an app
// starts; the probe must check its own references (it may outlive the scene that set it).
#include <functional>
#include <string>

namespace eng {

class OutcomeProbe {
public:
    static void Set(std::function<std::string()> probe);
    static void Clear();
    // "won", "lost" or "none" ("none" when no probe is set or it answers something else).
    static std::string Get();
};

}  // namespace eng
