// Steady-state physics steps allocate nothing: settled drops, a kinematic character on its
// floor, contact gathering and delivery included.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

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

}  // namespace
