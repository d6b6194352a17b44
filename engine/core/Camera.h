#pragma once
// The side view: world x right, y up, z toward the viewer. A portrait 9:16 play area is fitted
// into the window (letterboxed); the level's world rectangle is fitted into the play area.
#include "engine/core/Math.h"

namespace eng {

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    Vec2 center() const { return {x + w / 2, y + h / 2}; }
};

class Camera {
public:
    static constexpr float kReferenceWidth = 1080, kReferenceHeight = 1920;

    void setWindowSize(int w, int h);
    int windowWidth() const { return windowW_; }
    int windowHeight() const { return windowH_; }
    // The portrait play area in window pixels.
    const Rect& viewport() const { return viewport_; }

    // World rectangle shown (centre and size in world units); kept at the play area's aspect by
    // growing the short side.
    void fitWorld(Vec2 center, Vec2 size);
    Vec2 worldCenter() const { return center_; }
    Vec2 worldSize() const { return size_; }
    float pixelsPerUnit() const { return viewport_.w / size_.x; }

    Vec2 WorldToScreen(Vec3 world) const;
    Vec3 ScreenToWorld(Vec2 screen) const;  // on z = 0

    // Canvas reference pixels (origin top-left, y down) to window pixels and back.
    Vec2 ReferenceToScreen(Vec2 ref) const;
    Vec2 ScreenToReference(Vec2 screen) const;
    float referenceScale() const { return viewport_.w / kReferenceWidth; }

private:
    void update();
    int windowW_ = 540, windowH_ = 960;
    Rect viewport_{0, 0, 540, 960};
    Vec2 center_{0, 0};
    Vec2 size_{9, 16};
};

}  // namespace eng
