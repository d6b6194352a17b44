// Physics steps allocate nothing once set up: settled drops, drops pouring (pairs beginning and
// ending every step), a kinematic character on its floor and walking across floors, contact
// gathering and delivery included.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/physics/Physics.h"
#include "physics_support.h"
#include "support/AppFixture.h"

namespace {
std::atomic<long> g_allocations{0};
}

// Address sanitizer builds keep their own allocator (and skip the count below).
#ifndef __SANITIZE_ADDRESS__
void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// The replacement pairs malloc with free on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop
#endif

using namespace physicstest;

namespace {

class PhysicsAllocations : public testsupport::AppTest {};

TEST_F(PhysicsAllocations, SteadyStepsAllocateNothing) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "allocations are not counted under the address sanitizer";
#endif
    Box2D("Floor", Kind::Static, {0, 0}, {10, 1});
    for (int i = 0; i < 40; ++i) {
        eng::Object* d = eng::CreateObject("Drop");
        d->transform().setPosition(
            {-3 + 0.2f * static_cast<float>(i % 20), 1 + 0.24f * static_cast<float>(i / 20), 0});
        d->AddComponent<eng::Rigidbody2D>();
        d->AddComponent<eng::CircleCollider2D>()->radius = 0.12f;
        d->AddComponent<Recorder>();
    }
    Box3D("Base", Kind::Static, {0, 0, 0}, {4, 1, 1});
    eng::Object* hero = Box3D("Hero", Kind::Kinematic, {0, 1, 0}, {1, 1, 1});
    auto* rec = hero->AddComponent<Recorder>();
    app->Advance(4.0f);
    auto& w2 = app->Get<eng::PhysicsWorld2D>();
    auto& w3 = app->Get<eng::PhysicsWorld3D>();
    ASSERT_GT(w2.touchingPairCount(), 50);  // drops touch the floor and each other
    ASSERT_EQ(w3.touchingPairCount(), 1);

    int staysBefore = rec->stay;
    long before = g_allocations.load();
    for (int i = 0; i < 50; ++i) {
        hero->transform().setPosition({0.001f * static_cast<float>(i), 1, 0});
        w2.FixedStep(eng::Time::kFixedDeltaTime);
        w3.FixedStep(eng::Time::kFixedDeltaTime);
        w2.AfterFixedStep();
        w3.AfterFixedStep();
    }
    EXPECT_EQ(g_allocations.load() - before, 0);
    EXPECT_EQ(rec->stay - staysBefore, 50);
}

// Drops pour onto a floor and over each other: pairs begin and end every step, in 2D, while in
// 3D a character walks from one floor onto the next.
TEST_F(PhysicsAllocations, PouringStepsAllocateNothing) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "allocations are not counted under the address sanitizer";
#endif
    Box2D("Floor", Kind::Static, {0, 0}, {6, 0.4f});
    Box2D("Wedge", Kind::Static, {0.3f, 1.2f}, {0.6f, 0.2f})
        ->transform()
        .setEulerAngles({0, 0, 30});
    std::vector<Recorder*> drops;
    for (int i = 0; i < 240; ++i) {
        eng::Object* d = eng::CreateObject("Drop");
        // A loose column: each row a little offset, so the drops tumble off each other.
        float x = -0.5f + 0.26f * static_cast<float>(i % 5) + 0.05f * static_cast<float>(i % 3);
        d->transform().setPosition({x, 2 + 0.3f * static_cast<float>(i / 5), 0});
        d->AddComponent<eng::Rigidbody2D>();
        d->AddComponent<eng::CircleCollider2D>()->radius = 0.12f;
        drops.push_back(d->AddComponent<Recorder>());
    }
    for (float x : {-1.5f, 1.5f}) {
        eng::Object* base = Box3D("Base", Kind::Static, {x, -5, 0}, {3, 1, 4});
        base->GetComponent<eng::BoxCollider>()->center = {0, -0.3f, 0};
    }
    eng::Object* hero = Box3D("Hero", Kind::Kinematic, {-0.6f, -4.0f, 0}, {0.7f, 1.6f, 0.7f});
    auto* rec = hero->AddComponent<Recorder>();
    app->Advance(0.5f);  // the first drops land
    auto& w2 = app->Get<eng::PhysicsWorld2D>();
    auto& w3 = app->Get<eng::PhysicsWorld3D>();
    auto count = [&](int Recorder::*field) {
        int n = 0;
        for (Recorder* r : drops)
            n += r->*field;
        return n;
    };
    const int beginsBefore = count(&Recorder::enter2D), endsBefore = count(&Recorder::exit2D);
    const int heroBegins = rec->enter, heroEnds = rec->exit;

    long before = g_allocations.load();
    for (int i = 0; i < 60; ++i) {
        hero->transform().setPosition({-0.6f + 0.02f * static_cast<float>(i), -4.0f, 0});
        w2.FixedStep(eng::Time::kFixedDeltaTime);
        w3.FixedStep(eng::Time::kFixedDeltaTime);
        w2.AfterFixedStep();
        w3.AfterFixedStep();
    }
    EXPECT_EQ(g_allocations.load() - before, 0);
    EXPECT_GT(count(&Recorder::enter2D) - beginsBefore, 100);  // the pour is under way
    EXPECT_GT(count(&Recorder::exit2D) - endsBefore, 50);
    EXPECT_EQ(rec->enter - heroBegins, 1);  // onto the second floor
    EXPECT_EQ(rec->exit - heroEnds, 1);     // off the first
}

}  // namespace
