// A minimal C interface over Box2D, the least a scripting binding needs to build and step the
// drop scene: one call per world step, no per-body work on the C++ side beyond Box2D's own.
#include <box2d/box2d.h>

extern "C" {

void* tb_world_create(float gx, float gy) {
    return new b2World(b2Vec2(gx, gy));
}

void tb_world_destroy(void* world) {
    delete static_cast<b2World*>(world);
}

// A static box centred at (x, y) of full size w x h.
void tb_add_static_box(void* world, float x, float y, float w, float h, float friction) {
    b2BodyDef bd;
    bd.position = {x, y};
    b2Body* b = static_cast<b2World*>(world)->CreateBody(&bd);
    b2PolygonShape box;
    box.SetAsBox(w / 2, h / 2);
    b2FixtureDef fd;
    fd.shape = &box;
    fd.friction = friction;
    b->CreateFixture(&fd);
}

void* tb_add_dynamic_circle(void* world, float x, float y, float radius, float density,
                            float friction, float angular_damping) {
    b2BodyDef bd;
    bd.type = b2_dynamicBody;
    bd.position = {x, y};
    bd.angularDamping = angular_damping;
    b2Body* b = static_cast<b2World*>(world)->CreateBody(&bd);
    b2CircleShape c;
    c.m_radius = radius;
    b2FixtureDef fd;
    fd.shape = &c;
    fd.friction = friction;
    fd.density = density;
    b->CreateFixture(&fd);
    return b;
}

void tb_world_step(void* world, float dt, int velocity_iterations, int position_iterations) {
    static_cast<b2World*>(world)->Step(dt, velocity_iterations, position_iterations);
}

void tb_body_position(const void* body, float* x, float* y) {
    const b2Vec2& p = static_cast<const b2Body*>(body)->GetPosition();
    *x = p.x;
    *y = p.y;
}

int tb_world_contact_count(const void* world) {
    return static_cast<const b2World*>(world)->GetContactCount();
}
}
