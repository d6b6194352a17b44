// Bodies: force modes, constraints, gravity switches, transforms and bodies in step, activation.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/physics/Physics.h"
#include "physics_support.h"
#include "support/AppFixture.h"

using namespace physicstest;
using eng::ForceMode;
using eng::Object;
using eng::Vec2;
using eng::Vec3;

namespace {

// Runs 2D and 3D bodies through the fixture's App and checks the link between components,
// transforms and the physics worlds in both directions. A typical test builds objects, takes a
// step so that the starting state is settled, changes a transform, force or setting, steps again,
// and compares positions, velocities or ray hits with values worked out by hand. Bodies that must
// not meet are placed well apart, since all objects of a test share one world per dimension. The
// data test instead fills component fields from JSON through the type registry and takes no steps.
class PhysicsBodies : public testsupport::AppTest {};

// Twenty-five steps make half a second, so this is 0.02 s; the worked numbers in the comments
// below use it.
constexpr float kDt = eng::Time::kFixedDeltaTime;

// One step with a force added before it moves the body by dv * dt, and the force is gone in the
// next step (the velocity stays).
TEST_F(PhysicsBodies, ForceModesMoveByTheExpectedAmountInOneStep) {
    // The speed gained from one AddForce call in the given mode. The distance covered in that step
    // is dv * kDt, because the position moves with the speed already updated.
    struct Row {
        ForceMode mode;
        float dv;  // for F = 10 on mass 2
    };
    // Force is multiplied by the step and divided by the mass, 10 * 0.02 / 2 = 0.1; Acceleration
    // skips the mass and gives 0.2; Impulse skips the step and gives 5; VelocityChange skips both
    // and gives 10. For Force the body thus moves 0.1 * 0.02 = 0.002, well above the tolerance.
    const Row rows[] = {{ForceMode::Force, 10 * kDt / 2},
                        {ForceMode::Acceleration, 10 * kDt},
                        {ForceMode::Impulse, 10.0f / 2},
                        {ForceMode::VelocityChange, 10}};
    // Goes up by 5 for each body and carries on into the 2D loop, so bodies left over from earlier
    // rows are never in the way.
    float y = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.mode));
        Object* o = Box3D("Body", Kind::Dynamic, {0, y, 0}, {1, 1, 1});
        y += 5;
        auto* rb = o->GetComponent<eng::Rigidbody>();
        rb->mass = 2;
        Steps(*app, 1);
        // Read after a first step with the mass already set, so the difference measured below
        // comes from the forced step alone.
        Vec3 start = o->transform().position();
        rb->AddForce({10, 0, 0}, row.mode);
        Steps(*app, 1);
        EXPECT_NEAR(o->transform().position().x - start.x, row.dv * kDt, 1e-4f);
        EXPECT_NEAR(rb->velocity().x, row.dv, 1e-4f);
        Steps(*app, 1);
        // A force that was kept for a second step would add dv again; the unchanged speed shows
        // that it was used up.
        EXPECT_NEAR(rb->velocity().x, row.dv, 1e-4f);
        // Kinematic bodies ignore forces.
        rb->setKinematic(true);
        Steps(*app, 1);
        // Taken one step after the switch to kinematic, so only movement caused by the new force
        // could show as a difference.
        Vec3 held = o->transform().position();
        rb->AddForce({10, 0, 0}, row.mode);
        Steps(*app, 2);
        EXPECT_NEAR(o->transform().position().x, held.x, 1e-5f);
    }
    struct Row2 {
        eng::ForceMode2D mode;
        float dv;
    };
    // The same sums in 2D: 10 * 0.02 / 2 = 0.1 for Force and 10 / 2 = 5 for Impulse.
    const Row2 rows2[] = {{eng::ForceMode2D::Force, 10 * kDt / 2}, {eng::ForceMode2D::Impulse, 5}};
    for (const Row2& row : rows2) {
        Object* o = Box2D("Body2", Kind::Dynamic, {0, y}, {1, 1});
        y += 5;
        auto* rb = o->GetComponent<eng::Rigidbody2D>();
        rb->mass = 2;
        Steps(*app, 1);
        float x0 = o->transform().position().x;
        rb->AddForce({10, 0}, row.mode);
        Steps(*app, 1);
        EXPECT_NEAR(o->transform().position().x - x0, row.dv * kDt, 1e-4f);
        EXPECT_NEAR(rb->velocity().x, row.dv, 1e-4f);
        // A tolerance of 0 asks for exactly the mass that was set, so neither the collider nor the
        // steps may replace it.
        EXPECT_NEAR(rb->mass, 2, 0);
    }
}

