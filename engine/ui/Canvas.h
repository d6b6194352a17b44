#pragma once
// The root of an interface tree. An overlay canvas covers the portrait play area: its rectangle
// is the 1080 x 1920 reference screen (see RectTransform for canvas units) scaled to the play
// area through the camera. A world canvas lays its elements in world units and draws them
// through the camera, over the scene (reaction icons over characters).
//
// Canvases draw in the renderer's interface pass, lowest `sortingOrder` first, then in the order
// they became active; inside a canvas parents draw before children, children in sibling order.
// The interface takes pointer presses before world colliders.
#include "engine/core/Enum.h"
#include "engine/core/Object.h"

namespace eng {

ENG_ENUM_CLASS(CanvasMode, Overlay, World)

class Canvas : public Component {
public:
    // ---- data fields ----
    CanvasMode renderMode = CanvasMode::Overlay;  // "renderMode": "Overlay" or "World"
    int sortingOrder = 0;                         // "sortingOrder"

    static void Reflect(TypeBuilder<Canvas>& t);

    // Canvas units to window pixels and back.
    Vec2 CanvasToScreen(Vec2 p) const;
    Vec2 ScreenToCanvas(Vec2 screen) const;
    // Window pixels per canvas unit.
    float screenScale() const;
    // The canvas rectangle's size in canvas units (for an overlay the reference screen, taller
    // by the overhang above and below).
    Vec2 rootSize() const;
    // Where the canvas object sits in its rectangle: the lower-left corner for an overlay (keep
    // the overlay's object at the origin), the centre for a world canvas.
    Vec2 rootPivot() const;

    // Overlay: canvas units (origin bottom-left, y up) to reference pixels (origin top-left,
    // y down) and back.
    // Canvas units an overlay reaches past the play area above and below it, where the window
    // is taller than 9:16 (a phone): its top and bottom bands sit at the real edges.
    static float OverlayOverhang();
    static Vec2 CanvasToReference(Vec2 p);
    static Vec2 ReferenceToCanvas(Vec2 ref);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    uint64_t enableSeq() const { return enableSeq_; }

private:
    uint64_t enableSeq_ = 0;
};

// The canvas an object belongs to (the nearest ancestor with a Canvas, the object included).
Canvas* FindCanvas(const Object& o);

}  // namespace eng
