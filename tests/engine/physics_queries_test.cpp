// Rays and layer masks, hinge joints, particles hitting both worlds, pointer picking.
#include <gtest/gtest.h>

#include "engine/physics/Physics.h"
#include "physics_support.h"
#include "support/AppFixture.h"

using namespace physicstest;
using eng::Object;
using eng::Vec2;
using eng::Vec3;

namespace {

class PhysicsQueries : public testsupport::AppTest {};

// "Every layer except 8" skips the near collider on layer 8; a ray starting inside a collider
// does not hit it; triggers are hit.
TEST_F(PhysicsQueries, RayMasksAndRaysFromInside) {
    const int allBut8 = ~(1 << 8);
    Object* near3 = Box3D("Near", Kind::Static, {2, 0, 0}, {1, 1, 1});
    near3->setLayer(8);
    Object* far3 = Box3D("Far", Kind::Static, {5, 0, 0}, {1, 1, 1}, true);
    far3->setLayer(3);
    Object* near2 = Box2D("Near2", Kind::Static, {2, 20}, {1, 1});
    near2->setLayer(8);
    Object* far2 = Box2D("Far2", Kind::Dynamic, {5, 20}, {1, 1});
    far2->setLayer(3);

    eng::RaycastHit h;
    ASSERT_TRUE(eng::Physics::Raycast({0, 0, 0}, {1, 0, 0}, 1000, ~0, h));
    EXPECT_EQ(h.object, near3);
    EXPECT_NEAR(h.distance, 1.5f, 1e-3f);
    EXPECT_NEAR(h.normal.x, -1, 1e-3f);
    ASSERT_TRUE(eng::Physics::Raycast({0, 0, 0}, {1, 0, 0}, 1000, allBut8, h));
    EXPECT_EQ(h.object, far3);
    EXPECT_NEAR(h.point.x, 4.5f, 1e-3f);
    EXPECT_FALSE(eng::Physics::Raycast({0, 0, 0}, {1, 0, 0}, 1000, 1 << 0, h));
    EXPECT_FALSE(eng::Physics::Raycast({0, 0, 0}, {1, 0, 0}, 3, allBut8, h));  // too short
    ASSERT_TRUE(eng::Physics::Raycast({2, 0, 0}, {1, 0, 0}, 1000, ~0, h));     // from inside Near
    EXPECT_EQ(h.object, far3);

    eng::RaycastHit2D h2;
    ASSERT_TRUE(eng::Physics2D::Raycast({0, 20}, {1, 0}, 100, ~0, h2));
    EXPECT_EQ(h2.object, near2);
    EXPECT_NEAR(h2.distance, 1.5f, 2e-2f);
    ASSERT_TRUE(eng::Physics2D::Raycast({0, 20}, {1, 0}, 100, allBut8, h2));
    EXPECT_EQ(h2.object, far2);
    EXPECT_EQ(h2.rigidbody, far2->GetComponent<eng::Rigidbody2D>());
    ASSERT_TRUE(eng::Physics2D::Raycast({2, 20}, {1, 0}, 100, ~0, h2));
    EXPECT_EQ(h2.object, far2);
    EXPECT_FALSE(eng::Physics2D::Raycast({0, 20}, {-1, 0}, 100, ~0, h2));
    EXPECT_EQ(eng::Physics2D::OverlapPoint({5, 20})->gameObject(), far2);
    // A body that is not simulated takes part in nothing.
    far2->GetComponent<eng::Rigidbody2D>()->setSimulated(false);
    Steps(*app, 1);
    EXPECT_FALSE(eng::Physics2D::Raycast({0, 20}, {1, 0}, 100, allBut8, h2));
}

// A chain of links hinged to a fixed hook hangs straight below it; cutting the weight's joint
// drops the weight while the chain stays.
TEST_F(PhysicsQueries, HingeChainHangsAndWeightDropsWhenCut) {
    Object* hook = eng::CreateObject("Hook");
    hook->transform().setPosition({0, 10, 0});
    hook->AddComponent<eng::Rigidbody2D>()->setBodyType(eng::RigidbodyType2D::Static);
    eng::Rigidbody2D* previous = hook->GetComponent<eng::Rigidbody2D>();
    std::vector<Object*> links;
    for (int i = 0; i < 6; ++i) {
        // Links start off to the side; the joints pull them into line, drag settles the swing.
        Object* link = eng::CreateObject("Link" + std::to_string(i));
        link->transform().setPosition({0.5f * static_cast<float>(i + 1), 10, 0});
        auto* rb = link->AddComponent<eng::Rigidbody2D>();
        rb->drag = 1;
        auto* col = link->AddComponent<eng::BoxCollider2D>();
        col->size = {0.1f, 0.5f};
        auto* j = link->AddComponent<eng::HingeJoint2D>();
        j->connectedBody = previous;
        j->anchor = {0, 0.25f};
        j->autoConfigureConnectedAnchor = false;
        j->connectedAnchor = i == 0 ? Vec2{0, 0} : Vec2{0, -0.25f};
        previous = rb;
        links.push_back(link);
    }
    Object* weight = eng::CreateObject("Weight");
    weight->transform().setPosition({1, 5, 0});
    auto* wrb = weight->AddComponent<eng::Rigidbody2D>();
    wrb->mass = 2;
    wrb->drag = 1;
    weight->AddComponent<eng::CircleCollider2D>()->radius = 0.3f;
    auto* wj = weight->AddComponent<eng::HingeJoint2D>();
    wj->autoConfigureConnectedAnchor = false;
    wj->connectedBody = previous;
    wj->anchor = {0, 0};
    wj->connectedAnchor = {0, -0.5f};

    app->Advance(15.0f);
    EXPECT_TRUE(wj->isConnected());
    for (size_t i = 0; i < links.size(); ++i) {
        Vec3 p = links[i]->transform().position();
        EXPECT_NEAR(p.x, 0, 0.05f) << i;
        EXPECT_NEAR(p.y, 10 - 0.25f - 0.5f * static_cast<float>(i), 0.05f) << i;
    }
    Vec3 wp = weight->transform().position();
    EXPECT_NEAR(wp.x, 0, 0.05f);
    EXPECT_NEAR(wp.y, 10 - 0.25f - 2.5f - 0.5f, 0.05f);  // 0.5 below the last link

    // The rope cutter: switch the joint off and throw the weight down.
    wj->setEnabled(false);
    wrb->AddForce({0, -500}, eng::ForceMode2D::Impulse);
    app->Advance(0.5f);
    EXPECT_LT(weight->transform().position().y, wp.y - 5);
    EXPECT_NEAR(links.back()->transform().position().y, 10 - 0.25f - 2.5f, 0.1f);
}

// A joint with automatic connected anchor keeps the bodies where they were made.
TEST_F(PhysicsQueries, AutoConfiguredAnchorKeepsPlacement) {
    Object* a = eng::CreateObject("A");
    a->transform().setPosition({0, 0, 0});
    a->AddComponent<eng::Rigidbody2D>()->setBodyType(eng::RigidbodyType2D::Kinematic);
    Object* b = eng::CreateObject("B");
    b->transform().setPosition({0, -2, 0});
    b->AddComponent<eng::Rigidbody2D>();
    b->AddComponent<eng::CircleCollider2D>();
    auto* j = b->AddComponent<eng::HingeJoint2D>();
    j->connectedBody = a->GetComponent<eng::Rigidbody2D>();
    app->Advance(1.0f);
    EXPECT_NEAR(j->connectedAnchor.y, -2, 1e-4f);
    EXPECT_NEAR(b->transform().position().y, -2, 0.02f);
}

// Poison gas: particles hitting a 2D drop and a 3D collider call OnParticleCollision on both
// sides, at most once per system, per collider, per frame.
TEST_F(PhysicsQueries, GasParticlesHitBothWorlds) {
    Object* drop = eng::CreateObject("Drop");
    drop->transform().setPosition({3, 0, 0});
    drop->AddComponent<eng::Rigidbody2D>()->gravityScale = 0;
    drop->AddComponent<eng::CircleCollider2D>()->radius = 0.5f;
    auto* dropRec = drop->AddComponent<Recorder>();
    Object* wall = Box3D("Wall", Kind::Static, {-3, 0, 0}, {1, 4, 1});
    auto* wallRec = wall->AddComponent<Recorder>();

    Object* gas = eng::CreateObject("Gas");
    auto* gasRec = gas->AddComponent<Recorder>();
    auto* ps = gas->AddComponent<eng::ParticleSystem>();
    ps->rateOverTime = 600;
    ps->startSpeed = 8;
    ps->startLifetime = 3;
    ps->spreadAngle = 0;
    ps->direction = {1, 0, 0};
    ps->startColor = eng::Color(0.4f, 1, 0.2f, 0.8f);
    Object* gas2 = eng::CreateObject("Gas2");
    auto* ps2 = gas2->AddComponent<eng::ParticleSystem>();
    ps2->rateOverTime = 600;
    ps2->startSpeed = 8;
    ps2->spreadAngle = 0;
    ps2->direction = {-1, 0, 0};
    auto* gas2Rec = gas2->AddComponent<Recorder>();
    EXPECT_TRUE(ps->isPlaying());

    const int frames = 60;
    for (int i = 0; i < frames; ++i)
        app->RunFrame(1.0f / 60.0f);
    EXPECT_GT(ps->particleCount(), 0);
    EXPECT_EQ(ps->particles()[0].color.g, 1.0f);
    // Many particles hit each frame, reported once per frame.
    EXPECT_GT(dropRec->particleHits, 30);
    EXPECT_LE(dropRec->particleHits, frames);
    EXPECT_EQ(gasRec->particleHits, dropRec->particleHits);
    EXPECT_EQ(dropRec->particleOthers.front(), gas);
    EXPECT_EQ(gasRec->particleOthers.front(), drop);
    EXPECT_GT(wallRec->particleHits, 30);
    EXPECT_LE(wallRec->particleHits, frames);
    EXPECT_EQ(wallRec->particleOthers.front(), gas2);
    EXPECT_EQ(gas2Rec->particleOthers.front(), wall);
    // No particle gets through.
    for (int i = 0; i < ps->particleCount(); ++i)
        EXPECT_LT(ps->particles()[i].position.x, 2.6f);
    for (int i = 0; i < ps2->particleCount(); ++i)
        EXPECT_GT(ps2->particles()[i].position.x, -2.6f);

    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
    app->Advance(3.5f);
    EXPECT_EQ(ps->particleCount(), 0);
}

// Press and release on overlapping 2D and 3D colliders go to the one nearer to the viewer; the
// release goes to the object that took the press.
TEST_F(PhysicsQueries, PointerPicksNearestOfBothWorlds) {
    Object* cube = Box3D("Cube", Kind::Static, {0, 0, 0}, {2, 2, 2});
    auto* cubeRec = cube->AddComponent<Recorder>();
    Object* pin = Box2D("Pin", Kind::Kinematic, {0, 0}, {1, 1});
    auto* pinRec = pin->AddComponent<Recorder>();
    pin->transform().setPosition({0, 0, 2});  // in front of the cube's face at z = 1
    Steps(*app, 1);
    Vec2 screen = app->camera().WorldToScreen({0, 0, 0});
    EXPECT_EQ(app->PickAt(screen), pin);
    app->PointerDown(screen);
    Steps(*app, 1);
    EXPECT_EQ(pinRec->pointerDown, 1);
    EXPECT_EQ(cubeRec->pointerDown, 0);
    app->PointerUp(app->camera().WorldToScreen({3, 3, 0}));
    Steps(*app, 1);
    EXPECT_EQ(pinRec->pointerUp, 1);

    pin->transform().setPosition({0, 0, 0});  // now behind the cube's face
    Steps(*app, 1);
    EXPECT_EQ(app->PickAt(screen), cube);
    app->PointerDown(screen);
    app->PointerUp(screen);
    Steps(*app, 1);
    EXPECT_EQ(cubeRec->pointerDown, 1);
    EXPECT_EQ(cubeRec->pointerUp, 1);
    EXPECT_EQ(pinRec->pointerDown, 1);
    EXPECT_EQ(app->PickAt(app->camera().WorldToScreen({3.5f, 3.5f, 0})), nullptr);
}

}  // namespace