// The fall push of a character: acceleration mode is independent of mass.
TEST_F(PhysicsBodies, AccelerationIgnoresMassAndGravityAdds) {
    Object* light = Box3D("Light", Kind::Dynamic, {0, 0, 0}, {1, 1, 1}, false, true);
    Object* heavy = Box3D("Heavy", Kind::Dynamic, {5, 0, 0}, {1, 1, 1}, false, true);
    heavy->GetComponent<eng::Rigidbody>()->mass = 50;
    // Gravity acts in this step and in the next, which is why the expected speed counts it twice.
    Steps(*app, 1);
    for (Object* o : {light, heavy})
        o->GetComponent<eng::Rigidbody>()->AddForce({0, -1000, 0}, ForceMode::Acceleration);
    Steps(*app, 1);
    // Both bodies should reach -(9.81 * 2 * 0.02) - 1000 * 0.02 = -0.3924 - 20, about -20.39. Had
    // the mass of 50 mattered, the heavy body would have gained only a fraction of the push.
    for (Object* o : {light, heavy})
        EXPECT_NEAR(o->GetComponent<eng::Rigidbody>()->velocity().y, -9.81f * 2 * kDt - 1000 * kDt,
                    1e-3f);
}

TEST_F(PhysicsBodies, ConstraintsAndGravitySwitches) {
    using RC = eng::RigidbodyConstraints;
    Object* frozen = Box3D("Frozen", Kind::Dynamic, {0, 10, 0}, {1, 1, 1}, false, true);
    frozen->GetComponent<eng::Rigidbody>()->setConstraints(RC::FreezeAll);
    Object* sideways = Box3D("Sideways", Kind::Dynamic, {5, 10, 0}, {1, 1, 1}, false, true);
    // Leaves y free: the body must fall while the sideways push of 100 given below has no effect
    // on x.
    sideways->GetComponent<eng::Rigidbody>()->setConstraints(RC::FreezePositionX |
                                                             RC::FreezeRotation);
    Object* floating = Box3D("Floating", Kind::Dynamic, {10, 10, 0}, {1, 1, 1}, false, false);
    Object* frozen2 = Box2D("Frozen2", Kind::Dynamic, {20, 10}, {1, 1}, false, true);
    frozen2->GetComponent<eng::Rigidbody2D>()->setConstraints(
        eng::RigidbodyConstraints2D::FreezeAll);
    Object* onlyX2 = Box2D("OnlyY2", Kind::Dynamic, {25, 10}, {1, 1}, false, true);
    onlyX2->GetComponent<eng::Rigidbody2D>()->setConstraints(
        eng::RigidbodyConstraints2D::FreezePositionY);
    // Stands far along x because onlyX2 slides that way at the same height.
    Object* floating2 = Box2D("Floating2", Kind::Dynamic, {60, 10}, {1, 1}, false, false);
    Steps(*app, 1);
    sideways->GetComponent<eng::Rigidbody>()->AddForce({100, 0, 0}, ForceMode::VelocityChange);
    onlyX2->GetComponent<eng::Rigidbody2D>()->AddForce({10, 0}, eng::ForceMode2D::Impulse);
    Steps(*app, 25);
    EXPECT_NEAR(frozen->transform().position().y, 10, 1e-4f);
    EXPECT_NEAR(sideways->transform().position().x, 5, 1e-4f);
    // Half a second of free fall is about 0.5 * 9.81 * 0.25 = 1.2, so a falling body is near 8.8
    // by now.
    EXPECT_LT(sideways->transform().position().y, 9.5f);
    EXPECT_NEAR(floating->transform().position().y, 10, 1e-4f);
    EXPECT_NEAR(frozen2->transform().position().y, 10, 1e-4f);
    EXPECT_NEAR(onlyX2->transform().position().y, 10, 1e-4f);
    // It started at x = 25, so the impulse must have carried it more than 2 units while its height
    // stayed fixed.
    EXPECT_GT(onlyX2->transform().position().x, 27);
    EXPECT_NEAR(floating2->transform().position().y, 10, 1e-4f);
    // Releasing every constraint lets them fall (a released gem pile).
    frozen->GetComponent<eng::Rigidbody>()->setConstraints(RC::None);
    frozen2->GetComponent<eng::Rigidbody2D>()->setConstraints(eng::RigidbodyConstraints2D::None);
    // Ten steps are 0.2 s: frozen2 falls about 0.2 and floating2, at ten times the gravity, about
    // 2. Both start from rest at the same height, so the comparison below shows the factor at
    // work.
    floating2->GetComponent<eng::Rigidbody2D>()->gravityScale = 10;
    Steps(*app, 10);
    EXPECT_LT(frozen->transform().position().y, 9.9f);
    EXPECT_LT(frozen2->transform().position().y, 9.9f);
    EXPECT_LT(floating2->transform().position().y, frozen2->transform().position().y);
}

