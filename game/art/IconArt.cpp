// The game's interface pictures: the lock, and the treasure and reaction faces as the level
// draws them.
#include "game/art/IconArt.h"

#include <cmath>

#include "engine/render/LookDraw.h"
#include "engine/ui/SpritePen.h"
#include "game/art/EmojiArt.h"
#include "game/art/TintedPen.h"
#include "game/art/TreasureArt.h"

namespace {

using namespace eng;

// Draws each picture from simple filled shapes in a unit square, where u runs right and v runs up,
// so a sprite keeps its proportions at other sizes. Register ties a name and a base size to a
// lambda that paints from back to front: optional shadow, dark outline, fill, then details and
// shine. The order of calls is therefore part of the drawing. Round faces start with FaceBase,
// which covers the whole disc, and then add eyes, brows and a mouth, partly through the shared
// helpers.
Color Rgb(float r, float g, float b, float a = 1) {
    return {r, g, b, a};
}

// A sprite drawn by a look kind's drawing: one local unit is the side of the sprite's centred
// square, the origin its centre; the image's colour tints it.
struct WorldPicture {
    const char* name;
    Vec2 nativeSize;
    void (*draw)(const TintedPen&, const LookInstance&);
    Vec2 size;                 // the look's size, in sides of the square
    int variant = 0;           // as the look's `variant`
    const char* picture = "";  // as the look's `picture`
    float turn = 0;            // radians, counter-clockwise
};

const WorldPicture kWorldPictures[] = {
    {"coin", {110, 110}, TreasureArt::DrawCoin, {0.96f, 0.96f}},
    {"gem", {120, 120}, TreasureArt::DrawGem, {0.9f, 0.9f}, 1},  // a sapphire
    {"key", {150, 150}, TreasureArt::DrawKey, {1.2f, 1.2f}, 0, "", kPi / 4},
    {"chest", {300, 260}, TreasureArt::DrawChest, {0.9f, 0.8f}},
    {"chest_open", {300, 260}, TreasureArt::DrawChest, {0.9f, 0.8f}, 1},
    {"emoji_happy", {160, 160}, EmojiArt::DrawEmoji, {0.86f, 0.86f}, 0, "happy"},
    {"emoji_laugh", {160, 160}, EmojiArt::DrawEmoji, {0.86f, 0.86f}, 0, "laugh"},
    {"emoji_sad", {160, 160}, EmojiArt::DrawEmoji, {0.86f, 0.86f}, 0, "sad"},
    {"emoji_cry", {160, 160}, EmojiArt::DrawEmoji, {0.86f, 0.86f}, 0, "cry"},
    {"emoji_angry", {160, 160}, EmojiArt::DrawEmoji, {0.86f, 0.86f}, 0, "angry"},
    {"emoji_love", {160, 160}, EmojiArt::DrawEmoji, {0.86f, 0.86f}, 0, "love"},
    {"emoji_shock", {160, 160}, EmojiArt::DrawEmoji, {0.86f, 0.86f}, 0, "surprise"},
    {"emoji_skull", {160, 160}, EmojiArt::DrawEmoji, {0.86f, 0.86f}, 0, "skull"},
    {"emoji_cool", {160, 160}, EmojiArt::DrawEmoji, {0.86f, 0.86f}, 0, "cool"},
    {"emoji_sleepy", {160, 160}, EmojiArt::DrawEmoji, {0.86f, 0.86f}, 0, "sleepy"},
};

void RegisterWorldPicture(const WorldPicture& w) {
    LookInstance look;
    look.size = w.size;
    look.variant = w.variant;
    look.picture = w.picture;
    look.activeTime = 1;  // faces past their pop
    UiSprites::Register(w.name, w.nativeSize, true,
                        [look, w](SpritePen& p, const SpriteStyle& style) {
                            Pen square(p.p, p.f.center(), p.f.axisU, p.f.axisV);
                            LookInstance l = look;
                            l.shadow = style.shadow;
                            w.draw(TintedPen{square.sub({0, 0}, w.turn), style.tint}, l);
                        });
}

}  // namespace

void IconArt::Register() {
    UiSprites::Register("lock", {120, 150}, true, [](SpritePen& p, const SpriteStyle& s) {
        if (s.shadow) p.shadowRect(0.15f, 0.06f, 0.85f, 0.56f, p.S() * 0.08f, 0.6f);
        p.arc(0.5f, 0.58f, 0.22f, 0.1f, 0, kPi, Rgb(0.6f, 0.62f, 0.68f));
        p.rounded(0.14f, 0.05f, 0.86f, 0.58f, p.S() * 0.08f, kGold, kGoldDark);
        p.circle(0.5f, 0.36f, 0.07f, Rgb(0.3f, 0.18f, 0.02f));
        p.poly({{0.46f, 0.34f}, {0.54f, 0.34f}, {0.56f, 0.18f}, {0.44f, 0.18f}},
               Rgb(0.3f, 0.18f, 0.02f));
    });
    // The treasure and the faces are the world's drawings, over the sprite's centred square.
    for (const WorldPicture& w : kWorldPictures)
        RegisterWorldPicture(w);
}
