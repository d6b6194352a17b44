// Components arriving in any order, template copies, and handlers that change the world while
// events are delivered.
#include <gtest/gtest.h>

#include "engine/physics/Physics.h"
#include "physics_support.h"
#include "support/AppFixture.h"

using namespace physicstest;
using eng::Object;
using eng::Vec3;

namespace {

class PhysicsLifecycle : public testsupport::AppTest {};

// A collider listed before its body, or enabled before its parent's body, still joins the body.
TEST_F(PhysicsLifecycle, ColliderBeforeBodyJoinsIt) {
    Object* a = eng::CreateObject("A");
    a->transform().setPosition({0, 10, 0});
    a->AddComponent<eng::BoxCollider>();
    a->AddComponent<eng::Rigidbody>();
    Object* b = eng::CreateObject("B");
    b->transform().setPosition({5, 10, 0});
    b->AddComponent<eng::CircleCollider2D>();
    b->AddComponent<eng::Rigidbody2D>();
    Object* parent = eng::CreateObject("P");
    parent->SetActive(false);
    parent->transform().setPosition({10, 10, 0});
    Object* child = eng::CreateObject("C", &parent->transform());
    child->AddComponent<eng::BoxCollider2D>();
    parent->AddComponent<eng::Rigidbody2D>();
    parent->SetActive(true);
    app->Advance(0.5f);
    EXPECT_LT(a->transform().position().y, 9);
    EXPECT_LT(b->transform().position().y, 9);
    EXPECT_LT(child->transform().position().y, 9);
    EXPECT_EQ(app->Get<eng::PhysicsWorld2D>().bodyCount(), 2);
}

// Copies of an inactive template each get their own bodies; the template takes no part.
TEST_F(PhysicsLifecycle, TemplateCopiesGetTheirOwnBodies) {
    Object* tpl = eng::CreateObject("Drop");
    tpl->SetActive(false);
    auto* rb = tpl->AddComponent<eng::Rigidbody2D>();
    rb->gravityScale = 2;
    tpl->AddComponent<eng::CircleCollider2D>()->radius = 0.2f;
    auto& w2 = app->Get<eng::PhysicsWorld2D>();
    EXPECT_EQ(w2.bodyCount(), 0);
    std::vector<Object*> copies;
    for (int i = 0; i < 3; ++i) {
        Object* c = eng::Instantiate(*tpl, Vec3{static_cast<float>(i), 5, 0}, eng::Quat{});
        c->SetActive(true);
        copies.push_back(c);
    }
    EXPECT_EQ(w2.bodyCount(), 3);
    EXPECT_EQ(w2.colliderCount(), 3);
    app->Advance(0.5f);
    for (Object* c : copies) {
        EXPECT_FLOAT_EQ(c->GetComponent<eng::Rigidbody2D>()->gravityScale, 2);
        EXPECT_LT(c->transform().position().y, 5 - 0.5f * 9.81f * 2 * 0.25f + 0.2f);
    }
    // Scaled up after the copy: the collider grows with it.
    copies[0]->transform().setLocalScale({2.5f, 2.5f, 2.5f});
    app->Advance(0.1f);
    eng::Vec2 at = copies[0]->transform().position().xy();
    EXPECT_TRUE(copies[0]->GetComponent<eng::Collider2D>()->OverlapPoint(at + eng::Vec2{0.45f, 0}));
}

// Handlers that switch objects off, add colliders or flip body kinds while events are being
// delivered leave the worlds consistent.
class Meddler : public eng::Component {
public:
    int enters = 0, exits = 0;
    void OnCollisionEnter2D(const eng::Collision& c) override {
        ++enters;
        c.other->SetActive(false);
        Object* extra = eng::CreateObject("Extra");
        extra->transform().setPosition({50, 50, 0});
        extra->AddComponent<eng::BoxCollider2D>();
    }
    void OnCollisionExit2D(const eng::Collision&) override { ++exits; }
    void OnCollisionEnter(const eng::Collision& c) override {
        ++enters;
        if (auto* rb = GetComponent<eng::Rigidbody>()) rb->setKinematic(false);
        if (auto* col = c.other->GetComponent<eng::Collider>()) col->setEnabled(false);
    }
    void OnCollisionExit(const eng::Collision&) override { ++exits; }
    static void Reflect(eng::TypeBuilder<Meddler>&) {}
};

TEST_F(PhysicsLifecycle, HandlersMayChangeTheWorld) {
    Object* floor2 = Box2D("Floor2", Kind::Static, {0, 0}, {20, 1});
    std::vector<Object*> drops;
    for (int i = 0; i < 10; ++i) {
        Object* d = eng::CreateObject("Drop");
        d->transform().setPosition({-5 + static_cast<float>(i), 1.0f, 0});
        d->AddComponent<eng::Rigidbody2D>();
        d->AddComponent<eng::CircleCollider2D>();
        drops.push_back(d);
    }
    auto* m2 = floor2->AddComponent<Meddler>();
    Object* floor3 = Box3D("Floor3", Kind::Static, {0, 0, 0}, {4, 1, 1});
    Object* hero = Box3D("Hero", Kind::Kinematic, {0, 1, 0}, {1, 1, 1}, false, true);
    auto* m3 = hero->AddComponent<Meddler>();
    Steps(*app, 5);
    EXPECT_EQ(m2->enters, 10);
    EXPECT_EQ(m2->exits, 10);
    for (Object* d : drops)
        EXPECT_FALSE(d->activeSelf());
    EXPECT_EQ(m3->enters, 1);
    EXPECT_EQ(m3->exits, 0);  // a collider switched off ends its contacts without events
    EXPECT_FALSE(floor3->GetComponent<eng::Collider>()->enabled());
    app->Advance(0.5f);
    EXPECT_LT(hero->transform().position().y, 0);  // no floor any more, and no longer kinematic
}

}  // namespace