// A kinematic body follows its transform, also when a moving parent carries it (a lift), and it
// pushes dynamic bodies out of its way.
TEST_F(PhysicsBodies, KinematicFollowsTransformAndParent) {
    // The lift has no body of its own; the riders must notice that their world position changed
    // through the parent alone.
    Object* lift = eng::CreateObject("Lift");
    Object* rider = Box3D("Rider", Kind::Kinematic, {0, 1, 0}, {1, 1, 1});
    rider->transform().SetParent(&lift->transform());
    Object* rider2 = Box2D("Rider2", Kind::Kinematic, {3, 1}, {1, 1});
    rider2->transform().SetParent(&lift->transform());
    Steps(*app, 1);
    lift->transform().setPosition({0, 2, 0});
    Steps(*app, 1);
    EXPECT_NEAR(rider->GetComponent<eng::Rigidbody>()->position().y, 3, 1e-4f);
    EXPECT_NEAR(rider2->GetComponent<eng::Rigidbody2D>()->position().y, 3, 1e-4f);
    // The bodies stand where the transforms say: a ray finds them there.
    eng::RaycastHit hit;
    // The ray comes straight down on a box one unit high centred at y = 3, so it meets the top
    // face at 3.5. A body left at its old height would give 1.5. The mask ~0 has all bits set and
    // so leaves out no layer.
    EXPECT_TRUE(eng::Physics::Raycast({0, 10, 0}, {0, -1, 0}, 20, ~0, hit));
    EXPECT_EQ(hit.object, rider);
    EXPECT_NEAR(hit.point.y, 3.5f, 1e-3f);
    eng::RaycastHit2D hit2;
    EXPECT_TRUE(eng::Physics2D::Raycast({3, 10}, {0, -1}, 20, ~0, hit2));
    EXPECT_EQ(hit2.object, rider2);
    EXPECT_NEAR(hit2.point.y, 3.5f, 2e-2f);

    // A sweeping kinematic paddle pushes a free ball.
    Object* paddle = Box2D("Paddle", Kind::Kinematic, {10, 0}, {1, 2});
    Object* ball = eng::CreateObject("Ball");
    // The paddle's right face is at 10.5 and the ball's left edge at 11.2 - 0.5 = 10.7, so they
    // start 0.2 apart and meet after about four moves of 0.05.
    ball->transform().setPosition({11.2f, 0, 0});
    ball->AddComponent<eng::Rigidbody2D>()->gravityScale = 0;
    ball->AddComponent<eng::CircleCollider2D>()->radius = 0.5f;
    Steps(*app, 1);
    for (int i = 1; i <= 20; ++i) {
        paddle->transform().setPosition({10 + 0.05f * static_cast<float>(i), 0, 0});
        Steps(*app, 1);
    }
    EXPECT_NEAR(paddle->transform().position().x, 11, 1e-4f);
    // The paddle ends at x = 11 with its face at 11.5, so a ball of radius 0.5 that was pushed and
    // not passed through has its centre at 12 or beyond, less a little overlap.
    EXPECT_GT(ball->transform().position().x, 11.9f);
}

