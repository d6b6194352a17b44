/*
 * Turns PNG bytes in memory into tightly packed RGBA pixels, in stages that each give a reason in
 * `error` on failure. The dimensions are read straight from the header, so an oversized picture is
 * refused before SDL is asked for anything. `out` is first written after the last check, so a
 * refused picture leaves it unchanged.
 */
#include "engine/platform/PngImage.h"

#include <SDL.h>

#include <cstring>

#include "engine/core/SdlLibrary.h"
#include "engine/render/ImageLibrary.h"

namespace eng {

namespace {

// Going through unsigned char stops sign extension, which would turn 0x89 into 0xFFFFFF89 and
// swamp the higher bytes. Bytes 00 00 01 2C give 256 + 44 = 300.
uint32_t BigEndian32(const std::string& b, size_t at) {
    auto byte = [&](size_t i) {
        return static_cast<uint32_t>(static_cast<unsigned char>(b[at + i]));
    };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

}  // namespace

bool DecodePng(const std::string& bytes, int maxSide, DecodedImage& out, std::string& error) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Signature, then the first chunk must be IHDR: length 13, "IHDR", width, height.
    if (bytes.size() < 33 || std::memcmp(bytes.data(), kSignature, 8) != 0 ||
        bytes.compare(12, 4, "IHDR") != 0) {
        error = "not a PNG";
        return false;
    }
    uint32_t w = BigEndian32(bytes, 16), h = BigEndian32(bytes, 20);
    if (w == 0 || h == 0 || w > static_cast<uint32_t>(maxSide) ||
        h > static_cast<uint32_t>(maxSide)) {
        error = "PNG of " + std::to_string(w) + " x " + std::to_string(h) + " pixels (at most " +
                std::to_string(maxSide) + " a side)";
        return false;
    }
    const ImageLibrary* image = SdlLibrary::Load() ? ImageLibrary::Load() : nullptr;
    if (!image) {
        error = "pictures are off (no SDL or SDL_image)";
        return false;
    }
    SDL_RWops* rw = Sdl().SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* decoded = rw ? image->IMG_LoadPNG_RW(rw) : nullptr;
    // The loader leaves the stream open, so it is closed here whether or not decoding worked.
    if (rw) Sdl().SDL_RWclose(rw);
    if (!decoded) {
        error = "PNG does not decode";
        return false;
    }
    // RGBA32 means R, G, B, A in memory order on any endianness. The conversion makes a new
    // surface, so the decoded one is freed even on failure.
    SDL_Surface* rgba = Sdl().SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    Sdl().SDL_FreeSurface(decoded);
    if (!rgba) {
        error = "PNG does not decode";
        return false;
    }
    // `maxSide` was checked against the header, so it only binds the pixels if both sizes agree.
    if (rgba->w != static_cast<int>(w) || rgba->h != static_cast<int>(h)) {
        Sdl().SDL_FreeSurface(rgba);
        error = "PNG does not decode";
        return false;
    }
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
    Sdl().SDL_LockSurface(rgba);
    // Rows are copied singly because `pitch` may include padding: 3 pixels need 12 bytes, but a
    // row may span 16.
    for (int y = 0; y < out.height; ++y)
        std::memcpy(
            out.rgba.data() + static_cast<size_t>(y) * out.width * 4,
            static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
            static_cast<size_t>(out.width) * 4);
    Sdl().SDL_UnlockSurface(rgba);
    Sdl().SDL_FreeSurface(rgba);
    return true;
}

}  // namespace eng
