#pragma once
// The figures' hats and the hair that shows under them.
#include "game/art/CostumeArt.h"

class HatArt {
public:
    // Girls' long hair behind the head, drawn before the head.
    static void DrawHairBack(const CostumeArt::Figure& f, eng::Vec2 hc, float hr);
    // The hair over the head where the hat leaves it (or the hat's own, a mohawk's spikes).
    static void DrawHairFront(const CostumeArt::Figure& f, eng::Vec2 hc, float hr);
    static void DrawHat(const CostumeArt::Figure& f, eng::Vec2 hc, float hr, float t);
};
