#pragma once
// The hero, the girl and the enemy: drawn figures with outfits and animated poses, and the
// outfit marks (kind "costume") that dress them.

class CharacterArt {
public:
    // Registers the look kinds (called once, by GameArt).
    static void Register();
};
