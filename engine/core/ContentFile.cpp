#include "engine/core/ContentFile.h"

#include <SDL.h>

namespace eng {

SDL_RWops* OpenContentStream(const std::string& path) {
    return SDL_RWFromFile(path.c_str(), "rb");
}

bool ReadContentFile(const std::string& path, std::string& out, std::string* error) {
    SDL_RWops* in = OpenContentStream(path);
    if (!in) {
        if (error) *error = "cannot open the file";
        return false;
    }
    out.clear();
    Sint64 size = SDL_RWsize(in);
    if (size > 0) out.reserve(static_cast<size_t>(size));
    char buffer[16384];
    while (true) {
        size_t got = SDL_RWread(in, buffer, 1, sizeof buffer);
        if (got == 0) break;
        out.append(buffer, got);
    }
    // A short read before the known end is a failed read, not a short file.
    bool ok = size < 0 || static_cast<Sint64>(out.size()) == size;
    SDL_RWclose(in);
    if (!ok && error) *error = "cannot read the file";
    return ok;
}

bool ContentFileExists(const std::string& path) {
    SDL_RWops* in = OpenContentStream(path);
    if (!in) return false;
    SDL_RWclose(in);
    return true;
}

const std::string& ProgramFolder() {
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