ENG_COMPONENT(Meddler)

namespace {

// The teleport shrinks a character to nothing and grows it back. A kinematic body's colliders,
// solid and trigger, grow with its scale but do not shrink with it (it keeps its floor while it
// shrinks); once it is dynamic they take its scale again. Static colliders follow their scale.
TEST_F(PhysicsLifecycle, CollidersFollowTheirObjectsScale) {
    Object* hero = eng::CreateObject("Hero");
    auto* body = hero->AddComponent<eng::Rigidbody>();
    body->setKinematic(true);
    body->useGravity = false;
    hero->AddComponent<eng::SphereCollider>()->radius = 0.5f;
    auto* volume = hero->AddComponent<eng::BoxCollider>();
    volume->isTrigger = true;
    volume->center = {0, 2, 0};
    Object* wall = Box3D("Wall", Kind::Static, {0, -5, 0}, {1, 1, 1});
    auto hitsAt = [&](Vec3 from) {
        eng::RaycastHit h;
        return eng::Physics::Raycast(from, {1, 0, 0}, 10, ~0, h) ? h.collider : nullptr;
    };
    Steps(*app, 1);
    EXPECT_EQ(hitsAt({-5, 0, 0}), hero->GetComponent<eng::SphereCollider>());
    EXPECT_EQ(hitsAt({-5, 2, 0}), volume);
    hero->transform().setLocalScale({0, 0, 0});
    Steps(*app, 1);
    EXPECT_EQ(hitsAt({-5, 0.4f, 0}), hero->GetComponent<eng::SphereCollider>()) << "kept";
    hero->transform().setLocalScale({2, 2, 2});
    Steps(*app, 1);
    EXPECT_EQ(hitsAt({-5, 0.9f, 0}), hero->GetComponent<eng::SphereCollider>());
    EXPECT_EQ(hitsAt({-5, 4, 0}), volume);  // centre scales too
    hero->transform().setLocalScale({0.1f, 0.1f, 0.1f});
    body->setKinematic(false);
    Steps(*app, 1);
    EXPECT_EQ(hitsAt({-5, 0.3f, 0}), nullptr) << "dynamic: its own scale again";
    wall->transform().setLocalScale({0.1f, 0.1f, 0.1f});
    Steps(*app, 1);
    EXPECT_EQ(hitsAt({-5, -4.7f, 0}), nullptr);
}

}  // namespace

