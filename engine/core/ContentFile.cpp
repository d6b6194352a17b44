/*
 * Opens and probes content streams and finds the folder holding the executable. The existence
 * check asks the file system first; on Android, a path not found there is then tried through the
 * stream opener.
 */
#include "engine/core/ContentFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/SdlLibrary.h"

namespace eng {

SDL_RWops* OpenContentStream(const std::string& path) {
    return SdlLibrary::Load() ? Sdl().SDL_RWFromFile(path.c_str(), "rb") : nullptr;
}

bool ContentFileExists(const std::string& path) {
    if (path.empty()) return false;
    struct stat st {};
    // A path the file system knows is settled here: an existing folder gives false.
    if (::stat(path.c_str(), &st) == 0) return S_ISREG(st.st_mode);
#ifdef __ANDROID__
    if (SDL_RWops* in = OpenContentStream(path)) {
        Sdl().SDL_RWclose(in);
        return true;
    }
#endif
    return false;
}

const std::string& ProgramFolder() {
    static const std::string folder = [] {
        std::string f;
#ifdef __ANDROID__
        if (char* base = SDL_GetBasePath()) {
            f = base;
            SDL_free(base);
        }
#else
        // Where SDL looks too; read here so that a headless run need not load SDL.
        char exe[4096];
        const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (n > 0) {
            // readlink writes no terminating NUL, so the length comes from n; "/opt/game/run" is
            // then cut to "/opt/game/".
            f.assign(exe, static_cast<size_t>(n));
            f.resize(f.rfind('/') + 1);
        }
#endif
        return f;
    }();
    return folder;
}

}  // namespace eng
