/*
 * Converts between canvas units and window pixels, and gives the root rectangle its size and
 * pivot. An overlay goes through the reference screen, whose y axis runs the other way, while a
 * world canvas hands its units to the camera as world coordinates. A canvas is registered with the
 * UiSystem only while enabled.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/App.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace eng {

ENG_ENUM(CanvasMode)

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
    t.field("renderMode", &Canvas::renderMode).field("sortingOrder", &Canvas::sortingOrder);
}
ENG_COMPONENT(Canvas)

Vec2 Canvas::CanvasToReference(Vec2 p) {
    // The flip is its own inverse: with a height of 1920, y 100 becomes 1820 and back.
    return {p.x, Camera::kReferenceHeight - p.y};
}
Vec2 Canvas::ReferenceToCanvas(Vec2 r) {
    return {r.x, Camera::kReferenceHeight - r.y};
}

Vec2 Canvas::CanvasToScreen(Vec2 p) const {
    const Camera& cam = App::current().camera();
    if (renderMode == CanvasMode::World) return cam.WorldToScreen(Vec3{p, 0});
    return cam.ReferenceToScreen(CanvasToReference(p));
}

Vec2 Canvas::ScreenToCanvas(Vec2 s) const {
    const Camera& cam = App::current().camera();
    if (renderMode == CanvasMode::World) return cam.ScreenToWorld(s).xy();
    return ReferenceToCanvas(cam.ScreenToReference(s));
}

float Canvas::screenScale() const {
    const Camera& cam = App::current().camera();
    return renderMode == CanvasMode::World ? cam.pixelsPerUnit() : cam.referenceScale();
}

float Canvas::OverlayOverhang() {
    if (!App::exists()) return 0;
    const Camera& cam = App::current().camera();
    // Half the window height left over by the play area, in pixels, then divided by the scale. A
    // 2400-pixel window with a 1920-pixel play area at scale 1 gives 240. Less than one pixel
    // counts as no overhang.
    float extra = (static_cast<float>(cam.windowHeight()) - cam.viewport().h) / 2;
    float k = cam.referenceScale();
    return extra >= 1 && k > 0 ? extra / k : 0;
}

Vec2 Canvas::rootSize() const {
    if (renderMode == CanvasMode::Overlay)
        return {Camera::kReferenceWidth, Camera::kReferenceHeight + 2 * OverlayOverhang()};
    if (auto* rt = GetComponent<RectTransform>()) return rt->sizeDelta();
    return {0, 0};
}

Vec2 Canvas::rootPivot() const {
    if (renderMode != CanvasMode::Overlay) return {0.5f, 0.5f};
    // The reference screen keeps its place (origin at its lower left); the rectangle grows
    // equally above and below it.
    float e = OverlayOverhang();
    // With an overhang of 240 this is 240 / 2400 = 0.1, so the origin lies a tenth of the way up
    // the taller rectangle.
    return {0, e / (Camera::kReferenceHeight + 2 * e)};
}

void Canvas::Awake() {
    App::current().Get<UiSystem>();
    if (auto* rt = GetComponent<RectTransform>()) rt->Relayout();
}

void Canvas::OnEnable() {
    auto& ui = App::current().Get<UiSystem>();
    // A new number on each enable puts a canvas that was switched off and on again behind its
    // equals in the drawing order, so it draws last among the same sortingOrder.
    enableSeq_ = ui.nextCanvasSeq();
    ui.addCanvas(this);
}

void Canvas::OnDisable() {
    // Find and not Get, so that disabling a canvas does not create the system just to leave it.
    if (auto* ui = App::current().Find<UiSystem>()) ui->removeCanvas(this);
}

Canvas* FindCanvas(const Object& o) {
    for (const Object* p = &o; p; p = p->parentObject())
        if (Canvas* c = p->GetComponent<Canvas>()) return c;
    return nullptr;
}

}  // namespace eng
