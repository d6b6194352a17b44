// Colliders as Box2D fixtures: the data a collider is built from, outlines checked and
// triangulated, fixtures rebuilt when a collider or its scale changes.
#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/ColliderRecords.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/World2DImpl.h"

namespace eng {
namespace phys {

namespace {

// Hashes the float bits in list order, so moving, adding or reordering points shows up in ShapeKey
// without keeping a copy of the list. 0.0 and -0.0 count as different.
size_t HashPoints(const std::vector<Vec2>& pts) {
    size_t h = pts.size() * 0x9e3779b97f4a7c15ull;
    for (const Vec2& p : pts) {
        uint32_t xi, yi;
        std::memcpy(&xi, &p.x, 4);
        std::memcpy(&yi, &p.y, 4);
        h ^= (static_cast<size_t>(xi) * 31 + yi) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    }
    return h;
}

// Snapshot of the collider fields that buildFixtures reads; syncShape compares it with the one
// stored at the last build. A new field that affects fixtures must be added here too, or changing
// it causes no rebuild. Scale is tracked apart, in appliedScale.
ShapeKey KeyOf(const Collider2D& c) {
    ShapeKey k;
    k.trigger = c.isTrigger;
    k.offset = c.offset;
    k.density = c.density;
    k.friction = c.friction;
    k.bounciness = c.bounciness;
    switch (c.kind()) {
        case Collider2D::Kind::Box:
            k.size = static_cast<const BoxCollider2D&>(c).size;
            break;
        case Collider2D::Kind::Circle:
            k.radius = static_cast<const CircleCollider2D&>(c).radius;
            break;
        case Collider2D::Kind::Polygon:
            k.pointsHash = HashPoints(static_cast<const PolygonCollider2D&>(c).points);
            break;
        case Collider2D::Kind::Edge:
            k.pointsHash = HashPoints(static_cast<const EdgeCollider2D&>(c).points);
            k.radius = static_cast<const EdgeCollider2D&>(c).edgeRadius;
            break;
        default:
            break;
    }
    return k;
}

// Shoelace sum, positive for counter-clockwise order: the square (0,0), (1,0), (1,1), (0,1) gives
// 1, and the same points reversed give -1.
float SignedArea(const b2Vec2* p, size_t n) {
    float a = 0;
    for (size_t i = 0; i < n; ++i) {
        const b2Vec2& u = p[i];
        const b2Vec2& w = p[(i + 1) % n];
        a += u.x * w.y - w.x * u.y;
    }
    return a / 2;
}

// Expects counter-clockwise order, since a right turn at any corner fails it. Corners on a
// straight line have a zero cross product and pass.
bool IsConvex(const std::vector<b2Vec2>& p) {
    for (size_t i = 0, n = p.size(); i < n; ++i) {
        b2Vec2 e1 = p[(i + 1) % n] - p[i];
        b2Vec2 e2 = p[(i + 2) % n] - p[(i + 1) % n];
        if (b2Cross(e1, e2) < 0) return false;
    }
    return true;
}

bool InTriangle(b2Vec2 p, b2Vec2 a, b2Vec2 b, b2Vec2 c) {
    return b2Cross(b - a, p - a) >= 0 && b2Cross(c - b, p - b) >= 0 && b2Cross(a - c, p - c) >= 0;
}

// Ear clipping of a counter-clockwise simple polygon.
std::vector<std::array<b2Vec2, 3>> Triangulate(std::vector<b2Vec2> p) {
    std::vector<std::array<b2Vec2, 3>> out;
    size_t guard = 0;
    // Each round cuts one corner and starts over, because erasing shifts the indices. A simple
    // outline of n points ends as n - 2 triangles: five points lose two ears, and the last three
    // form the third triangle.
    while (p.size() > 3 && guard++ < 10000) {
        bool clipped = false;
        for (size_t i = 0, n = p.size(); i < n; ++i) {
            b2Vec2 a = p[(i + n - 1) % n], b = p[i], c = p[(i + 1) % n];
            // A reflex or flat corner cannot be an ear.
            if (b2Cross(b - a, c - b) <= 0) continue;
            bool empty = true;
            for (size_t j = 0; j < n && empty; ++j) {
                if (j == i || j == (i + 1) % n || j == (i + n - 1) % n) continue;
                // InTriangle counts the border as inside, so a point lying on the cut line also
                // blocks this ear.
                if (InTriangle(p[j], a, b, c)) empty = false;
            }
            if (!empty) continue;
            out.push_back({a, b, c});
            p.erase(p.begin() + static_cast<long>(i));
            clipped = true;
            break;
        }
        if (!clipped) break;
    }
    if (p.size() == 3) out.push_back({p[0], p[1], p[2]});
    return out;
}

// Box2D silently swaps a degenerate outline for a unit box; refuse such outlines first.
bool GoodPolygon(const b2Vec2* v, int n) {
    if (n < 3) return false;
    // The limit is a squared distance: two points closer than 0.01 refuse the whole outline.
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (b2DistanceSquared(v[i], v[j]) < 1e-4f) return false;
    // The sign is dropped because a mirroring scale reverses a box's corners, and
    // b2PolygonShape::Set builds its own hull whatever the order.
    return std::fabs(SignedArea(v, static_cast<size_t>(n))) > 1e-5f;
}

}  // namespace

void World2DImpl::addShape(Collider2D* c) {
    attachShape(ColliderRecords::Enter(*this, shapes, c));
}

void World2DImpl::removeShape(Collider2D* c, bool quietly) {
    // Its own static body, if any, goes with the record.
    ColliderRecords::Leave(contacts, shapes, c, quietly, [this](Shape2D& s) {
        destroyFixtures(s);
        leaveBody(s);
    });
}

// Leaves holder as it was; attachShape sets it again before building. A collider on its own static
// body has no Body2D entry to leave, so this does nothing for it.
void World2DImpl::leaveBody(Shape2D& s) {
    if (!s.body) return;
    auto& list = s.body->shapes;
    list.erase(std::remove(list.begin(), list.end(), &s), list.end());
    s.body->massDirty = true;
    s.body = nullptr;
}

// Serves both the first attachment and a move between bodies. The old fixtures go before the body
// they hang on can be released, and building comes last because it measures everything against the
// new holder.
void World2DImpl::attachShape(Shape2D* s) {
    destroyFixtures(*s);
    leaveBody(*s);
    Rigidbody2D* rb = FindBodyInWorld<Rigidbody2D>(*s->comp);
    Transform& tf = s->comp->object().transform();
    if (rb) {
        s->ownStatic.reset();
        s->body = rb->impl_;
        s->body->shapes.push_back(s);
        s->body->massDirty = true;
        s->holder = s->body->body.get();
        contacts.setBodyObject(s->slot, &rb->object());
    } else {
        Vec3 p = tf.position();
        if (!s->ownStatic) {
            b2BodyDef def;
            def.type = b2_staticBody;
            def.position = {p.x, p.y};
            def.angle = ZAngle(tf.rotation());
            s->ownStatic.reset(world.CreateBody(&def));
        } else {
            s->ownStatic->SetTransform({p.x, p.y}, ZAngle(tf.rotation()));
        }
        s->holder = s->ownStatic.get();
        contacts.setBodyObject(s->slot, nullptr);
    }
    buildFixtures(*s);
}

void World2DImpl::destroyFixtures(Shape2D& s) {
    s.fixtures.clear();
}

void World2DImpl::relativePose(const Shape2D& s, Vec2& pos, float& angle) {
    Transform& tf = s.comp->object().transform();
    b2Vec2 local = s.holder->GetLocalPoint(B(tf.position().xy()));
    pos = V(local);
    angle = WrapPi(ZAngle(tf.rotation()) - s.holder->GetAngle());
}

void World2DImpl::buildFixtures(Shape2D& s) {
    Collider2D& c = *s.comp;
    Transform& tf = c.object().transform();
    // What was built from is recorded even if the shape turns out too small for a fixture, so
    // syncShape does not retry it every step.
    s.applied = KeyOf(c);
    s.version = tf.poseVersion();
    Vec3 scale = tf.lossyScale();
    s.appliedScale = {scale.x, scale.y};
    relativePose(s, s.appliedRelPos, s.appliedRelAngle);
    Pose pose = tf.worldPose();
    // Adds the offset in the collider's own space, goes out to the world and back into the
    // holder's space. Box2D fixtures carry no scale, so it has to be in the vertices, which is why
    // a scale change means a rebuild.
    auto toBody = [&](Vec2 p) {
        Vec3 w = pose.TransformPoint(Vec3{p.x + c.offset.x, p.y + c.offset.y, 0});
        return s.holder->GetLocalPoint({w.x, w.y});
    };
    b2FixtureDef fd;
    fd.isSensor = c.isTrigger;
    fd.density = c.density;
    fd.friction = c.friction;
    fd.restitution = c.bounciness;
    // Leads from a fixture back to its record, so the record must keep its address while the
    // fixtures live.
    fd.userData.pointer = reinterpret_cast<uintptr_t>(&s);
    auto addPolygon = [&](const b2Vec2* v, int n) {
        if (!GoodPolygon(v, n)) return;
        b2PolygonShape poly;
        poly.Set(v, n);
        // CreateFixture clones the shape, so pointing at a local is enough.
        fd.shape = &poly;
        s.fixtures.emplace_back(s.holder->CreateFixture(&fd));
    };
    switch (c.kind()) {
        case Collider2D::Kind::Box: {
            Vec2 h = static_cast<BoxCollider2D&>(c).size * 0.5f;
            b2Vec2 v[4] = {toBody({-h.x, -h.y}), toBody({h.x, -h.y}), toBody({h.x, h.y}),
                           toBody({-h.x, h.y})};
            // Skips boxes flattened by size or scale. GoodPolygon is stricter still: a half height
            // of 0.003 passes here, but its corners lie 0.006 apart and are refused there.
            if (std::fabs(h.x * scale.x) > 1e-3f && std::fabs(h.y * scale.y) > 1e-3f)
                addPolygon(v, 4);
            break;
        }
        case Collider2D::Kind::Circle: {
            // Box2D has no ellipses, so the larger scale wins: radius 0.5 at scale (2, -3) becomes
            // 1.5.
            float r = static_cast<CircleCollider2D&>(c).radius *
                      std::max(std::fabs(scale.x), std::fabs(scale.y));
            if (r < 1e-4f) break;
            b2CircleShape circle;
            circle.m_p = toBody({0, 0});
            circle.m_radius = r;
            fd.shape = &circle;
            s.fixtures.emplace_back(s.holder->CreateFixture(&fd));
            break;
        }
        case Collider2D::Kind::Polygon: {
            const auto& pts = static_cast<PolygonCollider2D&>(c).points;
            std::vector<b2Vec2> v;
            v.reserve(pts.size());
            for (Vec2 p : pts)
                v.push_back(toBody(p));
            if (v.size() < 3) break;
            // Tested after toBody, since a mirroring scale flips the winding. IsConvex and
            // Triangulate both rely on counter-clockwise order.
            if (SignedArea(v.data(), v.size()) < 0) std::reverse(v.begin(), v.end());
            // One Box2D polygon must be convex and within the vertex limit; anything else becomes
            // several triangle fixtures that share this record.
            if (v.size() <= b2_maxPolygonVertices && IsConvex(v)) {
                addPolygon(v.data(), static_cast<int>(v.size()));
            } else {
                for (auto& tri : Triangulate(v))
                    addPolygon(tri.data(), 3);
            }
            break;
        }
        case Collider2D::Kind::Edge: {
            auto& e = static_cast<EdgeCollider2D&>(c);
            // Adding to i rather than subtracting from size() keeps an empty list from wrapping
            // around. The chain stays open: four points give three segments.
            for (size_t i = 0; i + 1 < e.points.size(); ++i) {
                b2Vec2 a = toBody(e.points[i]), b = toBody(e.points[i + 1]);
                if (b2DistanceSquared(a, b) < 1e-8f) continue;
                b2EdgeShape edge;
                edge.SetTwoSided(a, b);
                // edgeRadius is used unscaled, and never below Box2D's own polygon skin.
                edge.m_radius = std::max(e.edgeRadius, b2_polygonRadius);
                fd.shape = &edge;
                s.fixtures.emplace_back(s.holder->CreateFixture(&fd));
            }
            break;
        }
        default:
            break;
    }
    // New fixtures change the body's mass, and a sleeping body would not react to its new shape.
    if (s.body) {
        s.body->massDirty = true;
        s.holder->SetAwake(true);
    }
}

void World2DImpl::checkShapeScale(Shape2D& s) {
    Vec3 sc = s.comp->object().transform().lossyScale();
    if (sc.x != s.appliedScale.x || sc.y != s.appliedScale.y) {
        destroyFixtures(s);
        buildFixtures(s);
    }
}

void World2DImpl::syncShape(Shape2D& s) {
    Collider2D& c = *s.comp;
    if (!(KeyOf(c) == s.applied)) {
        destroyFixtures(s);
        buildFixtures(s);
        return;
    }
    Transform& tf = c.object().transform();
    uint64_t v = tf.poseVersion();
    // The remaining checks depend on the pose, so an unchanged version ends the work here.
    if (v == s.version) return;
    s.version = v;
    bool ownBody = s.body && &c.object() == &s.body->comp->object();
    if (!ownBody) {
        // Re-parented under (or away from) a body: move onto the body it belongs to now.
        if (ColliderRecords::BelongsElsewhere<Rigidbody2D>(s)) {
            attachShape(&s);
            return;
        }
    }
    if (!s.body) {
        Vec3 p = tf.position();
        // The fixtures are stored in body space, so moving the static body carries them along
        // without a rebuild.
        s.ownStatic->SetTransform({p.x, p.y}, ZAngle(tf.rotation()));
        // Bodies resting on a moved static collider must notice it is gone.
        for (b2ContactEdge* e = s.ownStatic->GetContactList(); e; e = e->next)
            e->other->SetAwake(true);
        // Must follow SetTransform: a rebuild converts world points through the holder, and its
        // old pose would misplace them.
        checkShapeScale(s);
    } else if (!ownBody) {
        Vec2 rp;
        float ra;
        // A child moving along with its body keeps its relative pose and its fixtures: body 0 to 5
        // and child 1 to 6 is still 1. The comparison is with the last build, not the last step,
        // so slow drift adds up until it passes 1e-4.
        relativePose(s, rp, ra);
        Vec3 sc = tf.lossyScale();
        if ((rp - s.appliedRelPos).length() > 1e-4f || std::fabs(ra - s.appliedRelAngle) > 1e-4f ||
            sc.x != s.appliedScale.x || sc.y != s.appliedScale.y) {
            destroyFixtures(s);
            buildFixtures(s);
        }
    }
}

}  // namespace phys
}  // namespace eng
