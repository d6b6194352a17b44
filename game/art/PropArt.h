#pragma once
// The props of a level: platforms, pins, lifts, gems, bombs, stones, chests, coins, keys, walls,
// rock, magic holes, emoji reactions and labels.

class PropArt {
public:
    // Registers the look kinds (called once, by GameArt).
    static void Register();
};
