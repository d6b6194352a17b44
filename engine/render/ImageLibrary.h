#pragma once
// SDL_image (with libpng, libjpeg, libtiff, libwebp beneath it), loaded when the first picture
// file is read.
#include <SDL_image.h>

#include "engine/core/OptionalLibrary.h"

namespace eng {

#define LATCHWORKS_IMAGE_FUNCTIONS(X) X(IMG_Load_RW) X(IMG_LoadPNG_RW)
LATCHWORKS_LIBRARY_FUNCTIONS(ImageLibrary, LATCHWORKS_IMAGE_FUNCTIONS, "pictures",
                             "libSDL2_image-2.0.so.0", "libSDL2_image.so");

}  // namespace eng