namespace {

// The hero's floor cycle: standing kinematic and frozen, walking off, freed to fall, landing on
// the next base and held again, with no spurious ends while he stands.
class FloorRules : public eng::Component {
public:
    int begins = 0, continues = 0, ends = 0;
    bool falling = false;
    void hold() {
        auto* rb = GetComponent<eng::Rigidbody>();
        rb->setKinematic(true);
        rb->setConstraints(eng::RigidbodyConstraints::FreezeAll);
    }
    void OnCollisionEnter(const eng::Collision& c) override {
        if (c.other->CompareTag("Base")) ++begins, falling = false, hold();
    }
    void OnCollisionStay(const eng::Collision& c) override {
        if (c.other->CompareTag("Base")) ++continues, hold();
    }
    void OnCollisionExit(const eng::Collision& c) override {
        if (!c.other->CompareTag("Base")) return;
        ++ends;
        falling = true;
    }
    // The fall routine, a moment after the floor went away.
    void release() {
        auto* rb = GetComponent<eng::Rigidbody>();
        rb->setKinematic(false);
        rb->setConstraints(eng::RigidbodyConstraints::None);
        rb->AddForce({0, -1000, 0}, eng::ForceMode::Acceleration);
    }
    static void Reflect(eng::TypeBuilder<FloorRules>&) {}
};

TEST_F(PhysicsLifecycle, HeroFloorCycle) {
    Object* first = Box3D("Base1", Kind::Static, {0, 0, 0}, {4, 1, 1});
    first->setTag("Base");
    Object* second = Box3D("Base2", Kind::Static, {3, -4, 0}, {4, 1, 1});
    second->setTag("Base");
    Object* hero = eng::CreateObject("Hero");
    hero->transform().setPosition({0, 1.0f, 0});
    hero->AddComponent<eng::Rigidbody>();
    auto* cap = hero->AddComponent<eng::CapsuleCollider>();
    cap->radius = 0.3f;
    cap->height = 1.0f;
    hero->transform().setPosition({0, 0.5f + 0.5f, 0});
    auto* rules = hero->AddComponent<FloorRules>();
    rules->hold();
    Steps(*app, 5);
    EXPECT_EQ(rules->begins, 1);
    EXPECT_EQ(rules->continues, 4);
    // Walk right until off the first base (its edge is at x = 2, the capsule is 0.3 wide).
    for (int i = 0; i < 100 && !rules->falling; ++i) {
        Vec3 p = hero->transform().position();
        hero->transform().setPosition({p.x + 0.05f, p.y, p.z});
        Steps(*app, 1);
    }
    ASSERT_TRUE(rules->falling);
    EXPECT_EQ(rules->ends, 1);
    for (int i = 0; i < 10; ++i) {  // he walks on while the fall routine waits
        Vec3 p = hero->transform().position();
        hero->transform().setPosition({p.x + 0.05f, p.y, p.z});
        Steps(*app, 1);
    }
    EXPECT_EQ(rules->ends, 1);
    rules->release();
    app->Advance(1.0f);
    EXPECT_FALSE(rules->falling);
    EXPECT_EQ(rules->begins, 2);
    EXPECT_EQ(rules->ends, 1);
    EXPECT_TRUE(hero->GetComponent<eng::Rigidbody>()->isKinematic());
    // Held on the surface: a fall of about 20 units/s sinks him into the floor within the step,
    // and the step ends with him lifted back onto it (within the contact skin).
    EXPECT_NEAR(hero->transform().position().y, -4 + 0.5f + 0.5f,
                eng::PhysicsWorld3D::kContactSkin);
    int before = rules->continues;
    Steps(*app, 10);
    EXPECT_EQ(rules->continues, before + 10);
    EXPECT_EQ(rules->ends, 1);
}

}  // namespace

ENG_COMPONENT(FloorRules)