// Dynamic bodies write their pose back; code that moves the transform moves the body;
// deactivating takes the body out of the world until it is active again.
TEST_F(PhysicsBodies, WriteBackTeleportAndActivation) {
    Object* ball = eng::CreateObject("Ball");
    ball->transform().setPosition({0, 10, 0});
    auto* rb = ball->AddComponent<eng::Rigidbody>();
    ball->AddComponent<eng::SphereCollider>();
    Object* drop = eng::CreateObject("Drop");
    drop->transform().setPosition({5, 10, 0});
    drop->AddComponent<eng::Rigidbody2D>();
    drop->AddComponent<eng::CircleCollider2D>();
    auto& w3 = app->Get<eng::PhysicsWorld3D>();
    auto& w2 = app->Get<eng::PhysicsWorld2D>();
    app->Advance(0.5f);
    // Half a second of free fall: 0.5 * g * t^2 (semi-implicit steps fall a little more).
    EXPECT_NEAR(ball->transform().position().y, 10 - 0.5f * 9.81f * 0.25f, 0.1f);
    EXPECT_NEAR(drop->transform().position().y, 10 - 0.5f * 9.81f * 0.25f, 0.1f);

    // The next step must take this as the new pose of the body and not write the old one back. The
    // fall so far has built up about 4.9 units a second, or 0.1 in one step, so 19.8 leaves room
    // for it.
    ball->transform().setPosition({0, 20, 0});
    drop->transform().setPosition({5, 20, 0});
    Steps(*app, 1);
    EXPECT_GT(ball->transform().position().y, 19.8f);
    EXPECT_GT(drop->transform().position().y, 19.8f);

    EXPECT_EQ(w3.bodyCount(), 1);
    EXPECT_EQ(w2.bodyCount(), 1);
    // The counts below are read without a step in between, so leaving the world has to take effect
    // at once; the same holds for coming back.
    ball->SetActive(false);
    drop->SetActive(false);
    EXPECT_EQ(w3.bodyCount(), 0);
    EXPECT_EQ(w3.colliderCount(), 0);
    EXPECT_EQ(w2.bodyCount(), 0);
    EXPECT_EQ(w2.colliderCount(), 0);
    eng::RaycastHit hit;
    EXPECT_FALSE(eng::Physics::Raycast({0, 30, 0}, {0, -1, 0}, 100, ~0, hit));
    // While inactive the ball must not fall, however many steps the world takes.
    Steps(*app, 10);
    EXPECT_GT(ball->transform().position().y, 19.8f);
    ball->SetActive(true);
    drop->SetActive(true);
    EXPECT_EQ(w3.bodyCount(), 1);
    EXPECT_EQ(w2.colliderCount(), 1);
    // Cast before any further step: the collider can be hit again as soon as its object is active.
    EXPECT_TRUE(eng::Physics::Raycast({0, 30, 0}, {0, -1, 0}, 100, ~0, hit));
    EXPECT_EQ(hit.rigidbody, rb);
    EXPECT_EQ(hit.collider, ball->GetComponent<eng::Collider>());
    Steps(*app, 5);
    EXPECT_LT(ball->transform().position().y, 19.9f);
}

