#pragma once
// Where progress and settings are kept on this device.
#include <string>

namespace eng {

// `cliDataDir` (the --data-dir value) when not empty, else the LATCHWORKS_DATA environment
// variable when set and not empty, else the user's data folder for the game (created when
// missing). Empty, with a warning logged, when none can be found.
std::string ResolveDataFolder(const std::string& cliDataDir);

}  // namespace eng
