// Contact and trigger events of both worlds: which pairs report, begin/continues/ends, and ends
// when a party leaves the world.
#include <gtest/gtest.h>

#include "engine/physics/Physics.h"
#include "physics_support.h"
#include "support/AppFixture.h"

using namespace physicstest;
using eng::Object;
using eng::Vec2;
using eng::Vec3;

namespace physicstest {
ENG_COMPONENT(Recorder)

// Hears only the beginning of solid contacts; a class below Recorder hears what Recorder hears.
class BeginOnly : public eng::Component {
public:
    int begins = 0;
    void OnCollisionEnter(const eng::Collision&) override { ++begins; }
    void OnCollisionEnter2D(const eng::Collision&) override { ++begins; }
    static void Reflect(eng::TypeBuilder<BeginOnly>&) {}
};
class QuietRecorder : public Recorder {};
ENG_COMPONENT(BeginOnly)

static_assert(eng::ContactHooksOf<eng::Component>() == 0);
static_assert(eng::ContactHooksOf<BeginOnly>() ==
              (eng::kOnCollisionEnter | eng::kOnCollisionEnter2D));
static_assert(eng::ContactHooksOf<QuietRecorder>() == eng::ContactHooksOf<Recorder>());
static_assert(eng::ContactHooksOf<Recorder>() == (eng::kContactHooks2D | eng::kContactHooks3D));
}  // namespace physicstest

