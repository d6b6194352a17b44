#pragma once
// Lava and water drops (drawn a run at a time so that touching drops merge), poison gas and
// the cave behind every level.

class LiquidArt {
public:
    // Registers the look kinds (called once, by GameArt).
    static void Register();
};
