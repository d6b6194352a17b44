#pragma once
// The procedural look of an object: what kind of thing it is, its size and colours. The renderer
// draws every active look, back to front by world z (toward the viewer is in front), then by the
// kind's layer. Kinds are registered by name (LookKinds.h); what each field means beyond the
// general ones below is up to the kind.
//
// Size is in world units before the object's scale (x width, y height; round things use x as the
// diameter). A colour with alpha 0 means "the kind's own colour". The colour of a look is, first
// found: `material`, a MeshRenderer on the same object, `color`, the kind's own.
// A disabled MeshRenderer or SpriteRenderer on the same object hides the look.
//
// A figure kind takes its pose from the "pose" of the current state of an Animator on its object
// or a parent, else from `pose`; its outfit is the `costume` of its first active child look of an
// outfit kind, else its own.
#include <cstdint>
#include <string>

#include "engine/core/Enum.h"
#include "engine/core/Object.h"
#include "engine/render/LookKinds.h"
#include "engine/render/Material.h"

namespace eng {

ENG_ENUM_CLASS(LookDirection, up, down, left, right)

class Look : public Component {
public:
    LookKind kind;
    Vec2 size{1, 1};
    Color color = Color::Clear();
    Color color2 = Color::Clear();  // accent (kind-specific), alpha 0: the kind's own
    int costume = 1;                // outfit number of figures and outfit marks
    int variant = 0;                // kind-specific alternative
    std::string picture;            // kind-specific named picture
    LookDirection direction = LookDirection::right;  // facing, pull side, pointing
    std::string pose;  // used when no animator state gives one; empty: the kind's rest pose
    Ref<Material> material;
    float param = 0;   // kind-specific number
    std::string text;  // caption below the look (or the look's own text, by kind)
    int order = 0;     // tie-break among looks at the same depth and layer
    bool outline = true;
    bool shadow = true;

    // The colour the look is drawn in (see the header comment); `fallback` when none is set.
    Color resolvedColor(Color fallback) const;
    // Seconds since the look last became active (for effects that play out once).
    float activeTime() const;
    // The pose the figure shows now and seconds spent in it.
    const std::string& currentPose(float* timeInPose = nullptr) const;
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