// A child collider moves with its parent's body; re-parenting under a body joins it.
TEST_F(PhysicsBodies, ChildCollidersJoinTheirParentsBody) {
    Object* cart = eng::CreateObject("Cart");
    cart->transform().setPosition({0, 10, 0});
    cart->AddComponent<eng::Rigidbody2D>();
    Object* wheel = eng::CreateObject("Wheel");
    wheel->transform().setPosition({1, 10, 0});
    wheel->AddComponent<eng::CircleCollider2D>()->radius = 0.25f;
    // With no body on the wheel or above it, the collider belongs to none. After SetParent the
    // same call must name the cart's body, again without a step.
    EXPECT_EQ(wheel->GetComponent<eng::Collider2D>()->attachedRigidbody(), nullptr);
    wheel->transform().SetParent(&cart->transform());
    // 3D too: a static collider re-parented under a body moves with it from then on.
    Object* crate = Box3D("Crate", Kind::Dynamic, {20, 10, 0}, {1, 1, 1}, false, true);
    // The lid's underside is at 10.9 and the crate's top at 10.5, so a ray from above meets the
    // lid first.
    Object* lid = Box3D("Lid", Kind::Static, {20, 11, 0}, {1, 0.2f, 1});
    lid->transform().SetParent(&crate->transform());
    EXPECT_EQ(wheel->GetComponent<eng::Collider2D>()->attachedRigidbody(),
              cart->GetComponent<eng::Rigidbody2D>());
    app->Advance(0.5f);
    // The cart falls about 1.2 in half a second, which takes the wheel from 10 to about 8.8 and
    // the lid from 11 to about 9.8. Colliders that stayed behind would fail both limits.
    EXPECT_LT(wheel->transform().position().y, 9.0f);
    EXPECT_LT(lid->transform().position().y, 10.0f);
    eng::RaycastHit hit3;
    ASSERT_TRUE(eng::Physics::Raycast({20, 20, 0}, {0, -1, 0}, 30, ~0, hit3));
    EXPECT_EQ(hit3.object, lid);
    // A hit names the object that carries the collider and, separately, the body it moves with:
    // here the lid and the crate.
    EXPECT_EQ(hit3.rigidbody, crate->GetComponent<eng::Rigidbody>());
    EXPECT_NEAR(hit3.point.y, lid->transform().position().y + 0.1f, 2e-3f);
    EXPECT_NEAR(wheel->transform().position().x - cart->transform().position().x, 1, 1e-3f);
    eng::RaycastHit2D hit;
    Vec2 at = wheel->transform().position().xy();
    // The ray starts 2 above where the wheel's transform now stands, so it hits only if collider
    // and transform fell together.
    EXPECT_TRUE(eng::Physics2D::Raycast(at + Vec2{0, 2}, {0, -1}, 5, ~0, hit));
    EXPECT_EQ(hit.object, wheel);
    EXPECT_EQ(hit.rigidbody, cart->GetComponent<eng::Rigidbody2D>());
}

