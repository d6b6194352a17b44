#pragma once
// Every read of the game's content (scenes, levels, templates, animators, fonts, pictures) goes
// through SDL's file streams, so that content can live in a folder or inside an Android
// package's assets alike.
#include <string>

struct SDL_RWops;

namespace eng {

// An open stream on the file (the caller closes it with SDL_RWclose, or hands it to a loader
// that does); null when it cannot be opened.
SDL_RWops* OpenContentStream(const std::string& path);

// The whole file into `out`. False, with `error` saying why, when it cannot be opened or read.
bool ReadContentFile(const std::string& path, std::string& out, std::string* error = nullptr);

// Whether the file can be opened for reading.
bool ContentFileExists(const std::string& path);

// The folder the program was started from, ending in '/'; empty where the platform has none.
const std::string& ProgramFolder();

}  // namespace eng
