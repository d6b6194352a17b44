/*
 * Opens content through SDL, tests whether a file exists and caches the program's folder.
 */
#include "engine/core/ContentFile.h"

#include <SDL.h>
#include <sys/stat.h>

namespace eng {

SDL_RWops* OpenContentStream(const std::string& path) {
    return SDL_RWFromFile(path.c_str(), "rb");
}

bool ContentFileExists(const std::string& path) {
    if (path.empty()) return false;
    struct stat st {};
    // An existing folder or device answers false here, without an attempt to open it.
    if (::stat(path.c_str(), &st) == 0) return S_ISREG(st.st_mode);
#ifdef __ANDROID__
    if (SDL_RWops* in = OpenContentStream(path)) {
        SDL_RWclose(in);
        return true;
    }
#endif
    return false;
}

const std::string& ProgramFolder() {
    // SDL is asked once; the caller must free its string, so it is copied first.
    static const std::string folder = [] {
        std::string f;
        if (char* base = SDL_GetBasePath()) {
            f = base;
            SDL_free(base);
        }
        return f;
    }();
    return folder;
}

}  // namespace eng
