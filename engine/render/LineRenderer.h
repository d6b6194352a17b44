#pragma once
// A strip through a list of points: lasers, beams, ropes. Its texture repeats `textureScale.x`
// times along the whole strip and scrolls by `textureOffset.x` (in repeats).
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace eng {

class LineRenderer : public Component {
public:
    std::vector<Vec3> positions;
    bool useWorldSpace = true;  // false: points are in the object's local space
    float startWidth = 0.1f;    // world units
    float endWidth = 0.1f;
    Color startColor = Color::White();
    Color endColor = Color::White();
    // Procedural texture name ("Laser", "Beam", "Rope", "Chain") or a PNG path; empty: plain.
    std::string texture;
    Vec2 textureScale{1, 1};   // tiling: repeats along the strip (x)
    Vec2 textureOffset{0, 0};  // scrolling, in repeats
    // Additive glow around the strip (lasers).
    bool glow = false;

    int positionCount() const { return static_cast<int>(positions.size()); }
    void setPositionCount(int n) { positions.resize(static_cast<size_t>(n < 0 ? 0 : n)); }
    void SetPosition(int index, Vec3 p) {
        if (index >= 0 && index < positionCount()) positions[static_cast<size_t>(index)] = p;
    }
    Vec3 GetPosition(int index) const {
        return index >= 0 && index < positionCount() ? positions[static_cast<size_t>(index)]
                                                     : Vec3{};
    }
    void setWidth(float w) { startWidth = endWidth = w; }
    void setColor(Color c) { startColor = endColor = c; }
    // World position of a point.
    Vec3 worldPoint(int index) const;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<LineRenderer>& t);
};

}  // namespace eng
