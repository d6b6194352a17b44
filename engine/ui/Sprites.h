#pragma once
// Procedural interface pictures by name. Every sprite draws itself with the painter into the
// element's rectangle, so pictures stay sharp at any size and turn with their element.
//
// Built in (plain shapes and icons): "rounded", "panel", "button", "bar", "circle", "dot", "ring",
// "star", "arrow_hand", "arrow", "check", "cross", "play", "retry", "video", "gear", "cart",
// "home", "heart", "glow", "rays", "ribbon", "sound_on", "sound_off", "music", "vibrate", "white"
// (a plain rectangle). The game registers its own pictures the same way.
// A name that is not a sprite but names a texture the renderer knows ("Laser", a PNG path...)
// draws that texture.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Painter.h"

namespace eng {

// Where a sprite is drawn: the element's rectangle on the screen, as an origin (its lower-left
// corner) and two edge vectors (window pixels). `at(u, v)` maps u 0..1 left to right and v 0..1
// bottom to top.
struct SpriteFrame {
    Vec2 origin;
    Vec2 axisU;
    Vec2 axisV;
    Vec2 at(float u, float v) const { return origin + axisU * u + axisV * v; }
    float width() const { return axisU.length(); }
    float height() const { return axisV.length(); }
    Vec2 center() const { return at(0.5f, 0.5f); }
    // True when the frame is not turned (edges along the screen axes).
    bool upright() const;
    // Screen bounds; equal to the frame when upright.
    Rect bounds() const;
};

// What a sprite is drawn with.
struct SpriteStyle {
    Color tint = Color::White();
    bool shadow = true;  // soft drop shadow where the sprite has one
    // A soft round dot (opaque white centre fading to clear at the rim) that shadows are cut
    // from; the interface service supplies it. Without it shadows are drawn as layered shapes.
    TextureHandle softDot;
};

struct SpritePen;
using SpriteDrawFn = std::function<void(SpritePen&, const SpriteStyle&)>;

struct SpriteInfo {
    Vec2 nativeSize{100, 100};  // canvas units, for Image::SetNativeSize
    std::function<void(Painter&, const SpriteFrame&, const SpriteStyle&)> draw;
};

class UiSprites {
public:
    // Adds or replaces a sprite (game code adds its own pictures).
    static void Register(const std::string& name, SpriteInfo info);
    // Adds or replaces a sprite drawn with a SpritePen (SpritePen.h) over the frame, or over
    // its centred square when `square`.
    static void Register(const std::string& name, Vec2 nativeSize, bool square, SpriteDrawFn draw);
    static const SpriteInfo* Find(const std::string& name);
    static bool Has(const std::string& name) { return Find(name) != nullptr; }
    static std::vector<std::string> Names();
    // Native size of a sprite; (100, 100) for an unknown name.
    static Vec2 NativeSize(const std::string& name);
};

}  // namespace eng
