#include "engine/platform/DataFolder.h"

#include <SDL.h>

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/SdlLibrary.h"

namespace eng {

std::string ResolveDataFolder(const std::string& cliDataDir) {
    if (!cliDataDir.empty()) return cliDataDir;
    if (const char* env = std::getenv("LATCHWORKS_DATA"); env && *env) return env;
    // Works without SDL_Init; creates the folder.
    if (!SdlLibrary::Load()) return {};  // its warning says what is off
    char* pref = Sdl().SDL_GetPrefPath("Latchworks", "Latchworks");
    if (!pref) {
        Log::Warning(std::string("Data folder: no user data folder found (") +
                     Sdl().SDL_GetError() +
                     "); pass --data-dir or set LATCHWORKS_DATA to keep progress");
        return {};
    }
    std::string folder = pref;
    Sdl().SDL_free(pref);
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

}  // namespace eng
