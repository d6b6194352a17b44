#pragma once
// Plays a shipped level through the gameplay scene with scripted taps, for the scenario tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Store.h"
#include "game/outcome/UIController.h"
#include "game/state/Levelshandler.h"

namespace levelplay {

struct Tap {
    float time;        // game seconds after the scene starts
    const char* path;  // the tapped object, from the scene root
};

enum class Outcome { None, Won, Lost };
// Who is lost with the level.
enum class Victim { None, Hero, Girl };

inline std::string OutcomeName(Outcome o) {
    return o == Outcome::Won ? "won" : o == Outcome::Lost ? "lost" : "none";
}

// Loads the gameplay scene on `level`, plays `seconds` at 60 frames a second with the taps at
// their times, and gives the outcome the overlay's flags declare at the end.
inline Outcome Play(eng::App& app, int level, const std::vector<Tap>& taps, float seconds,
                    const char* name) {
    const float dt = 1.0f / 60.0f;
    eng::Prefs::SetInt("LEVELSUNLOCK", level);
    app.scenes().LoadNow("InGame");
    app.RunFrame(dt);
    EXPECT_EQ(Levelshandler::LevelNo, level);
    size_t next = 0;
    for (float t = 0; t < seconds; t += dt) {
        while (next < taps.size() && taps[next].time <= t) {
            eng::Object* target = eng::FindObject(taps[next].path);
            EXPECT_NE(target, nullptr) << taps[next].path;
            if (target) {
                app.PressObject(target);
                app.ReleasePointer();
            }
            ++next;
        }
        app.RunFrame(dt);
    }
    EXPECT_FALSE(UIController::isLevelComplete && UIController::IsLevelFail) << name;
    if (UIController::isLevelComplete) return Outcome::Won;
    if (UIController::IsLevelFail) return Outcome::Lost;
    return Outcome::None;
}

}  // namespace levelplay
