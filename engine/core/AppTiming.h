#pragma once
// Shared by the app's frame loop, scheduled calls, routines and delayed destruction.

namespace eng {

// Game times closer than this count as equal, so that a call due "now" is not put off a frame
// by rounding in the accumulated time.
inline constexpr double kTimeEpsilon = 1e-6;

}  // namespace eng
