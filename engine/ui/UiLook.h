#pragma once
// A look drawn on the interface: a figure of a registered look kind (a character in its costume,
// a prop) fitted into the element's rectangle and centred in it. Its pose plays over time as in
// the scene, so a previewed character breathes and blinks.
#include <string>

#include "engine/render/Look.h"
#include "engine/ui/UiGraphic.h"

namespace eng {

class UiLook : public UiGraphic {
public:
    // ---- data fields ----
    LookKind kind;              // "kind": a registered kind name ("hero")
    Vec2 size{1, 1.7f};         // "size": the look's own size, fitted to the rect
    int costume = 1;            // "costume"
    int variant = 0;            // "variant"
    std::string pose;  // "pose"
    LookDirection direction = LookDirection::right;  // "direction"
    Color color = Color::Clear();                    // "color": alpha 0, the kind's own

    static void Reflect(TypeBuilder<UiLook>& t);

    void OnEnable() override;
    void DrawOnCanvas(Painter& painter, const Vec2 corners[4], Color tint,
                      float pixelsPerUnit) const override;

private:
    double shownAt_ = 0;  // game time of the last activation: the pose starts there
};

}  // namespace eng
