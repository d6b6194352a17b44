#pragma once
// Every read of the game's content (scenes, levels, templates, animators, fonts, pictures) goes
// through SDL's file streams, so that content can live in a folder or inside an Android
// package's assets alike.
#include <string>

struct SDL_RWops;

namespace eng {

// The one way content is opened: ReadContentFile (ContentData.h) reads whole files through it,
// fonts stream from it. An open stream on the file (the caller closes it with SDL_RWclose, or hands
// it to a loader that does); null when it cannot be opened.
SDL_RWops* OpenContentStream(const std::string& path);

// Whether the file is there to read: a regular file of the file system (checked without opening
// it), or something SDL can open (an Android asset).
bool ContentFileExists(const std::string& path);

// The folder the program was started from, ending in '/'; empty where the platform has none.
const std::string& ProgramFolder();

}  // namespace eng
