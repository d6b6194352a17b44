#pragma once
// The game's sounds, made by code and registered as clips by name.

class SoundArt {
public:
    // Registers the clips (called once, by GameArt).
    static void Register();
};
