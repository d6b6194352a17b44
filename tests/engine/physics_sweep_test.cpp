// Fast drops never pass through thin walls: the 2D world runs without Box2D's time-of-impact
// pass and sweeps fast bodies instead. The drops here are the game's fastest (a lava drop of
// radius 0.115 under a liquid grid's gravity scale of 4, and 10 for a spawner at full scale),
// thrown against the thinnest walls the levels use (0.1) from the full height of a level.
#include <gtest/gtest.h>

#include "engine/physics/Physics.h"
#include "physics_support.h"
#include "support/AppFixture.h"

using namespace physicstest;
using eng::Object;
using eng::Vec2;

namespace {

struct PourCase {
    const char* name;
    float gravityScale;
    float wall;   // thickness of the floor and the side walls
    Vec2 throwv;  // start velocity of every drop
};

class DropsHold : public testsupport::AppTest, public testing::WithParamInterface<PourCase> {};

// A box 6 wide with walls of the case's thickness; 240 drops start 14 units above its floor and
// are thrown at it. After three seconds every drop is inside the box.
TEST_P(DropsHold, NoDropPassesThroughAWall) {
    const PourCase& c = GetParam();
    const float half = 3.0f, floorY = -7.0f;
    Box2D("Floor", Kind::Static, {0, floorY - c.wall / 2}, {2 * half + 2 * c.wall, c.wall});
    Box2D("Left", Kind::Static, {-half - c.wall / 2, 0}, {c.wall, 16});
    Box2D("Right", Kind::Static, {half + c.wall / 2, 0}, {c.wall, 16});
    std::vector<Object*> drops;
    for (int i = 0; i < 240; ++i) {
        Object* d = eng::CreateObject("Drop");
        d->transform().setPosition({-2.7f + 0.27f * static_cast<float>(i % 20),
                                    7.0f - 0.27f * static_cast<float>(i / 20), 0});
        auto* rb = d->AddComponent<eng::Rigidbody2D>();
        rb->gravityScale = c.gravityScale;
        rb->drag = 0.2f;
        rb->mass = 0.3f;
        d->AddComponent<eng::CircleCollider2D>()->radius = 0.115f;
        drops.push_back(d);
    }
    Steps(*app, 1);
    for (Object* d : drops)
        d->GetComponent<eng::Rigidbody2D>()->setVelocity(c.throwv);
    float fastest = 0;
    for (int i = 0; i < 150; ++i) {
        Steps(*app, 1);
        for (Object* d : drops)
            fastest = std::max(fastest, d->GetComponent<eng::Rigidbody2D>()->velocity().length());
    }
    int outside = 0;
    for (Object* d : drops) {
        eng::Vec3 p = d->transform().position();
        if (p.y < floorY || p.x < -half || p.x > half) ++outside;
    }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(fastest * eng::Time::kFixedDeltaTime, 0.115f + c.wall) << "the case is not fast";
}

INSTANTIATE_TEST_SUITE_P(
    Pours, DropsHold,
    testing::Values(PourCase{"GridLavaOnAThinFloor", 4, 0.1f, {0, 0}},
                    PourCase{"FullScaleGridOnAThinFloor", 10, 0.1f, {0, 0}},
                    PourCase{"ThrownAtTheSideWalls", 4, 0.1f, {30, -5}},
                    PourCase{"ThrownDownAtThePinThickness", 10, 0.3f, {-12, -40}}),
    [](const testing::TestParamInfo<PourCase>& info) { return std::string(info.param.name); });

}  // namespace
