#include "game/art/GameArt.h"

#include "game/art/CharacterArt.h"
#include "game/art/IconArt.h"
#include "game/art/LiquidArt.h"
#include "game/art/PropArt.h"
#include "game/art/SoundArt.h"
#include "game/art/TextureArt.h"

void GameArt::Register() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    CharacterArt::Register();
    PropArt::Register();
    LiquidArt::Register();
    IconArt::Register();
    SoundArt::Register();
    TextureArt::Register();
}

namespace {
// Registered before main, so that the first scene already finds the game's kinds.
const bool kRegistered = (GameArt::Register(), true);
}  // namespace
