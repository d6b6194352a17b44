#pragma once
// Clips made by code, registered by name before the first clip is asked for (the game registers
// its own at start-up; see SynthKit.h for the building blocks).
#include <functional>
#include <string>
#include <vector>

namespace eng::synth {

// Adds or replaces the clip `name`; `make` returns its samples at AudioClip::kSampleRate.
void Register(const std::string& name, std::function<std::vector<float>()> make);
// Samples of the clip with this name; empty for unknown names.
std::vector<float> Make(const std::string& name);
// Registered names, in the order they were registered.
const std::vector<std::string>& ClipNames();

}  // namespace eng::synth
