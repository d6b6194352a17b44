#include "engine/platform/DataFolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/SdlLibrary.h"

namespace eng {

std::string ResolveDataFolder(const std::string& cliDataDir) {
    if (!cliDataDir.empty()) return cliDataDir;
    if (const char* env = std::getenv("LATCHWORKS_DATA"); env && *env) return env;
#if defined(__linux__) && !defined(__ANDROID__)
    // The folder SDL_GetPrefPath names on Linux, found and made here so that a run that saves
    // need not load SDL: XDG_DATA_HOME (else ~/.local/share), then the organisation and the game.
    std::string folder;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        folder = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        folder = std::string(home) + "/.local/share";
    if (folder.empty()) {
        Log::Warning(
            "Data folder: no user data folder found (neither XDG_DATA_HOME nor HOME is set); "
            "pass --data-dir or set LATCHWORKS_DATA to keep progress");
        return {};
    }
    folder += "/Latchworks/Latchworks";
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            Log::Warning("Data folder: cannot make " + part + " (" + std::strerror(errno) +
                         "); pass --data-dir or set LATCHWORKS_DATA to keep progress");
            return {};
        }
        if (slash == std::string::npos) break;
    }
#else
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
#endif
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

}  // namespace eng
