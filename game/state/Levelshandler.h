#pragma once
// Level selection: every level is one inactive object of the gameplay scene; on creation the
// handler activates exactly the one numbered by the stored "LEVELSUNLOCK".
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Static.h"

class Levelshandler : public eng::Component {
public:
    static inline eng::StaticRef<Levelshandler> Obj;
    // 1-based number of the level being played; kept across reloads until the next choice.
    static inline eng::Static<int> LevelNo{1};

    // Element i is level i + 1.
    std::vector<eng::Ref<eng::Object>> Alllevels;

    void Awake() override;
    // Hides the level being played; a number outside the list does nothing.
    void HideLevel();

    int levelCount() const { return static_cast<int>(Alllevels.size()); }

    // The stored level after a win or a skip: `LevelNo` + 1 when it is at least the stored value
    // (a missing key reads as 0), otherwise unchanged.
    static void ApplyAdvanceRule();
    // Replaces the running scene with a fresh "InGame". Every caller goes through this one
    // asynchronous request, so requests made while one is pending join it: one load.
    static void ReloadInGame();

    static void Reflect(eng::TypeBuilder<Levelshandler>& t);
};
