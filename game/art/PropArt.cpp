// The props of a level, registered as look kinds: each family draws in its own file (terrain,
// mechanisms, hazards, treasure, emoji); labels are text.
#include "game/art/PropArt.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/render/LookDraw.h"
#include "game/art/EmojiArt.h"
#include "game/art/HazardArt.h"
#include "game/art/MechanismArt.h"
#include "game/art/TerrainArt.h"
#include "game/art/TintedPen.h"
#include "game/art/TreasureArt.h"

namespace {

using namespace eng;

// A label takes the painter itself and not a pen: it uses only the position and the vertical
// scale, so rotating the object doesn't tilt the text. A missing text or font means nothing is
// drawn.
void DrawLabel(Painter& p, const LookInstance& l) {
    if (!l.text || !p.hasFont()) return;
    Vec2 at = p.toScreen(l.position);
    float px = p.toPixels(l.size.y * std::fabs(l.scale.y));
    Color c = Own(l, Color{1, 0.93f, 0.8f, 1});
    Vec2 m = p.measureText(*l.text, px);
    // The shadow copy is shifted by a fixed 1.5 pixels, whatever the text size. Half the measured
    // height is subtracted to centre the text on its position.
    p.text(*l.text, {at.x + 1.5f, at.y - m.y / 2 + 1.5f}, px, Color{0, 0, 0, 0.6f},
           TextAlign::Center);
    p.text(*l.text, {at.x, at.y - m.y / 2}, px, c, TextAlign::Center);
}

// An upright pin gives its whole length, a lying one 2.5 times its thickness, which is the width
// of the handle at the radius of 1.25 used in DrawPin. A pin of 3 by 0.2 gives 3 or 0.5. The
// absolute value allows for a mirrored scale.
float PinCaptionDrop(const LookInstance& l) {
    bool upright = l.direction == LookDirection::up || l.direction == LookDirection::down;
    return upright ? std::fabs(std::max(l.size.x, l.size.y) * l.scale.y)
                   : std::fabs(std::min(l.size.x, l.size.y) * l.scale.y) * 2.5f;
}

// Twice the length, because a rope hangs wholly below its origin, while a pin reaches only half
// its length to each side.
float RopeCaptionDrop(const LookInstance& l) {
    return 2 * std::fabs(l.size.y * l.scale.y);
}

template <void (*Draw)(const TintedPen&, const LookInstance&)>
void WithPen(Painter& p, const LookInstance& l) {
    Draw(TintedPen{Pen(p, l)}, l);
}

}  // namespace

void PropArt::Register() {
    struct Prop {
        const char* name;
        int layer;
        void (*draw)(Painter&, const LookInstance&);
    };
    // Layers order props at one depth: scenery at the back, pickups over platforms.
    static const Prop kProps[] = {
        {"rock", 0, WithPen<TerrainArt::DrawRock>},
        {"wall", 1, WithPen<TerrainArt::DrawWall>},
        {"magicHoleEntry", 2, WithPen<MechanismArt::DrawMagicHoleEntry>},
        {"magicHoleExit", 2, WithPen<MechanismArt::DrawMagicHoleExit>},
        {"pathSwitch", 3,
         WithPen<MechanismArt::DrawPathSwitch>},  // invisible in play; faint with helpers
        {"base", 4, WithPen<TerrainArt::DrawBase>},
        {"lift", 5, WithPen<MechanismArt::DrawLift>},
        {"liftArrow", 6, WithPen<MechanismArt::DrawLiftArrow>},  // points in `direction`
        {"rope", 7, WithPen<MechanismArt::DrawRope>},  // hangs down `size.y` from the object
        {"weight", 8, WithPen<MechanismArt::DrawWeight>},
        // Above the liquids (17, 18) and loose particles (19, the same layer: ties keep order),
        // so that a pool resting on a pin never hides its handle; below the characters (20+).
        {"pin", kParticleLayer, WithPen<MechanismArt::DrawPin>},  // pulled end by `direction`
        {"chest", 10, WithPen<TreasureArt::DrawChest>},           // `variant` 1: open
        {"stone", 11, WithPen<TerrainArt::DrawStone>},
        {"gem", 12, WithPen<TreasureArt::DrawGem>},  // `variant`: 0 ruby, 1 sapphire, 2 emerald, 3
                                                     // topaz, 4 amethyst, 5 diamond
        {"coin", 13, WithPen<TreasureArt::DrawCoin>},
        {"key", 14, WithPen<TreasureArt::DrawKey>},
        {"bomb", 15, WithPen<HazardArt::DrawBomb>},
        {"laser", 16,
         WithPen<HazardArt::DrawLaser>},  // a fixed emitter; its beam is a LineRenderer
        {"beam", 16, WithPen<HazardArt::DrawBeamHead>},
        {"explosion", 24,
         WithPen<HazardArt::DrawExplosion>},          // plays out over `param` s (default 0.8)
        {"emoji", 25, WithPen<EmojiArt::DrawEmoji>},  // `picture` names the face
        {"label", 26, DrawLabel},                     // `text` in `color`, `size.y` high
    };
    for (const Prop& prop : kProps) {
        LookKindInfo k{prop.name, prop.layer, prop.draw};
        if (prop.draw == DrawLabel) k.caption = false;
        if (std::string_view(prop.name) == "pin") k.captionDrop = PinCaptionDrop;
        if (std::string_view(prop.name) == "rope") k.captionDrop = RopeCaptionDrop;
        LookKinds::Register(k);
    }
}
