#pragma once
#include "engine/core/Enum.h"
// Easing curves: map the time fraction of a motion (0..1) to its progress (0 at the start, 1 at
// the end; back and elastic curves overshoot on the way).
namespace eng {

// Members are read by name from data ("OutBack"); keep the order in step with Easing.cpp.
ENG_ENUM_CLASS(Ease, Linear, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, InExpo,
               OutExpo, InOutExpo, InBack, OutBack, InOutBack, InElastic, OutElastic, InOutElastic,
               // A decaying sine that starts and ends at 0 (a knock that dies away), not a progress
               // curve: a tween on this curve returns to its start value.
               Punch)

// Progress at time fraction t. t is clamped to [0, 1]; every curve but Punch gives 0 at 0 and
// 1 at 1 exactly.
float Evaluate(Ease ease, float t);

// Offset fraction of a punch at time fraction t: `vibrato` oscillations over the motion, the
// swing decaying linearly to 0 at t = 1; `elasticity` (0..1) scales the swings back past the
// start (0: never goes behind the start, 1: swings back as far as forward). 0 at t = 0 and 1.
float PunchShape(float t, int vibrato, float elasticity);

}  // namespace eng
