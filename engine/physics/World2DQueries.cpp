// Rays and point queries against the 2D world, and the picking of 2D objects under a point.
#include <box2d/box2d.h>

#include "engine/physics/Physics2D.h"
#include "engine/physics/Picking.h"
#include "engine/physics/World2DImpl.h"

namespace eng {
namespace phys {

// The & 31 keeps the shift within the mask's 32 bits, and the unsigned cast makes bit 31 an
// ordinary bit. Layer 5 passes mask 0x20, and layer 33 is tested as layer 1.
bool World2DImpl::LayerIn(const Shape2D& s, int mask) {
    return (static_cast<uint32_t>(mask) >> (s.comp->object().layer() & 31)) & 1u;
}

bool World2DImpl::raycast(Vec2 origin, Vec2 dir, float distance, int mask, RaycastHit2D& out) {
    out = RaycastHit2D{};
    Vec2 d = dir.normalized();
    if (d.length() == 0) return false;
    // Negated so that NaN and infinity are cut to 1e5 too. Zero and negative lengths leave on the
    // next line, as Box2D asserts that a ray has length.
    if (!(distance < 1e5f)) distance = 1e5f;
    if (distance <= 0) return false;
    RayQuery q;
    q.mask = mask;
    q.origin = B(origin);
    b2Vec2 end = B(origin + d * distance);
    world.RayCast(&q, q.origin, end);
    if (!q.best) return false;
    fillHit(*q.best, out);
    out.point = V(q.point);
    out.normal = V(q.normal);
    out.fraction = q.fraction;
    // Scales by the cut distance the ray was really cast with: fraction 0.25 of a ray of 8 gives
    // 2, and an infinite request still gives a finite result.
    out.distance = q.fraction * distance;
    return true;
}

void World2DImpl::fillHit(Shape2D& s, RaycastHit2D& out) {
    out.collider = s.comp;
    out.object = &s.comp->object();
    out.transform = &s.comp->object().transform();
    out.rigidbody = s.body ? s.body->comp : nullptr;
}

Collider2D* World2DImpl::overlapPoint(Vec2 p, int mask, float* zOut) {
    PointQuery q;
    q.p = B(p);
    q.mask = mask;
    b2AABB box;
    box.lowerBound = q.p - b2Vec2(1e-3f, 1e-3f);
    box.upperBound = q.p + b2Vec2(1e-3f, 1e-3f);
    world.QueryAABB(&q, box);
    // Written even when nothing was hit, so a caller must check the returned collider before using
    // z.
    if (zOut) *zOut = q.bestZ;
    return q.best ? q.best->comp : nullptr;
}

Object* PickWorld2D(App& app, Vec2 worldPoint, float& z) {
    auto* w = app.Find<PhysicsWorld2D>();
    if (!w) return nullptr;
    Collider2D* c = w->impl().overlapPoint(worldPoint, ~0, &z);
    return c ? &c->object() : nullptr;
}

// raycast normalizes the difference itself, and its length serves as the distance, so (0,0) to
// (3,4) is cast 5 long. The early returns leave out untouched, whereas raycast resets it first.
bool Raycast2DForParticles(PhysicsWorld2D* w, Vec2 from, Vec2 to, int mask, RaycastHit2D& out) {
    if (!w) return false;
    Vec2 d = to - from;
    float len = d.length();
    if (len < 1e-6f) return false;
    return w->impl().raycast(from, d, len, mask, out);
}

}  // namespace phys

bool PhysicsWorld2D::Raycast(Vec2 o, Vec2 d, float dist, int mask, RaycastHit2D& out) {
    return impl_->raycast(o, d, dist, mask, out);
}
Collider2D* PhysicsWorld2D::OverlapPoint(Vec2 p, int mask) {
    return impl_->overlapPoint(p, mask);
}
bool Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance, int layerMask,
                        RaycastHit2D& out) {
    return App::current().Get<PhysicsWorld2D>().Raycast(origin, direction, distance, layerMask,
                                                        out);
}
Collider2D* Physics2D::OverlapPoint(Vec2 point, int layerMask) {
    return App::current().Get<PhysicsWorld2D>().OverlapPoint(point, layerMask);
}

}  // namespace eng
