#pragma once
// The game's interface pictures (coin, gem, key, lock, chest, reaction faces), registered as
// sprites by name.

class IconArt {
public:
    // Registers the sprites (called once, by GameArt).
    static void Register();
};
