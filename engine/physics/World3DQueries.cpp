// Rays against the 3D world, and the picking of 3D objects under a point.
// Deriving from Bullet's shapes emits their inline members here, where GCC 12 misreads one
// of them (btBoxShape::getPlane) as reading an uninitialised vector.
#include "engine/physics/BulletHeaders.h"

#include "engine/physics/Physics3D.h"
#include "engine/physics/Picking.h"
#include "engine/physics/World3DImpl.h"

namespace eng {
namespace phys {

// Bullet calls RayQuery for candidate hits; it drops those outside the mask and shapes that
// contain the start, and keeps the closest. `out` is reset first, so a miss leaves no old hit
// behind.
bool World3DImpl::linecast(Vec3 from, Vec3 to, int mask, RaycastHit& out) {
    out = RaycastHit{};
    btVector3 a = B(from), b = B(to);
    // Compares the squared length: segments shorter than about 1e-6 count as no ray.
    if ((b - a).length2() < 1e-12f) return false;
    RayQuery q;
    q.w = this;
    q.mask = mask;
    q.from = a;
    world.rayTest(a, b, q);
    if (!q.best) return false;
    Shape3D& s = *q.best;
    out.collider = s.comp;
    out.object = &s.comp->object();
    out.transform = &s.comp->object().transform();
    out.rigidbody = s.body ? s.body->comp : nullptr;
    // The fraction runs from 0 at `from` to 1 at `to`: on a segment of length 2000, 0.25 gives a
    // distance of 500.
    out.point = V(a.lerp(b, q.m_closestHitFraction));
    out.normal = V(q.normal.normalized());
    out.distance = static_cast<float>((b - a).length() * q.m_closestHitFraction);
    return true;
}

bool World3DImpl::raycast(Vec3 origin, Vec3 dir, float maxDistance, int mask, RaycastHit& out) {
    out = RaycastHit{};
    Vec3 d = dir.normalized();
    // Written as a negation so that a NaN distance is refused too.
    if (d.length() == 0 || !(maxDistance > 0)) return false;
    // An infinite distance becomes 1e5, which keeps the end point finite.
    if (!(maxDistance < 1e5f)) maxDistance = 1e5f;
    return linecast(origin, origin + d * maxDistance, mask, out);
}

// The ray runs down z from 1000 to -1000 through all layers, so the surface with the highest z
// wins. `z` is written only on a hit.
Object* PickWorld3D(App& app, Vec2 p, float& z) {
    auto* w = app.Find<PhysicsWorld3D>();
    if (!w) return nullptr;
    RaycastHit hit;
    if (!w->impl().linecast({p.x, p.y, 1000}, {p.x, p.y, -1000}, ~0, hit)) return nullptr;
    z = hit.point.z;
    return hit.object;
}

bool Linecast3DForParticles(PhysicsWorld3D* w, Vec3 from, Vec3 to, int mask, RaycastHit& out) {
    // Without a world `out` is left as it was, unlike a miss in linecast.
    if (!w) return false;
    return w->impl().linecast(from, to, mask, out);
}

}  // namespace phys

bool PhysicsWorld3D::Raycast(Vec3 o, Vec3 d, float dist, int mask, RaycastHit& out) {
    return impl_->raycast(o, d, dist, mask, out);
}
bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, int layerMask,
                      RaycastHit& out) {
    return App::current().Get<PhysicsWorld3D>().Raycast(origin, direction, maxDistance, layerMask,
                                                        out);
}

}  // namespace eng
