#pragma once
// The game's art, registered with the engine when the program starts: look kinds, clips,
// interface icons and named textures. Nothing else calls into game/art; scenes and code reach
// the art through the names it registers.
class GameArt {
public:
    // Registers everything once; later calls do nothing.
    static void Register();
};
