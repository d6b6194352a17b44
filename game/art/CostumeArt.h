#pragma once
// What the figures wear: the outfit of every costume number and the marks it adds; the hats are
// HatArt's, the figures themselves (body, poses, faces) CharacterArt's.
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

    // Where on the figure a mark goes; the figure draws the places in this order, each between
    // the parts of itself that the mark lies over and under (robe: under a shirt; a dress hides
    // it).
    enum class MarkPlace { back, robe, torso, neck, chin, face };
    // The places of the body the marks sit on, in the figure's local units.
    struct Body {
        eng::Vec2 hip, neck;
        eng::Vec2 torsoCentre, torsoSize;
        float headRadius;
        float time;
        eng::Color tint;  // over the whole body (an enemy's material), else white
    };

    // An outfit colour under a tint.
    static eng::Color Tinted(int hex, eng::Color tint);
    // The outfit of a costume number, clamped to the figure's range (hero and girl 1..15,
    // enemy 1..4).
    static const Outfit& OutfitOf(bool girl, bool enemy, int costume);
    // The outfit's marks at `place`, with the figure's pen (the head's for chin and face).
    static void DrawMarks(MarkPlace place, const Figure& f, const Body& b);
    // A five-pointed star (wizard's hat and robe, the super hero's band).
    static void Star(const eng::Pen& p, eng::Vec2 c, float r, eng::Color col);
};
