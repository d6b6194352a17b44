#pragma once
// Layout rectangle of an interface element, in canvas units.
//
// Canvas units: on an overlay canvas, reference pixels of the 1080 x 1920 portrait screen with
// the origin at the bottom-left corner and y up, so the Transform positions of interface objects
// are canvas units too (the screen centre is (540, 960); x = -1500 lies off the left edge); the
// overlay canvas's own object stays at the origin. On a world canvas, canvas units are world
// units and the canvas rectangle is centred on the canvas object.
//
// The element's Transform stays the truth for its position: tweens and code may move it freely,
// and `anchoredPosition()` reads back the pivot's offset from the anchor point. Anchors, pivot and
// size place the element within its parent's rectangle (the canvas rectangle at the top). The
// Transform's local scale scales the element and its children around the pivot; a rotation about
// z turns them.
//
// Data fields: "anchorMin", "anchorMax" (0..1 of the parent's rectangle, default [0.5, 0.5]),
// "pivot" (0..1 of the own rectangle, default [0.5, 0.5]), "anchoredPosition" (pivot offset from
// the anchor point; the object's "position" is used when it is absent), "sizeDelta" (the size,
// or, with split anchors, what is added to the anchored span).
#include "engine/core/Camera.h"
#include "engine/core/Object.h"

namespace eng {

class RectTransform;

// A layout value of a RectTransform that lays the element out again when data sets it.
struct RectValue {
    Vec2 value;
    RectTransform* owner = nullptr;
};
// The anchored position with the offset last written to the Transform.
struct AnchoredValue {
    Vec2 value;
    Vec2 offset;  // anchor point relative to the parent's pivot, canvas units
    Vec2 synced;  // the Transform's local x, y as last written by the layout
    bool hasSynced = false;
    bool valueSet = false;  // set from data or code (else the object's position is taken)
    RectTransform* owner = nullptr;
};
template <>
struct FieldTraits<RectValue> {
    static void load(RectValue& out, const DataValue& v, RefResolver& r);
    static void copy(RectValue& dst, const RectValue& src, const RefRemap&) {
        dst.value = src.value;
    }
};
template <>
struct FieldTraits<AnchoredValue> {
    static void load(AnchoredValue& out, const DataValue& v, RefResolver& r);
    static void copy(AnchoredValue& dst, const AnchoredValue& src, const RefRemap&);
};

class RectTransform : public Component {
public:
    RectTransform();
    static void Reflect(TypeBuilder<RectTransform>& t);

    Vec2 anchorMin() const { return anchorMin_.value; }
    Vec2 anchorMax() const { return anchorMax_.value; }
    Vec2 pivot() const { return pivot_.value; }
    Vec2 sizeDelta() const { return sizeDelta_.value; }
    Vec2 anchoredPosition() const;
    void setAnchors(Vec2 min, Vec2 max);
    void setPivot(Vec2 v);
    void setSizeDelta(Vec2 v);
    void setAnchoredPosition(Vec2 v);
    // Fills the parent (anchors 0..1, no size delta, centred).
    void Stretch();

    // Width and height in canvas units (before the Transform's scale).
    Vec2 size() const;
    // Sets the size delta so that the size becomes `s`.
    void setSize(Vec2 s);
    // The rectangle relative to the pivot, in the element's own units (y up).
    Rect rect() const;
    // Axis-aligned bounds on the canvas, scales and rotations applied. Overlay canvas: reference
    // pixels, origin top-left, y down (a full-screen page is {0, 0, 1080, 1920}). World canvas:
    // world units, x, y the lower-left corner.
    Rect worldRect() const;
    // The four corners on the screen (window pixels), counter-clockwise from the lower left.
    void screenCorners(Vec2 out[4]) const;
    bool ContainsScreenPoint(Vec2 screen) const;

    // Places this element (and below) from its anchors again. Runs by itself when a layout value
    // changes; call it after moving objects between parents.
    void Relayout();
    // This rectangle alone, from its parent's current size (its children keep their places).
    void LayoutSelf();

    void Awake() override;

private:
    friend struct FieldTraits<RectValue>;
    friend struct FieldTraits<AnchoredValue>;
    friend class UiSystem;
    void absorbMoves();
    // A field read from a file: laid out once the whole file is read, with its subtree.
    void relayoutAfterFields(RefResolver& r);
    // Relayout with the parent's size and pivot known: each rectangle's size is worked out once
    // on the way down instead of again from the top for every child.
    void relayoutWithin(Vec2 parentSize, Vec2 parentPivot);
    void layoutWithin(Vec2 parentSize, Vec2 parentPivot);
    Vec2 parentSize() const;
    Vec2 parentPivot() const;
    // The size its anchors and size delta give inside a parent of size `parentSize`.
    Vec2 anchoredSize(Vec2 parentSize) const;
    RectValue anchorMin_, anchorMax_, pivot_, sizeDelta_;
    AnchoredValue anchored_;
    bool layoutPending_ = false;
};

}  // namespace eng
