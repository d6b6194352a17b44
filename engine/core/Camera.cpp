/*
 * Converts between window pixels, world units and canvas reference pixels. Both setters end in
 * update(), which recomputes the viewport and world size that the four conversions read.
 */
#include "engine/core/Camera.h"

namespace eng {

void Camera::setWindowSize(int w, int h) {
    // A minimum of 1 keeps the viewport width above zero, since ScreenToWorld and
    // ScreenToReference divide by scales derived from it.
    windowW_ = w > 0 ? w : 1;
    windowH_ = h > 0 ? h : 1;
    update();
}

void Camera::fitWorld(Vec2 center, Vec2 size) {
    center_ = center;
    size_ = {size.x > 0 ? size.x : 9, size.y > 0 ? size.y : 16};
    update();
}

void Camera::update() {
    // Largest 9:16 rectangle centred in the window.
    float w = static_cast<float>(windowW_), h = static_cast<float>(windowH_);
    float vw = w, vh = w * 16.0f / 9.0f;
    // A 1920x1080 window would need a height of 3413, so height becomes 1080, width 607.5 and the
    // left margin 656.25.
    if (vh > h) {
        vh = h;
        vw = h * 9.0f / 16.0f;
    }
    viewport_ = {(w - vw) / 2, (h - vh) / 2, vw, vh};
    // Keep the world rectangle at the play area's aspect by growing its short side.
    float aspect = 9.0f / 16.0f;
    // A 16x9 world becomes 16 by about 28.4.
    if (size_.x / size_.y > aspect)
        size_.y = size_.x / aspect;
    else
        size_.x = size_.y * aspect;
}

Vec2 Camera::WorldToScreen(Vec3 p) const {
    float ppu = pixelsPerUnit();
    // Y is subtracted because world y points up and window y down.
    return {viewport_.x + viewport_.w / 2 + (p.x - center_.x) * ppu,
            viewport_.y + viewport_.h / 2 - (p.y - center_.y) * ppu};
}

Vec3 Camera::ScreenToWorld(Vec2 s) const {
    float ppu = pixelsPerUnit();
    return {center_.x + (s.x - viewport_.x - viewport_.w / 2) / ppu,
            center_.y - (s.y - viewport_.y - viewport_.h / 2) / ppu, 0};
}

Vec2 Camera::ReferenceToScreen(Vec2 ref) const {
    float k = referenceScale();
    return {viewport_.x + ref.x * k, viewport_.y + ref.y * k};
}

Vec2 Camera::ScreenToReference(Vec2 s) const {
    float k = referenceScale();
    return {(s.x - viewport_.x) / k, (s.y - viewport_.y) / k};
}

}  // namespace eng
