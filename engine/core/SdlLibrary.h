#pragma once
// SDL itself, loaded with the first window, sound, picture or text: on a desktop it brings X11,
// Wayland, PulseAudio, ALSA and their own libraries, which a headless run never needs. Where it
// is missing, windows, sound and text are off (a headless run plays on).
#include <SDL.h>

#include "engine/core/OptionalLibrary.h"

namespace eng {

// Every SDL function the engine calls (SDL_BlitSurface is SDL's name for SDL_UpperBlit).
#define LATCHWORKS_SDL_FUNCTIONS(X)                                                            \
    X(SDL_GetError)                                                                            \
    X(SDL_free)                                                                                \
    X(SDL_SetHint) X(SDL_ResetHint) X(SDL_InitSubSystem) X(SDL_QuitSubSystem) X(SDL_WasInit)   \
        X(SDL_Delay) X(SDL_GetPerformanceCounter) X(SDL_GetPerformanceFrequency)               \
            X(SDL_GetPrefPath) X(SDL_OpenURL) X(SDL_RWFromFile) X(SDL_RWFromConstMem)          \
                X(SDL_RWclose) X(SDL_RWread) X(SDL_RWsize) X(SDL_BuildAudioCVT)                \
                    X(SDL_ConvertAudio) X(SDL_GetCurrentVideoDriver) X(SDL_GetDisplayBounds)   \
                        X(SDL_GetDisplayUsableBounds) X(SDL_CreateWindow) X(SDL_DestroyWindow) \
                            X(SDL_GetWindowID) X(SDL_GetWindowSize) X(SDL_SetWindowFullscreen) \
                                X(SDL_SetWindowIcon) X(SDL_SetWindowMinimumSize)               \
                                    LATCHWORKS_SDL_DRAWING_FUNCTIONS(X)
#define LATCHWORKS_SDL_DRAWING_FUNCTIONS(X)                                                        \
    X(SDL_PollEvent)                                                                               \
    X(SDL_PushEvent)                                                                               \
    X(SDL_WaitEventTimeout) X(SDL_CreateRenderer) X(SDL_CreateSoftwareRenderer)                    \
        X(SDL_DestroyRenderer) X(SDL_GetRendererInfo) X(SDL_GetRendererOutputSize)                 \
            X(SDL_SetRenderDrawBlendMode) X(SDL_SetRenderDrawColor) X(SDL_SetRenderTarget)         \
                X(SDL_RenderClear) X(SDL_RenderCopy) X(SDL_RenderGeometry)                         \
                    X(SDL_RenderGetClipRect) X(SDL_RenderSetClipRect) X(SDL_RenderIsClipEnabled)   \
                        X(SDL_RenderPresent) X(SDL_RenderReadPixels) X(SDL_CreateTexture)          \
                            X(SDL_CreateTextureFromSurface) X(SDL_DestroyTexture)                  \
                                X(SDL_QueryTexture) X(SDL_UpdateTexture) X(SDL_SetTextureAlphaMod) \
                                    X(SDL_SetTextureBlendMode) LATCHWORKS_SDL_SURFACE_FUNCTIONS(X)
#define LATCHWORKS_SDL_SURFACE_FUNCTIONS(X)                                         \
    X(SDL_CreateRGBSurfaceWithFormat)                                               \
    X(SDL_FreeSurface)                                                              \
    X(SDL_ConvertSurfaceFormat) X(SDL_FillRect) X(SDL_UpperBlit) X(SDL_LockSurface) \
        X(SDL_UnlockSurface) X(SDL_SetSurfaceBlendMode) X(SDL_GetRGBA)
LATCHWORKS_LIBRARY_FUNCTIONS(SdlLibrary, LATCHWORKS_SDL_FUNCTIONS, "windows, sound and text",
                             "libSDL2-2.0.so.0", "libSDL2.so");

// The loaded functions; only once SdlLibrary::Load() has answered.
inline const SdlLibrary& Sdl() {
    return *SdlLibrary::Load();
}

}  // namespace eng
