#pragma once
// `latchworks check`: proves levels by playing every order of every subset of their taps headless,
// in parallel worker processes, and reports what wins, what loses and what looks wrong.
#include <string>
#include <vector>

namespace latchworks {

// Runs the checker on the arguments after "check"; returns the exit status (0 every level is
// winnable, losable and not won by waiting; 1 one is not; 2 bad arguments or content).
int RunCheck(const std::vector<std::string>& args, const std::string& programPath);

// The text printed by `latchworks check --help`.
std::string CheckHelpText();

}  // namespace latchworks
