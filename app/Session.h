#pragma once
// One run of the game from the command line: window or headless, scripted actions, report.
#include <string>

#include "app/Options.h"

namespace latchworks {

// The content folder: --content, else LATCHWORKS_CONTENT, else the installed content beside
// the program (../share/latchworks/content), else "content" beside or above the program, else
// the source tree's. Empty, with `error` set, when none is a folder.
std::string FindContentRoot(const std::string& cliValue, const std::string& programPath,
                            std::string& error);

// Runs the game as the options say and returns the exit status (0 completed, 1 an output could
// not be written, 2 bad input: unknown path, bad scene).
int RunSession(const Options& options, const std::string& programPath);

}  // namespace latchworks