namespace {

// Outlines: a concave polygon is solid only inside its outline, an edge line holds a ball.
TEST_F(PhysicsQueries, PolygonAndEdgeColliders) {
    Object* ell = eng::CreateObject("L");
    auto* poly = ell->AddComponent<eng::PolygonCollider2D>();
    // An L: the notch at the top right is empty.
    poly->points = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    Steps(*app, 1);
    EXPECT_TRUE(poly->OverlapPoint({0.5f, 1.5f}));
    EXPECT_TRUE(poly->OverlapPoint({1.5f, 0.5f}));
    EXPECT_FALSE(poly->OverlapPoint({1.5f, 1.5f}));
    eng::RaycastHit2D hit;
    ASSERT_TRUE(eng::Physics2D::Raycast({1.5f, 5}, {0, -1}, 10, ~0, hit));
    EXPECT_NEAR(hit.point.y, 1, 0.02f);
    // Outline points change at run time: the shape follows.
    poly->points = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    Steps(*app, 1);
    EXPECT_TRUE(poly->OverlapPoint({1.5f, 1.5f}));

    Object* line = eng::CreateObject("Line");
    line->transform().setPosition({10, 0, 0});
    line->AddComponent<eng::EdgeCollider2D>()->points = {{-2, 0}, {0, -0.5f}, {2, 0}};
    Object* ball = eng::CreateObject("Ball");
    ball->transform().setPosition({10.5f, 2, 0});
    ball->AddComponent<eng::Rigidbody2D>();
    ball->AddComponent<eng::CircleCollider2D>()->radius = 0.2f;
    auto* rec = ball->AddComponent<physicstest::Recorder>();
    app->Advance(4.0f);
    // It rolls to and fro in the dip and stays on the line.
    EXPECT_NEAR(ball->transform().position().x, 10, 1.0f);
    EXPECT_GT(ball->transform().position().y, -0.5f);
    EXPECT_GE(rec->enter2D, 1);
    EXPECT_GT(rec->stay2D, 100);
}

}  // namespace
