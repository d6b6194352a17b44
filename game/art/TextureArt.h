#pragma once
// The game's textures made by code, registered by name.

class TextureArt {
public:
    // Registers the textures (called once, by GameArt).
    static void Register();
};