namespace {

struct PairCase {
    bool is2D;
    Kind mover;
    Kind floor;
    bool trigger;  // the mover is a trigger
};

std::string CaseName(const testing::TestParamInfo<PairCase>& info) {
    const PairCase& c = info.param;
    return std::string(c.is2D ? "W2D_" : "W3D_") + KindName(c.mover) + "_on_" + KindName(c.floor) +
           (c.trigger ? "_trigger" : "_solid");
}

class PairTable : public testsupport::AppTest, public testing::WithParamInterface<PairCase> {};

// A mover resting on (solid) or overlapping (trigger) a floor gets begin once, continues every
// step, and ends once when moved away; both parties hear it. Pairs with no body report nothing.
TEST_P(PairTable, BeginContinuesEnds) {
    const PairCase& c = GetParam();
    // Solids rest flush on the floor's top (y = 0.5); triggers overlap it.
    float y = c.trigger ? 0.8f : 1.0f;
    Object* floor = c.is2D ? Box2D("Floor", c.floor, {0, 0}, {4, 1})
                           : Box3D("Floor", c.floor, {0, 0, 0}, {4, 1, 1});
    Object* mover = c.is2D ? Box2D("Mover", c.mover, {0, y}, {1, 1}, c.trigger)
                           : Box3D("Mover", c.mover, {0, y, 0}, {1, 1, 1}, c.trigger);
    if (c.floor == Kind::Dynamic) {
        // A dynamic floor held in place by its constraints.
        if (c.is2D)
            floor->GetComponent<eng::Rigidbody2D>()->setConstraints(
                eng::RigidbodyConstraints2D::FreezeAll);
        else
            floor->GetComponent<eng::Rigidbody>()->setConstraints(
                eng::RigidbodyConstraints::FreezeAll);
    }
    auto* rm = mover->AddComponent<Recorder>();
    auto* rf = floor->AddComponent<Recorder>();

    Steps(*app, 6);
    bool expected = c.mover != Kind::Static || c.floor != Kind::Static;
    if (!expected) {
        EXPECT_EQ(rm->total(), 0);
        EXPECT_EQ(rf->total(), 0);
        return;
    }
    for (Recorder* r : {rm, rf}) {
        EXPECT_EQ(r->begins(c.is2D, c.trigger), 1) << r->object().name();
        EXPECT_EQ(r->continues(c.is2D, c.trigger), 5) << r->object().name();
        EXPECT_EQ(r->ends(c.is2D, c.trigger), 0) << r->object().name();
        // Nothing of the other kind (solid vs trigger, 2D vs 3D).
        EXPECT_EQ(r->total(), 6) << r->object().name();
    }
    EXPECT_EQ(rm->lastOther, floor);
    EXPECT_EQ(rf->lastOther, mover);
    if (!c.trigger) {
        // Contact normals point from the other collider towards the receiver.
        ASSERT_GT(rm->last.pointCount, 0);
        EXPECT_GT(rm->last.points[0].normal.y, 0.9f);
        ASSERT_GT(rf->last.pointCount, 0);
        EXPECT_LT(rf->last.points[0].normal.y, -0.9f);
    }

    mover->transform().setPosition({0, 5, 0});
    Steps(*app, 3);
    for (Recorder* r : {rm, rf}) {
        EXPECT_EQ(r->ends(c.is2D, c.trigger), 1) << r->object().name();
        EXPECT_EQ(r->begins(c.is2D, c.trigger), 1) << r->object().name();
    }
}

std::vector<PairCase> AllCases() {
    std::vector<PairCase> out;
    for (bool is2D : {false, true})
        for (Kind m : {Kind::Static, Kind::Kinematic, Kind::Dynamic})
            for (Kind f : {Kind::Static, Kind::Kinematic, Kind::Dynamic})
                for (bool trig : {false, true})
                    out.push_back({is2D, m, f, trig});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Physics, PairTable, testing::ValuesIn(AllCases()), CaseName);

class PhysicsContacts : public testsupport::AppTest {};

// The hero's floor rule: a kinematic character walking off a static platform gets continues
// while on it and ends exactly once.
TEST_F(PhysicsContacts, KinematicWalksOffStaticPlatformOnce) {
    for (bool is2D : {false, true}) {
        SCOPED_TRACE(is2D ? "2D" : "3D");
        Object* base = is2D ? Box2D("Base", Kind::Static, {0, 0}, {4, 1})
                            : Box3D("Base", Kind::Static, {0, 0, 0}, {4, 1, 1});
        Object* hero = is2D ? Box2D("Hero", Kind::Kinematic, {0, 1}, {1, 1})
                            : Box3D("Hero", Kind::Kinematic, {0, 1, 0}, {1, 1, 1});
        auto* r = hero->AddComponent<Recorder>();
        int stepsOn = 0;
        for (int i = 0; i < 200; ++i) {
            float x = 0.03f * static_cast<float>(i);
            hero->transform().setPosition({x, 1, 0});
            Steps(*app, 1);
            if (x < 2.4f) ++stepsOn;
        }
        EXPECT_EQ(r->begins(is2D, false), 1);
        EXPECT_EQ(r->ends(is2D, false), 1);
        EXPECT_GE(r->continues(is2D, false), stepsOn - 5);
        eng::Destroy(base);
        eng::Destroy(hero);
        Steps(*app, 1);
    }
}

enum class Leave { Destroy, Deactivate, DisableCollider, DisableSurvivorCollider };

// Ends reach the survivor when the other party is destroyed or deactivated while touching; the
// event names the party that left. A collider switched off by code ends its pairs without events
// (a pulled pin drops whoever stood on it through its own rule, once).
TEST_F(PhysicsContacts, EndsWhenAPartyLeaves) {
    for (bool is2D : {false, true})
        for (Leave how : {Leave::Destroy, Leave::Deactivate, Leave::DisableCollider}) {
            SCOPED_TRACE(std::string(is2D ? "2D " : "3D ") + std::to_string(static_cast<int>(how)));
            Object* base = is2D ? Box2D("Base", Kind::Static, {0, 0}, {4, 1})
                                : Box3D("Base", Kind::Static, {0, 0, 0}, {4, 1, 1});
            Object* hero = is2D ? Box2D("Hero", Kind::Kinematic, {0, 1}, {1, 1})
                                : Box3D("Hero", Kind::Kinematic, {0, 1, 0}, {1, 1, 1});
            auto* r = hero->AddComponent<Recorder>();
            Steps(*app, 3);
            ASSERT_EQ(r->begins(is2D, false), 1);
            switch (how) {
                case Leave::Destroy:
                    eng::Destroy(base);
                    break;
                case Leave::Deactivate:
                    base->SetActive(false);
                    break;
                default:
                    if (is2D)
                        base->GetComponent<eng::Collider2D>()->setEnabled(false);
                    else
                        base->GetComponent<eng::Collider>()->setEnabled(false);
                    break;
            }
            Steps(*app, 3);
            EXPECT_EQ(r->ends(is2D, false), how == Leave::DisableCollider ? 0 : 1);
            if (how != Leave::DisableCollider) {
                EXPECT_EQ(r->lastOther, base);
            }
            int continuesBefore = r->continues(is2D, false);
            Steps(*app, 2);
            EXPECT_EQ(r->continues(is2D, false), continuesBefore);
            if (how == Leave::Deactivate) {
                // Back again: a fresh begin.
                base->SetActive(true);
                Steps(*app, 2);
                EXPECT_EQ(r->begins(is2D, false), 2);
            }
            eng::Destroy(hero);
            if (how != Leave::Destroy) eng::Destroy(base);
            Steps(*app, 1);
        }
}

// Disabled components hear contacts too; a collider switched to trigger reports as a trigger.
TEST_F(PhysicsContacts, DisabledComponentsHearAndTriggerSwitchApplies) {
    Object* base = Box3D("Base", Kind::Static, {0, 0, 0}, {4, 1, 1});
    Object* hero = Box3D("Hero", Kind::Kinematic, {0, 0.9f, 0}, {1, 1, 1});
    auto* r = hero->AddComponent<Recorder>();
    r->setEnabled(false);
    Steps(*app, 2);
    EXPECT_EQ(r->enter, 1);
    base->GetComponent<eng::Collider>()->isTrigger = true;
    Steps(*app, 2);
    EXPECT_EQ(r->exit, 1);
    EXPECT_EQ(r->triggerEnter, 1);
}

// Pairs whose objects handle no event of their world are not kept; a handler added while the
// pair touches hears it begin at the next step, and a component hears only what it handles.
TEST_F(PhysicsContacts, OnlyHandlersHear) {
    for (bool is2D : {false, true}) {
        SCOPED_TRACE(is2D ? "2D" : "3D");
        auto pairs = [&] {
            return is2D ? app->Get<eng::PhysicsWorld2D>().touchingPairCount()
                        : app->Get<eng::PhysicsWorld3D>().touchingPairCount();
        };
        Object* base = is2D ? Box2D("Base", Kind::Static, {0, 0}, {4, 1})
                            : Box3D("Base", Kind::Static, {0, 0, 0}, {4, 1, 1});
        Object* hero = is2D ? Box2D("Hero", Kind::Kinematic, {0, 1}, {1, 1})
                            : Box3D("Hero", Kind::Kinematic, {0, 1, 0}, {1, 1, 1});
        Steps(*app, 3);
        EXPECT_EQ(pairs(), 0);
        auto* begin = hero->AddComponent<BeginOnly>();
        Steps(*app, 3);
        EXPECT_EQ(pairs(), 1);
        EXPECT_EQ(begin->begins, 1);
        auto* quiet = base->AddComponent<QuietRecorder>();
        Steps(*app, 3);
        EXPECT_EQ(quiet->begins(is2D, false), 0);  // the pair began before it came
        EXPECT_EQ(quiet->continues(is2D, false), 3);
        EXPECT_EQ(begin->begins, 1);
        eng::Destroy(base);
        eng::Destroy(hero);
        Steps(*app, 1);
    }
}

// A dynamic body falls under gravity, lands on a static floor and keeps reporting contact.
TEST_F(PhysicsContacts, FallingBodiesLandAndStay) {
    Object* floor3 = Box3D("Floor3", Kind::Static, {0, 0, 0}, {4, 1, 1});
    Object* ball3 = eng::CreateObject("Ball3");
    ball3->transform().setPosition({0, 3, 0});
    ball3->AddComponent<eng::Rigidbody>();
    ball3->AddComponent<eng::SphereCollider>()->radius = 0.5f;
    auto* r3 = ball3->AddComponent<Recorder>();

    Object* floor2 = Box2D("Floor2", Kind::Static, {10, 0}, {4, 1});
    Object* ball2 = eng::CreateObject("Ball2");
    ball2->transform().setPosition({10, 3, 0});
    ball2->AddComponent<eng::Rigidbody2D>();
    ball2->AddComponent<eng::CircleCollider2D>()->radius = 0.5f;
    auto* r2 = ball2->AddComponent<Recorder>();

    app->Advance(3.0f);
    EXPECT_NEAR(ball3->transform().position().y, 1.0f, 0.05f);
    EXPECT_NEAR(ball2->transform().position().y, 1.0f, 0.05f);
    EXPECT_EQ(r3->enter, 1);
    EXPECT_EQ(r2->enter2D, 1);
    EXPECT_GT(r3->stay, 50);
    EXPECT_GT(r2->stay2D, 50);
    EXPECT_EQ(r3->exit + r2->exit2D, 0);
    EXPECT_EQ(r3->lastOther, floor3);
    EXPECT_EQ(r2->lastOther, floor2);
}

struct FlushCase {
    const char* name;
    Vec3 moverSize;
    float moverCenterY;  // the mover's collider centre below or above its object
    float yaw;           // the mover turned about y, degrees
    Vec3 floorSize;
    float floorCenterY;
    float floorTop;  // y of the floor's top face
    float gap;       // mover's bottom above the floor's top; 0 is flush
    bool touching;
};

// Boxes resting exactly on each other touch whatever their sizes and however awkward the
// height: a character placed flush on a floor gets begin, continues every step, and ends when
// lifted off, in either world. A visible gap is no contact (Box2D's polygons carry a skin of
// 0.01 each, so in 2D a gap up to 0.02 still touches).
TEST_F(PhysicsContacts, FlushBoxesTouch) {
    const Vec3 hero{0.7f, 1.6f, 0.7f}, base{3, 1, 4};
    const FlushCase cases[] = {
        {"unit on unit", {1, 1, 1}, 0, 0, {4, 1, 1}, 0, 0.5f, 0, true},
        {"character on thin floor", {0.6f, 1.6f, 1}, 0, 0, {4, 0.4f, 1}, 0, 0.2f, 0, true},
        {"hero on a level's base", hero, 0, 0, base, -0.3f, -4.8f, 0, true},
        {"enemy on a level's base", {0.8f, 1.7f, 0.8f}, 0, 0, base, -0.3f, -4.8f, 0, true},
        {"floor top -3.1", {0.6f, 1.6f, 1}, 0, 0, {4, 0.4f, 1}, 0, -3.1f, 0, true},
        {"floor top 2.35", hero, 0, 0, {3, 0.25f, 1}, 0, 2.35f, 0, true},
        {"far from the origin", hero, 0, 0, base, -0.3f, 41.37f, 0, true},
        {"small on wide", {0.2f, 0.2f, 0.2f}, 0, 0, {9, 0.4f, 4}, 0, 1.15f, 0, true},
        {"collider off its object's centre", {0.6f, 1.6f, 1}, 0.35f, 0, base, -0.3f, 0.2f, 0, true},
        {"turned to walk", {0.6f, 1.6f, 1}, 0, 90, {4, 0.4f, 1}, 0, -3.1f, 0, true},
        {"gap of 0.05", {0.6f, 1.6f, 1}, 0, 0, {4, 0.4f, 1}, 0, 0.2f, 0.05f, false},
        {"gap of 0.03", hero, 0, 0, base, -0.3f, -4.8f, 0.03f, false},
        {"gap of 0.02", hero, 0, 0, base, -0.3f, -4.8f, 0.02f, false},
    };
    for (bool is2D : {false, true})
        for (const FlushCase& c : cases) {
            if (is2D && c.yaw != 0) continue;  // a turn about y has no meaning in 2D
            if (is2D && c.gap > 0 && c.gap <= 0.02f) continue;  // within Box2D's skins
            SCOPED_TRACE(std::string(is2D ? "2D " : "3D ") + c.name);
            const float x = 0.3f;
            const Vec3 floorAt{x, c.floorTop - c.floorSize.y / 2 - c.floorCenterY, 0};
            auto moverAt = [&](float bottom) {
                return Vec3{x, bottom + c.moverSize.y / 2 - c.moverCenterY, 0};
            };
            const Vec3 moverStart = moverAt(c.floorTop + c.gap);
            Object* floor;
            Object* mover;
            if (is2D) {
                floor = Box2D("Floor", Kind::Static, floorAt.xy(), c.floorSize.xy());
                floor->GetComponent<eng::Collider2D>()->offset = {0, c.floorCenterY};
                mover = Box2D("Mover", Kind::Kinematic, moverStart.xy(), c.moverSize.xy());
                mover->GetComponent<eng::Collider2D>()->offset = {0, c.moverCenterY};
            } else {
                floor = Box3D("Floor", Kind::Static, floorAt, c.floorSize);
                floor->GetComponent<eng::BoxCollider>()->center = {0, c.floorCenterY, 0};
                mover = Box3D("Mover", Kind::Kinematic, moverStart, c.moverSize);
                mover->GetComponent<eng::BoxCollider>()->center = {0, c.moverCenterY, 0};
                mover->transform().setEulerAngles({0, c.yaw, 0});
            }
            auto* r = mover->AddComponent<Recorder>();
            Steps(*app, 5);
            EXPECT_EQ(r->begins(is2D, false), c.touching ? 1 : 0);
            EXPECT_EQ(r->continues(is2D, false), c.touching ? 4 : 0);
            if (c.touching) {
                EXPECT_EQ(r->lastOther, floor);
            }
            mover->transform().setPosition(moverAt(c.floorTop + 0.1f));
            Steps(*app, 2);
            EXPECT_EQ(r->ends(is2D, false), c.touching ? 1 : 0);
            eng::Destroy(floor);
            eng::Destroy(mover);
            Steps(*app, 1);
        }
}

// Floors laid flush side by side: a character walking across touches the next floor once his
// edge is over it and leaves the first once he is clear of it, never standing on neither. (Box
// edges are rounded by Bullet's collision margin, 0.04 on each box, hence the allowance.)
TEST_F(PhysicsContacts, WalkingAcrossFlushFloors) {
    Object* left = Box3D("Left", Kind::Static, {-3, -5, 0}, {3, 1, 4});
    Object* middle = Box3D("Middle", Kind::Static, {0, -5, 0}, {3, 1, 4});
    for (Object* f : {left, middle})
        f->GetComponent<eng::BoxCollider>()->center = {0, -0.3f, 0};
    Object* hero = Box3D("Hero", Kind::Kinematic, {-2.9f, -4.0f, 0}, {0.7f, 1.6f, 0.7f});
    struct Seen : eng::Component {
        std::vector<std::string> log;
        void OnCollisionEnter(const eng::Collision& c) override {
            log.push_back("begin " + c.other->name());
        }
        void OnCollisionExit(const eng::Collision& c) override {
            log.push_back("end " + c.other->name());
        }
    };
    auto* seen = hero->AddComponent<Seen>();
    float beginAt = 0, endAt = 0;
    for (float x = -2.9f; x < 0; x += 0.02f) {
        hero->transform().setPosition({x, -4.0f, 0});
        size_t before = seen->log.size();
        Steps(*app, 1);
        for (size_t i = before; i < seen->log.size(); ++i) {
            if (seen->log[i] == "begin Middle") beginAt = x;
            if (seen->log[i] == "end Left") endAt = x;
        }
    }
    const std::vector<std::string> expected{"begin Left", "begin Middle", "end Left"};
    EXPECT_EQ(seen->log, expected);
    EXPECT_NEAR(beginAt, -1.5f - 0.35f, 0.1f);
    EXPECT_NEAR(endAt, -1.5f + 0.35f, 0.1f);
}

}  // namespace
