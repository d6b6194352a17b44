#pragma once
// The game's clips, made from oscillators, noise and envelopes (engine-internal).
#include <string>
#include <vector>

namespace eng::synth {

// Samples of the clip with this name at AudioClip::kSampleRate; empty for unknown names.
std::vector<float> Make(const std::string& name);
const std::vector<std::string>& ClipNames();

}  // namespace eng::synth
