#include "engine/ui/UiLook.h"

#include <algorithm>
#include <cmath>

#include "engine/core/App.h"
#include "engine/render/LookDraw.h"

namespace eng {

ENG_COMPONENT(UiLook)

void UiLook::Reflect(TypeBuilder<UiLook>& t) {
    t.field("kind", &UiLook::kind)
        .field("size", &UiLook::size)
        .field("costume", &UiLook::costume)
        .field("variant", &UiLook::variant)
        .field("pose", &UiLook::pose)
        .field("direction", &UiLook::direction)
        .field("color", &UiLook::color);
}

void UiLook::OnEnable() {
    shownAt_ = Time::time();
}

void UiLook::DrawOnCanvas(Painter& painter, const Vec2 corners[4], Color tint, float) const {
    // Figures draw in their own colours: the tint only hides them with a fading page.
    if (kind == LookKind{} || size.x <= 0 || size.y <= 0 || tint.a <= 0.003f) return;
    Vec2 across = corners[1] - corners[0], up = corners[3] - corners[0];
    float w = across.length(), h = up.length();
    if (w <= 0 || h <= 0) return;
    // Window pixels per unit of the look, fitted inside the rectangle.
    float k = std::min(w / size.x, h / size.y);
    Vec2 centre = (corners[0] + corners[2]) * 0.5f;
    // Looks draw in world units through the camera: express the rectangle in those units.
    float ppu = painter.camera().pixelsPerUnit();
    if (ppu <= 0) return;
    LookInstance look;
    look.kind = kind;
    Vec3 at = painter.camera().ScreenToWorld(centre);
    look.position = {at.x, at.y};
    look.axes = true;
    // Screen y runs down; the look's y runs up.
    look.axisX = Vec2{across.x / w, -across.y / w} * (k / ppu);
    look.axisY = Vec2{up.x / h, -up.y / h} * (k / ppu);
    look.size = size;
    look.color = color;
    look.costume = costume;
    look.variant = variant;
    look.pose = pose;
    look.direction = direction;
    float now = static_cast<float>(Time::time());
    look.time = now;
    look.poseTime = now - static_cast<float>(shownAt_);
    look.activeTime = look.poseTime;
    look.shadow = false;
    look.seed = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this) >> 4);
    DrawLook(painter, look);
}

}  // namespace eng