// Scene data reaches the components by member name.
TEST_F(PhysicsBodies, FieldsReadFromData) {
    using RC = eng::RigidbodyConstraints;
    const eng::TypeInfo* t = eng::TypeRegistry::Find("Rigidbody");
    ASSERT_NE(t, nullptr);
    Object* o = eng::CreateObject("O");
    // Inactive from the start, so the fields are filled while the object is out of the worlds.
    o->SetActive(false);
    // AddComponent returns the base type when given a TypeInfo; the cast is valid because the type
    // was looked up as "Rigidbody".
    auto* rb = static_cast<eng::Rigidbody*>(o->AddComponent(*t));
    // Loading a field requires a resolver. The fields loaded here hold no references, so one that
    // finds nothing is enough.
    struct NoRefs : eng::RefResolver {
        Object* resolveObject(const std::string&) override { return nullptr; }
        eng::Component* resolveComponent(const std::string&,
                                         const std::function<bool(eng::Component*)>&) override {
            return nullptr;
        }
    } refs;
    // Looks up a field by its data name and reads the JSON value into the component. The ASSERT
    // ends only this lambda when a field is missing, so the test itself goes on. A value passed as
    // a literal becomes a temporary json that lives until the call is over.
    auto load = [&](const eng::TypeInfo* type, eng::Component* c, const char* field,
                    const nlohmann::json& v) {
        const eng::FieldInfo* f = type->findField(field);
        ASSERT_NE(f, nullptr) << field;
        f->load(*c, eng::DataValue(&v), refs);
    };
    // Constraints can be given as one name, as names joined with "|", as an array of names or as
    // the number of the combined bits. Each load replaces the previous value and does not add to
    // it.
    load(t, rb, "constraints", "FreezeAll");
    EXPECT_EQ(rb->constraints(), RC::FreezeAll);
    load(t, rb, "constraints", "FreezePositionX|FreezeRotationZ");
    EXPECT_EQ(rb->constraints(), RC::FreezePositionX | RC::FreezeRotationZ);
    load(t, rb, "constraints", nlohmann::json::array({"FreezePositionY", "FreezeRotation"}));
    EXPECT_EQ(rb->constraints(), RC::FreezePositionY | RC::FreezeRotation);
    // 126 is 2 + 4 + 8 + 16 + 32 + 64, and these six bits together equal FreezeAll.
    load(t, rb, "constraints", 126);
    EXPECT_EQ(rb->constraints(), RC::FreezeAll);
    // An unknown name is an error and must not be dropped quietly.
    EXPECT_THROW(load(t, rb, "constraints", "FreezeEverything"), eng::FieldError);
    load(t, rb, "isKinematic", true);
    load(t, rb, "mass", 3.5);
    EXPECT_TRUE(rb->isKinematic());
    EXPECT_FLOAT_EQ(rb->mass, 3.5f);

    const eng::TypeInfo* t2 = eng::TypeRegistry::Find("Rigidbody2D");
    ASSERT_NE(t2, nullptr);
    auto* rb2 = static_cast<eng::Rigidbody2D*>(o->AddComponent(*t2));
    load(t2, rb2, "bodyType", "Static");
    EXPECT_EQ(rb2->bodyType(), eng::RigidbodyType2D::Static);
    // In 2D the loaded constraint also has to show through the separate freezeRotation getter.
    load(t2, rb2, "constraints", "FreezeRotation");
    EXPECT_TRUE(rb2->freezeRotation());
    const eng::TypeInfo* box = eng::TypeRegistry::Find("BoxCollider");
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box->findField("isTrigger"), nullptr);
    EXPECT_NE(box->findField("size"), nullptr);
    // Only the names are looked up here, so a type that dropped out of the registry is noticed
    // before any scene data needs it.
    for (const char* name :
         {"SphereCollider", "CapsuleCollider", "BoxCollider2D", "CircleCollider2D",
          "PolygonCollider2D", "EdgeCollider2D", "HingeJoint2D", "ParticleSystem"})
        EXPECT_NE(eng::TypeRegistry::Find(name), nullptr) << name;
}

}  // namespace

