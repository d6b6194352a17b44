#pragma once
// What the figures wear: the outfit of every costume number, the hats and the hair under them.
// The figures themselves (body, poses, faces) are CharacterArt's.
#include "engine/render/LookDraw.h"

class CostumeArt {
public:
    enum class Hat {
        none,
        cap,
        crown,
        helmet,
        wizard,
        cowboy,
        headband,
        bandana,
        chef,
        topHat,
        viking,
        beanie,
        bubble,
        mask,
        santa,
        mohawk,
        bow,
        tiara,
        flower
    };
    // Marks an outfit adds to the body, drawn with it.
    enum Extra : unsigned {
        kNone = 0,
        kCape = 1,
        kStripes = 2,
        kBelt = 4,
        kTie = 8,
        kArmour = 16,
        kScarf = 32,
        kBeard = 64,
        kRobe = 128,
        kEyePatch = 256,
        kTusks = 512,
        kTrim = 1024,
        kStars = 2048
    };
    // One costume: colours as 0xRRGGBB, its hat and the marks it adds.
    struct Outfit {
        int shirt, pants, shoes;
        Hat hat;
        int hatColor;
        int accent;
        int hair;
        unsigned extras;
        int cape = 0;     // 0: the trousers' colour
        int stripes = 0;  // 0: the accent
    };
    // A figure being drawn: its pen (body or head), height, outline width, and the colours of
    // its outfit as its tint makes them.
    struct Figure {
        const eng::Pen& pen;
        float H;  // height in local units
        float ow;
        eng::Color skin, shirt, pants, shoes, hair, hatColor, accent;
        const Outfit& o;
        bool girl;
        bool enemy;
    };

    // The outfit of a costume number, clamped to the figure's range (hero and girl 1..15,
    // enemy 1..4).
    static const Outfit& OutfitOf(bool girl, bool enemy, int costume);
    // Girls' long hair behind the head, drawn before the head.
    static void DrawHairBack(const Figure& f, eng::Vec2 hc, float hr);
    // The hair over the head where the hat leaves it (or the hat's own, a mohawk's spikes).
    static void DrawHairFront(const Figure& f, eng::Vec2 hc, float hr);
    static void DrawHat(const Figure& f, eng::Vec2 hc, float hr, float t);
    // A five-pointed star (wizard's hat and robe, the super hero's band).
    static void Star(const eng::Pen& p, eng::Vec2 c, float r, eng::Color col);
};
