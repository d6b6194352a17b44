// The touching-pair table both worlds share, against a plain model: over many steps of pairs
// beginning, continuing and ending at random (far more than its first size, so it grows and
// its index wraps), every event is the one the model expects.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "engine/physics/Contacts.h"

namespace {

using eng::phys::ContactEvent;
using eng::phys::EventKind;
using Pair = std::pair<uint32_t, uint32_t>;

Pair Ordered(uint32_t a, uint32_t b) {
    return a < b ? Pair{a, b} : Pair{b, a};
}

TEST(PhysicsPairTable, EventsMatchAModelOverManySteps) {
    constexpr uint32_t kColliders = 400;
    eng::phys::SlotTable slots;
    for (uint32_t i = 0; i < kColliders; ++i)
        slots.acquire(nullptr, nullptr);
    eng::phys::PairTable table;
    std::set<Pair> touching;  // the model: pairs reported as touching so far
    std::mt19937 rng(7);
    std::vector<ContactEvent> events;
    int begins = 0, ends = 0;
    size_t most = 0;

    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE(step);
        // A pair leaves with its collider between steps: ends for its delivered pairs.
        if (step % 7 == 3) {
            uint32_t gone = rng() % kColliders;
            events.clear();
            table.removeCollider(gone, events);
            for (const ContactEvent& e : events) {
                EXPECT_EQ(e.kind, EventKind::Exit);
                EXPECT_TRUE(e.a == gone || e.b == gone);
                EXPECT_EQ(touching.erase({e.a, e.b}), 1u);
            }
            for (const Pair& p : touching)
                EXPECT_TRUE(p.first != gone && p.second != gone);
        }
        // Most pairs touching go on touching; some end, new ones begin (a few twice per step).
        std::set<Pair> now;
        for (const Pair& p : touching)
            if (rng() % 10 != 0) now.insert(p);
        const int fresh = step < 150 ? 150 : 10;  // the table grows past 1024 pairs, then shrinks
        for (int i = 0; i < fresh; ++i) {
            uint32_t a = rng() % kColliders, b = rng() % kColliders;
            if (a != b) now.insert(Ordered(a, b));
        }
        table.beginStep();
        for (const Pair& p : now) {
            eng::Vec3 point{static_cast<float>(p.first), 0, 0};
            // Either order: the table keys the pair the same way.
            if (rng() % 2)
                table.touch(p.first, p.second, slots, false, {0, 1, 0}, &point, 1, {});
            else
                table.touch(p.second, p.first, slots, false, {0, -1, 0}, &point, 1, {});
            if (rng() % 5 == 0)
                table.touch(p.first, p.second, slots, false, {0, 1, 0}, &point, 1, {});
        }
        events.clear();
        table.endStep(events);

        std::map<Pair, EventKind> seen;
        for (const ContactEvent& e : events) {
            ASSERT_LT(e.a, e.b);
            EXPECT_TRUE(seen.emplace(Pair{e.a, e.b}, e.kind).second) << e.a << "-" << e.b;
        }
        for (const Pair& p : now) {
            auto it = seen.find(p);
            ASSERT_NE(it, seen.end()) << p.first << "-" << p.second;
            EXPECT_EQ(it->second, touching.count(p) ? EventKind::Stay : EventKind::Enter);
            if (it->second == EventKind::Enter) {
                ++begins;
                table.enterDelivered(p.first, p.second);
            }
        }
        size_t ended = 0;
        for (const Pair& p : touching) {
            if (now.count(p)) continue;
            auto it = seen.find(p);
            ASSERT_NE(it, seen.end()) << p.first << "-" << p.second;
            EXPECT_EQ(it->second, EventKind::Exit);
            ++ended;
        }
        ends += static_cast<int>(ended);
        EXPECT_EQ(events.size(), now.size() + ended);  // nothing else
        touching = now;
        EXPECT_EQ(table.size(), touching.size());
        most = std::max(most, touching.size());
    }
    EXPECT_GT(most, 1100u);
    EXPECT_LT(touching.size(), 200u);
    EXPECT_GT(ends, 15000);
}

// Points and normal of a pair seen twice in a step merge, and a pair touched as (b, a) reports
// with the normal turned to point from b towards a.
TEST(PhysicsPairTable, RepeatedTouchesMergeAndOrderTurnsTheNormal) {
    eng::phys::SlotTable slots;
    for (int i = 0; i < 3; ++i)
        slots.acquire(nullptr, nullptr);
    eng::phys::PairTable table;
    table.beginStep();
    eng::Vec3 p1{1, 0, 0}, p2{2, 0, 0};
    table.touch(2, 1, slots, false, {0, 1, 0}, &p1, 1, {3, 0, 0});
    table.touch(2, 1, slots, false, {0, 1, 0}, &p2, 1, {3, 0, 0});
    std::vector<ContactEvent> events;
    table.endStep(events);
    ASSERT_EQ(events.size(), 1u);
    const ContactEvent& e = events[0];
    EXPECT_EQ(e.a, 1u);
    EXPECT_EQ(e.b, 2u);
    EXPECT_EQ(e.pointCount, 2);
    EXPECT_EQ(e.normal, (eng::Vec3{0, -1, 0}));
    EXPECT_EQ(e.relativeVelocity, (eng::Vec3{-3, 0, 0}));
    EXPECT_EQ(e.points[1], p2);
}

}  // namespace
