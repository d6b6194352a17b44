#pragma once
// Every read of the game's content (scenes, levels, templates, animators, fonts, pictures) goes
// through here: on Android through SDL's file streams, so that content can live inside the
// package's assets; on a desktop whole files through the C library (a headless run never loads
// SDL), fonts and pictures through SDL's streams.
#include <string>

struct SDL_RWops;

namespace eng {

// The one way content is opened: ReadContentFile (ContentData.h) reads whole files through it,
// fonts stream from it. An open stream on the file (the caller closes it with SDL_RWclose, or hands
// it to a loader that does); null when it cannot be opened or SDL is missing.
SDL_RWops* OpenContentStream(const std::string& path);

// Whether the file is there to read: a regular file of the file system (checked without opening
// it), or something SDL can open (an Android asset).
bool ContentFileExists(const std::string& path);

// The folder the program was started from, ending in '/'; empty where the platform has none.
const std::string& ProgramFolder();

}  // namespace eng
