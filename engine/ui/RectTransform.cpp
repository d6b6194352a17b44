/*
 * Places interface rectangles: the parent's size and pivot, the anchors and the anchored position
 * give an object's local position, and size and hit queries use the same fields. Other code may
 * move the Transform too, so each layout first takes in a move made since the last one, then
 * writes the new place and remembers it. Setters lay out the subtree at once, while fields read
 * from data wait for one pass after the file is read.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/core/App.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiInternal.h"

namespace eng {

void FieldTraits<RectValue>::load(RectValue& out, const DataValue& v, RefResolver& r) {
    FieldTraits<Vec2>::load(out.value, v, r);
    if (out.owner) out.owner->relayoutAfterFields(r);
}

// The move is taken in before the value is stored. That brings `synced` up to the current
// position, so the coming layout finds no pending move and keeps the loaded value.
void FieldTraits<AnchoredValue>::load(AnchoredValue& out, const DataValue& v, RefResolver& r) {
    Vec2 value;
    FieldTraits<Vec2>::load(value, v, r);
    if (!out.owner) {
        out.value = value;
        return;
    }
    RectTransform& rt = *out.owner;
    rt.absorbMoves();
    out.value = value;
    out.valueSet = true;
    rt.relayoutAfterFields(r);
}

// The layout of a rectangle depends only on its own and its ancestors' final fields, so one
// pass after the file is read places everything where a layout after every field would.
void RectTransform::relayoutAfterFields(RefResolver& r) {
    if (layoutPending_) return;
    layoutPending_ = true;
    r.afterFields([this] {
        if (!layoutPending_) return;  // laid out with an ancestor's subtree
        for (Transform* p = object().transform().parent(); p; p = p->parent())
            if (auto* pr = p->object().GetComponent<RectTransform>(); pr && pr->layoutPending_)
                return;  // its subtree comes later, this one with it
        Relayout();
    });
}

// `owner` is not copied: dst must keep pointing at its own rectangle, or later loads into it would
// lay out the template.
void FieldTraits<AnchoredValue>::copy(AnchoredValue& dst, const AnchoredValue& src,
                                      const RefRemap&) {
    // The copy's Transform carries the template's local position, laid out with this offset.
    dst.value = src.value;
    dst.offset = src.offset;
    dst.synced = src.synced;
    dst.hasSynced = src.hasSynced;
    dst.valueSet = src.valueSet;
}

RectTransform::RectTransform() {
    anchorMin_ = {{0.5f, 0.5f}, this};
    anchorMax_ = {{0.5f, 0.5f}, this};
    pivot_ = {{0.5f, 0.5f}, this};
    sizeDelta_ = {{100, 100}, this};
    anchored_.owner = this;
}

void RectTransform::Reflect(TypeBuilder<RectTransform>& t) {
    t.field("anchorMin", &RectTransform::anchorMin_)
        .field("anchorMax", &RectTransform::anchorMax_)
        .field("pivot", &RectTransform::pivot_)
        .field("sizeDelta", &RectTransform::sizeDelta_)
        .field("anchoredPosition", &RectTransform::anchored_)
        .method("Relayout", &RectTransform::Relayout)
        .method("Stretch", &RectTransform::Stretch);
}
ENG_COMPONENT(RectTransform)

// Children wake after their parent and lay themselves out then; a scene load lays out every
// canvas tree once more afterwards. Laying out the whole subtree here made loading quadratic
// in the depth of the interface.
void RectTransform::Awake() {
    LayoutSelf();
}

Vec2 RectTransform::parentSize() const {
    Transform* p = object().transform().parent();
    if (!p) return {0, 0};
    // For a parent that also holds a Canvas, size() gives the canvas's root size, so this agrees
    // with parentPivot, which asks the Canvas first.
    if (RectTransform* pr = p->object().GetComponent<RectTransform>()) return pr->size();
    if (Canvas* c = p->object().GetComponent<Canvas>()) return c->rootSize();
    return {0, 0};
}

Vec2 RectTransform::parentPivot() const {
    Transform* p = object().transform().parent();
    if (!p) return {0.5f, 0.5f};
    if (Canvas* c = p->object().GetComponent<Canvas>()) return c->rootPivot();
    if (RectTransform* pr = p->object().GetComponent<RectTransform>()) return pr->pivot();
    return {0.5f, 0.5f};
}

Vec2 RectTransform::size() const {
    if (Canvas* c = object().GetComponent<Canvas>()) return c->rootSize();
    return anchoredSize(parentSize());
}

// With anchors at 0.2 and 0.6 in a parent 1000 wide, a delta of 50 gives 0.4 * 1000 + 50 = 450;
// with equal anchors the delta is the size itself.
Vec2 RectTransform::anchoredSize(Vec2 ps) const {
    Vec2 a = anchorMin_.value, b = anchorMax_.value, d = sizeDelta_.value;
    return {(b.x - a.x) * ps.x + d.x, (b.y - a.y) * ps.y + d.y};
}

// Solves anchoredSize for the delta: a width of 450 in that same parent stores 50, and the
// rectangle still stretches when the parent changes.
void RectTransform::setSize(Vec2 s) {
    Vec2 ps = parentSize();
    Vec2 a = anchorMin_.value, b = anchorMax_.value;
    setSizeDelta({s.x - (b.x - a.x) * ps.x, s.y - (b.y - a.y) * ps.y});
}

Rect RectTransform::rect() const {
    Vec2 s = size();
    Canvas* c = object().GetComponent<Canvas>();
    Vec2 pv = c ? c->rootPivot() : pivot_.value;
    return {-pv.x * s.x, -pv.y * s.y, s.x, s.y};
}

// A difference from `synced` means the Transform was moved outside a layout. With offset 100 and
// value 10 the layout left it at 110; found at 150, the value becomes 50.
void RectTransform::absorbMoves() {
    Vec2 cur = object().transform().localPosition().xy();
    if (anchored_.hasSynced) {
        if (!NearlySame(cur, anchored_.synced)) {
            anchored_.value = cur - anchored_.offset;
            anchored_.synced = cur;
        }
    } else if (!anchored_.valueSet) {
        // The object's own "position" serves as the anchored position.
        anchored_.value = cur;
        anchored_.valueSet = true;
    }
}

// Reads the live position, so a move no layout has taken in yet already shows; before the first
// layout there is no offset to subtract.
Vec2 RectTransform::anchoredPosition() const {
    if (!anchored_.hasSynced) return anchored_.value;
    return object().transform().localPosition().xy() - anchored_.offset;
}

void RectTransform::Relayout() {
    relayoutWithin(parentSize(), parentPivot());
}

void RectTransform::relayoutWithin(Vec2 ps, Vec2 pp) {
    layoutWithin(ps, pp);
    // What size() and a child's parentPivot() give, without walking up again.
    Vec2 own, pivot;
    if (Canvas* c = object().GetComponent<Canvas>()) {
        own = c->rootSize();
        pivot = c->rootPivot();
    } else {
        own = anchoredSize(ps);
        pivot = pivot_.value;
    }
    for (Transform* ch : object().transform().children())
        if (RectTransform* r = ch->object().GetComponent<RectTransform>())
            r->relayoutWithin(own, pivot);
}

void RectTransform::LayoutSelf() {
    layoutWithin(parentSize(), parentPivot());
}

void RectTransform::layoutWithin(Vec2 ps, Vec2 pp) {
    layoutPending_ = false;
    // Must come before the offset is recomputed: the position was laid out with the old offset,
    // and subtracting the new one would distort the anchored value.
    absorbMoves();
    Transform& t = object().transform();
    Vec3 cur = t.localPosition();
    Vec2 a = anchorMin_.value, b = anchorMax_.value, pv = pivot_.value;
    // In a parent 1000 wide with pivot 0.5, anchors 0.2 and 0.6 lie at -300 and 100; an own pivot
    // of 0.5 puts the offset at -100, and an anchored x of 30 gives a local x of -70.
    Vec2 lo{(a.x - pp.x) * ps.x, (a.y - pp.y) * ps.y};
    Vec2 hi{(b.x - pp.x) * ps.x, (b.y - pp.y) * ps.y};
    anchored_.offset = {lo.x + (hi.x - lo.x) * pv.x, lo.y + (hi.y - lo.y) * pv.y};
    Vec2 target = anchored_.offset + anchored_.value;
    if (!NearlySame(cur.xy(), target)) t.setLocalPosition({target.x, target.y, cur.z});
    anchored_.synced = target;
    anchored_.hasSynced = true;
}

void RectTransform::setAnchors(Vec2 min, Vec2 max) {
    anchorMin_.value = min;
    anchorMax_.value = max;
    Relayout();
}
void RectTransform::setPivot(Vec2 v) {
    pivot_.value = v;
    Relayout();
}
void RectTransform::setSizeDelta(Vec2 v) {
    sizeDelta_.value = v;
    Relayout();
}
void RectTransform::setAnchoredPosition(Vec2 v) {
    absorbMoves();
    anchored_.value = v;
    anchored_.valueSet = true;
    Relayout();
}

void RectTransform::Stretch() {
    anchorMin_.value = {0, 0};
    anchorMax_.value = {1, 1};
    sizeDelta_.value = {0, 0};
    pivot_.value = {0.5f, 0.5f};
    anchored_.value = {0, 0};
    anchored_.valueSet = true;
    // Marks the current position as known, so Relayout does not take an earlier move for a new
    // anchored position and overwrite the zero above.
    if (anchored_.hasSynced) anchored_.synced = object().transform().localPosition().xy();
    Relayout();
}

// Corners run round the edge from the lower left, the order PointInQuad needs.
static void Corners(const RectTransform& rt, Vec3 out[4]) {
    Rect r = rt.rect();
    const Transform& t = rt.object().transform();
    Pose pose = t.worldPose();
    out[0] = pose.TransformPoint({r.x, r.y, 0});
    out[1] = pose.TransformPoint({r.x + r.w, r.y, 0});
    out[2] = pose.TransformPoint({r.x + r.w, r.y + r.h, 0});
    out[3] = pose.TransformPoint({r.x, r.y + r.h, 0});
}

Rect RectTransform::worldRect() const {
    Vec3 c[4];
    Corners(*this, c);
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    Canvas* canvas = FindCanvas(object());
    if (canvas && canvas->renderMode == CanvasMode::World) return {x0, y0, x1 - x0, y1 - y0};
    // Reference y runs down, so the upper canvas edge y1 gives the rectangle's top.
    Vec2 top = Canvas::CanvasToReference({x0, y1});
    return {top.x, top.y, x1 - x0, y1 - y0};
}

void RectTransform::screenCorners(Vec2 out[4]) const {
    Vec3 c[4];
    Corners(*this, c);
    Canvas* canvas = FindCanvas(object());
    for (int i = 0; i < 4; ++i) {
        if (canvas)
            out[i] = canvas->CanvasToScreen(c[i].xy());
        else
            out[i] = Canvas::CanvasToReference(c[i].xy());
    }
}

bool PointInQuad(const Vec2 q[4], Vec2 p) {
    // Inside when on the same side of all four edges (either winding).
    int pos = 0, neg = 0;
    for (int i = 0; i < 4; ++i) {
        Vec2 a = q[i], b = q[(i + 1) % 4];
        float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        if (cross > 1e-6f)
            ++pos;
        else if (cross < -1e-6f)
            ++neg;
    }
    // Points on an edge count for neither side and still pass; a quad collapsed to a single point
    // gives no side at all and fails. For the unit square, (2, 0.5) gives 0.5 at the bottom edge
    // but -1 at the right one, so it is outside.
    return pos + neg > 0 && (pos == 0 || neg == 0);
}

bool RectTransform::ContainsScreenPoint(Vec2 screen) const {
    Vec2 q[4];
    screenCorners(q);
    return PointInQuad(q, screen);
}

}  // namespace eng