namespace {

// A spinning 2D body turns its transform about z; frozen rotation keeps it.
TEST_F(PhysicsBodies, RotationWritesBackAboutZ) {
    Object* spinner = Box2D("Spinner", Kind::Dynamic, {0, 0}, {1, 1});
    Object* fixed = Box2D("Fixed", Kind::Dynamic, {5, 0}, {1, 1});
    fixed->GetComponent<eng::Rigidbody2D>()->setConstraints(
        eng::RigidbodyConstraints2D::FreezeRotation);
    Steps(*app, 1);
    // In 2D the angular velocity is in degrees a second, so 90 for half a second gives at most
    // about 45 degrees. The 3D test below uses radians.
    spinner->GetComponent<eng::Rigidbody2D>()->setAngularVelocity(90);
    fixed->GetComponent<eng::Rigidbody2D>()->setAngularVelocity(90);
    Steps(*app, 25);  // half a second: about 45 degrees, less the angular drag
    float z = spinner->transform().eulerAngles().z;
    // The transform and the body must agree on the angle, not merely both have turned.
    EXPECT_NEAR(z, spinner->GetComponent<eng::Rigidbody2D>()->rotation(), 1e-2f);
    EXPECT_GT(z, 40);
    EXPECT_LT(z, 46);
    EXPECT_NEAR(spinner->transform().eulerAngles().x, 0, 1e-3f);
    Vec3 f = fixed->transform().eulerAngles();
    // A tiny negative angle may read back as just under 360, so both ends of the range count as
    // unturned.
    EXPECT_TRUE(f.z < 1e-3f || f.z > 360 - 1e-3f) << f.z;
    // The spin reads back in degrees a second, slowed only by the angular drag.
    float spin = spinner->GetComponent<eng::Rigidbody2D>()->angularVelocity();
    EXPECT_GT(spin, 80);
    EXPECT_LE(spin, 90);
}

// A 3D body's spin reads back in radians a second, also when it is set before the body is in
// the world, and frozen axes keep none.
TEST_F(PhysicsBodies, AngularVelocityReadsBackIn3D) {
    Object* top = eng::CreateObject("Top");
    auto* rb = top->AddComponent<eng::Rigidbody>();
    top->AddComponent<eng::SphereCollider>();
    rb->useGravity = false;
    top->SetActive(false);
    // Set while the object is inactive and so out of the world. The component has to remember the
    // spin, return it on the next line, and hand it to the body once the object is active.
    rb->setAngularVelocity({0, 0, 2});
    EXPECT_NEAR(rb->angularVelocity().z, 2, 1e-5f);
    top->SetActive(true);
    Steps(*app, 5);
    EXPECT_GT(rb->angularVelocity().z, 1.8f);
    EXPECT_LE(rb->angularVelocity().z, 2.0f + 1e-4f);
    // The axes are frozen first and the spin set afterwards, so the new value has to be suppressed
    // by the next step.
    rb->setConstraints(eng::RigidbodyConstraints::FreezeRotation);
    rb->setAngularVelocity({0, 0, 2});
    Steps(*app, 1);
    EXPECT_NEAR(rb->angularVelocity().z, 0, 1e-4f);
}

}  // namespace

namespace {

// A pin sliding out from under resting (sleeping) drops lets them fall, whether it is a bare
// collider or a static body; so does a pin whose collider is switched off.
TEST_F(PhysicsBodies, DropsFallWhenTheirPinSlidesAway) {
    for (int variant = 0; variant < 3; ++variant) {
        // Variant 0 is a bare collider that slides away, variant 1 the same with a static body,
        // and variant 2 a collider that stays in place but is disabled.
        bool withBody = variant == 1, switchedOff = variant == 2;
        SCOPED_TRACE(variant);
        // The variants are 20 apart and a pin slides by 10, so a moved pin, 3 wide, does not end
        // up under the drop of another variant.
        float x0 = 20.0f * static_cast<float>(variant);
        Object* pin = Box2D("Pin", Kind::Static, {x0, 0}, {3, 0.2f});
        if (withBody)
            pin->AddComponent<eng::Rigidbody2D>()->setBodyType(eng::RigidbodyType2D::Static);
        Object* drop = eng::CreateObject("Drop");
        // The pin's top is at 0.1 and the drop's radius is 0.2, so 0.3 is already its resting
        // height and the two seconds below pass almost without movement.
        drop->transform().setPosition({x0, 0.3f, 0});
        drop->AddComponent<eng::Rigidbody2D>();
        drop->AddComponent<eng::CircleCollider2D>()->radius = 0.2f;
        app->Advance(2.0f);  // long enough to fall asleep
        float rest = drop->transform().position().y;
        EXPECT_NEAR(rest, 0.3f, 0.02f);
        if (switchedOff)
            pin->GetComponent<eng::Collider2D>()->setEnabled(false);  // a pulled pin
        else
            pin->transform().setPosition({x0 + 10, 0, 0});
        app->Advance(0.5f);
        // Half a second of free fall is about 1.2, so 0.5 is passed easily, while a drop that
        // slept on after losing its support would still be at its resting height.
        EXPECT_LT(drop->transform().position().y, rest - 0.5f);
    }
}

}  // namespace
