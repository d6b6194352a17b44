// The data of a loaded animator controller, read by the controller file's reader and worked
// out per animator by the component.
#pragma once

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/anim/Animator.h"

namespace eng {

// A number in controller data: a constant times a product of named parameters.
struct Expr {
    float k = 0;
    std::vector<std::string> params;
    float eval(const AnimParams& own, const AnimParams& defaults) const {
        float v = k;
        for (auto& p : params)
            v *= own.get(p, defaults.get(p, 0.0f));
        return v;
    }
};

struct VecKey {
    Expr time;
    Expr value[3];
};
struct VecTrack {
    bool present = false;
    bool relative = false;
    Ease ease = Ease::Linear;
    std::vector<VecKey> keys;
};
struct ActiveKey {
    Expr time;
    bool on = true;
};
struct ActiveTrack {
    std::string path;
    std::vector<ActiveKey> keys;
};

struct StateData {
    std::string name;
    std::string pose;  // what a figure driven by this state shows (its "pose" key)
    bool hasLength = false;
    Expr length;
    bool loop = false;
    std::string next;
    Expr exitTime;
    VecTrack position, rotation, scale;
    std::vector<ActiveTrack> active;
};

struct TransitionData {
    std::string trigger;
    std::vector<int> from;     // empty: any state
    std::vector<int> notFrom;  // states it never leaves from
    bool accepts(int state) const {
        if (std::find(notFrom.begin(), notFrom.end(), state) != notFrom.end()) return false;
        return from.empty() || std::find(from.begin(), from.end(), state) != from.end();
    }
    int to = 0;
};

struct AnimatorController::Impl {
    std::vector<StateData> states;
    std::vector<TransitionData> transitions;
    std::unordered_map<std::string, int> stateIndex;
    std::unordered_map<std::string, std::vector<int>> byTrigger;  // indices into transitions
    // Channels some state animates; entering a state that does not animate one restores it.
    bool animatesPosition = false, animatesRotation = false, animatesScale = false;
    std::vector<std::string> animatedChildren;
    int defaultIndex = 0;

    int find(const std::string& state) const {
        auto it = stateIndex.find(state);
        return it == stateIndex.end() ? -1 : it->second;
    }
};

}  // namespace eng