namespace {

// A chain of hinged links lying on a floor loses its second link when it lands, from the floor's
// contact handler, in each way a level takes a body away; the world's records and Box2D's bodies
// and joints stay consistent through later steps and the app's end (the sanitizer build checks
// the memory).
enum class Loss { DestroyObject, DisableObject, DisableBody, DestroyBody, DestroyJoint };

class Breaker : public eng::Component {
public:
    Object* victim = nullptr;
    Loss loss = Loss::DestroyObject;
    void OnCollisionEnter2D(const eng::Collision&) override {
        if (!victim) return;
        switch (loss) {
            case Loss::DestroyObject:
                eng::Destroy(victim);
                break;
            case Loss::DisableObject:
                victim->SetActive(false);
                break;
            case Loss::DisableBody:
                victim->GetComponent<eng::Rigidbody2D>()->setEnabled(false);
                break;
            case Loss::DestroyBody:
                eng::Destroy(victim->GetComponent<eng::Rigidbody2D>());
                break;
            case Loss::DestroyJoint:
                eng::Destroy(victim->GetComponent<eng::HingeJoint2D>());
                break;
        }
        victim = nullptr;
    }
    static void Reflect(eng::TypeBuilder<Breaker>&) {}
};

TEST_F(PhysicsLifecycle, HingedChainLosesALinkInAContactHandler) {
    struct Case {
        Loss loss;
        int bodies, colliders;     // left in the 2D world, the floor's collider included
        bool ownHinge, nextHinge;  // the lost link's own hinge and the next link's, afterwards
    };
    const Case cases[] = {
        {Loss::DestroyObject, 3, 4, false, false}, {Loss::DisableObject, 3, 4, false, false},
        {Loss::DisableBody, 3, 5, false, false},   {Loss::DestroyBody, 3, 5, false, false},
        {Loss::DestroyJoint, 4, 5, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.loss));
        app.reset();  // the last case's world goes away with its chain in it
        app = std::make_unique<eng::App>(testsupport::DefaultOptions());
        Object* floor = Box2D("Floor", Kind::Static, {0, -0.5f}, {20, 1});
        std::vector<Object*> links;
        eng::Rigidbody2D* previous = nullptr;
        for (int i = 0; i < 4; ++i) {
            Object* link = eng::CreateObject("Link");
            link->transform().setPosition({static_cast<float>(i), 0.6f, 0});
            auto* rb = link->AddComponent<eng::Rigidbody2D>();
            link->AddComponent<eng::CircleCollider2D>()->radius = 0.5f;
            auto* hinge = link->AddComponent<eng::HingeJoint2D>();
            hinge->anchor = {-0.5f, 0};
            hinge->connectedBody = previous;
            previous = rb;
            links.push_back(link);
        }
        auto* breaker = floor->AddComponent<Breaker>();
        breaker->victim = links[1];
        breaker->loss = c.loss;
        Steps(*app, 30);
        ASSERT_EQ(breaker->victim, nullptr) << "the chain never landed";
        auto& world = app->Get<eng::PhysicsWorld2D>();
        EXPECT_EQ(world.bodyCount(), c.bodies);
        EXPECT_EQ(world.colliderCount(), c.colliders);
        if (c.loss != Loss::DestroyObject && c.loss != Loss::DestroyJoint) {
            auto* own = links[1]->GetComponent<eng::HingeJoint2D>();
            EXPECT_EQ(own->isConnected(), c.ownHinge);
        }
        EXPECT_EQ(links[2]->GetComponent<eng::HingeJoint2D>()->isConnected(), c.nextHinge);
        EXPECT_TRUE(links[3]->GetComponent<eng::HingeJoint2D>()->isConnected());
        // Brought back, the link takes its place in the chain again.
        if (c.loss == Loss::DisableObject) {
            links[1]->SetActive(true);
            Steps(*app, 2);
            EXPECT_EQ(world.bodyCount(), 4);
            EXPECT_TRUE(links[2]->GetComponent<eng::HingeJoint2D>()->isConnected());
        }
    }
}

}  // namespace

ENG_COMPONENT(Breaker)
