#pragma once
// The procedural look of an object: what kind of thing it is, its size and colours. The renderer
// draws every active look, back to front by world z (toward the viewer is in front), then by kind.
//
// Size is in world units before the object's scale (x width, y height; round things use x as the
// diameter). A colour with alpha 0 means "the kind's own colour". The colour of a look is, first
// found: `material`, a MeshRenderer on the same object, `color`, the kind's own.
// A disabled MeshRenderer or SpriteRenderer on the same object hides the look.
//
// For characters the colour is a tint: mid grey (0.55, as the game keeps it) or lighter shows the
// natural colours, darker chars them (0.2 reads as burnt); the hero's tint covers his face, the
// enemy's his whole body.
// Characters (hero, girl, enemy) take their pose from an Animator on their object or a parent
// (state names "Idle", "Walk"/"Wlak", "Happy", "Jump", "Fall", "Die", "Sad"), else from `pose`.
// Their outfit is the `costume` of the first active child look of kind `costume`, else their own.
#include <cstdint>
#include <string>

#include "engine/core/Object.h"
#include "engine/render/Material.h"

namespace eng {

enum class LookKind {
    none,
    hero,
    girl,
    enemy,
    costume,  // marks a costume child of a character (its `costume` number); draws nothing
    base,     // a platform
    pin,      // sideways (direction left/right) or upright (up/down); handle at the pulled end
    lift,
    liftArrow,  // points in `direction`
    lavaDrop,
    waterDrop,
    gasCloud,  // drawn from the ParticleSystem on the object
    gem,  // `variant` picks the cut colour: 0 ruby, 1 sapphire, 2 emerald, 3 topaz, 4 amethyst, 5
          // diamond
    bomb,
    explosion,  // plays out over `param` seconds (default 0.8) from when it becomes active
    stone,
    laser,  // a fixed laser emitter (its beam is a LineRenderer)
    beam,   // a beam emitter head
    rope,   // hangs down `size.y` from the object
    weight,
    chest,  // `variant` 1: open
    coin,
    key,
    emoji,  // see `emoji`
    wall,
    rock,
    magicHoleEntry,
    magicHoleExit,
    pathSwitch,  // invisible in play; faint when the renderer shows helpers
    label,       // `text` in `color`, `size.y` world units high
};

enum class Emoji { happy, sad, angry, love, surprise, skull, laugh, cry, cool, sleepy };

enum class LookDirection { up, down, left, right };

enum class CharacterPose { Idle, Walk, Happy, Jump, Fall, Die, Sad };

class Look : public Component {
public:
    LookKind kind = LookKind::none;
    Vec2 size{1, 1};
    Color color = Color::Clear();
    Color color2 = Color::Clear();  // accent (kind-specific), alpha 0: the kind's own
    int costume = 1;                // 1..15 outfits of hero and girl; enemies 1..4
    int variant = 0;                // kind-specific alternative
    Emoji emoji = Emoji::happy;
    LookDirection direction = LookDirection::right;  // facing, pin pull side, arrow direction
    CharacterPose pose = CharacterPose::Idle;        // used when no animator drives the figure
    Ref<Material> material;
    float param = 0;   // kind-specific number
    std::string text;  // label text; other kinds draw it as a caption below
    int order = 0;     // tie-break among looks at the same depth and kind
    bool outline = true;
    bool shadow = true;

    // The colour the look is drawn in (see the header comment); `fallback` when none is set.
    Color resolvedColor(Color fallback) const;
    // Seconds since the look last became active (explosions, emoji pops).
    float activeTime() const;
    // The pose the figure shows now and seconds spent in it.
    CharacterPose currentPose(float* timeInPose = nullptr) const;
    // Costume number shown now (see the header comment).
    int currentCostume() const;

    // False when a MeshRenderer or SpriteRenderer on the object is disabled.
    bool visible() const;
    // A number stable for this look, for small variations (specks, bubbles, sparkle).
    uint32_t seed() const { return seed_; }

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Look>& t);

private:
    double enabledAt_ = 0;
    uint32_t seed_ = 0;
};

}  // namespace eng
