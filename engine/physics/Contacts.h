#pragma once
// Internal to the physics area: collider slots, the touching-pair table shared by both worlds
// and the delivery of contact and trigger events to components.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/Events.h"
#include "engine/core/Object.h"

namespace eng::phys {

// A collider's entry in a world. Events name colliders by slot and generation, so an event
// whose collider left the world meanwhile is dropped instead of touching freed memory.
struct Slot {
    Component* collider = nullptr;
    Object* object = nullptr;      // the collider's object
    Object* bodyObject = nullptr;  // the attached body's object, when it differs
    uint32_t gen = 0;
    bool used = false;
};

class SlotTable {
public:
    uint32_t acquire(Component* c, Object* obj) {
        uint32_t i;
        if (!free_.empty()) {
            i = free_.back();
            free_.pop_back();
        } else {
            i = static_cast<uint32_t>(slots_.size());
            slots_.push_back({});
        }
        Slot& s = slots_[i];
        s.collider = c;
        s.object = obj;
        s.bodyObject = nullptr;
        s.used = true;
        return i;
    }
    void release(uint32_t i) {
        Slot& s = slots_[i];
        s = Slot{nullptr, nullptr, nullptr, s.gen + 1, false};
        free_.push_back(i);
    }
    Slot& operator[](uint32_t i) { return slots_[i]; }
    const Slot& operator[](uint32_t i) const { return slots_[i]; }
    bool valid(uint32_t i, uint32_t gen) const {
        return i < slots_.size() && slots_[i].used && slots_[i].gen == gen;
    }

private:
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
};

enum class EventKind : uint8_t { Enter, Stay, Exit };

// One contact of the pair (a, b); `normal` points from b towards a.
struct ContactEvent {
    uint32_t a = 0, b = 0;
    uint32_t genA = 0, genB = 0;
    EventKind kind = EventKind::Enter;
    bool trigger = false;
    uint8_t pointCount = 0;
    Vec3 normal;
    Vec3 relativeVelocity;  // velocity of a relative to b
    std::array<Vec3, Collision::kMaxPoints> points{};
};

// Pairs touching in the last step. A pair seen again continues; one not seen ends.
// The pairs lie in one array (swap-removed when they end) found through an open-addressed
// index, so a step in which pairs begin and end allocates nothing once the table has reached
// its largest size.
class PairTable {
public:
    PairTable() {
        entries_.reserve(kInitialCapacity);
        index_.assign(2 * kInitialCapacity, kEmpty);
    }
    void beginStep() { ++stamp_; }

    // Records that a and b touch in this step. Points and normal are merged for repeated calls.
    void touch(uint32_t a, uint32_t b, const SlotTable& slots, bool trigger, Vec3 normal,
               const Vec3* points, int count, Vec3 relVel) {
        if (a > b) {
            std::swap(a, b);
            normal = -normal;
            relVel = -relVel;
        }
        const uint64_t key = KeyOf(a, b);
        size_t bucket = findBucket(key);
        if (index_[bucket] == kEmpty) {
            if (2 * (entries_.size() + 1) > index_.size()) {
                grow();
                bucket = findBucket(key);
            }
            index_[bucket] = static_cast<uint32_t>(entries_.size());
            Entry& e = entries_.emplace_back();
            e.key = key;
            e.fresh = true;
            e.ev.a = a;
            e.ev.b = b;
            e.ev.genA = slots[a].gen;
            e.ev.genB = slots[b].gen;
        }
        Entry& e = entries_[index_[bucket]];
        if (e.stamp != stamp_) {
            e.stamp = stamp_;
            e.ev.pointCount = 0;
            e.ev.normal = normal;
            e.ev.relativeVelocity = relVel;
            e.ev.trigger = trigger;
        } else {
            e.ev.trigger = e.ev.trigger && trigger;
        }
        for (int i = 0; i < count && e.ev.pointCount < Collision::kMaxPoints; ++i)
            e.ev.points[e.ev.pointCount++] = points[i];
    }

    // Turns the table into this step's events: new pairs begin, seen pairs continue, pairs not
    // seen end (and leave the table).
    void endStep(std::vector<ContactEvent>& out) {
        for (size_t i = 0; i < entries_.size();) {
            Entry& e = entries_[i];
            if (e.stamp == stamp_) {
                if (!e.fresh && e.ev.trigger != e.reportedTrigger) {
                    // A collider switched between solid and trigger: the old kind ends.
                    ContactEvent end = e.ev;
                    end.kind = EventKind::Exit;
                    end.trigger = e.reportedTrigger;
                    end.pointCount = 0;
                    out.push_back(end);
                    e.fresh = true;
                }
                e.ev.kind = e.fresh ? EventKind::Enter : EventKind::Stay;
                e.enterPending = e.fresh;
                e.fresh = false;
                e.reportedTrigger = e.ev.trigger;
                out.push_back(e.ev);
                ++i;
            } else {
                out.push_back(exitOf(e));
                eraseAt(i);  // the last pair moves here: look at index i again
            }
        }
    }

    // The collider leaves the world: every pair it is part of ends now.
    void removeCollider(uint32_t slot, std::vector<ContactEvent>& out) {
        for (size_t i = 0; i < entries_.size();) {
            Entry& e = entries_[i];
            if (e.ev.a != slot && e.ev.b != slot) {
                ++i;
                continue;
            }
            // A pair whose begin is still waiting for delivery ends silently (the begin is
            // dropped with the collider).
            if (!e.enterPending) out.push_back(exitOf(e));
            eraseAt(i);
        }
    }

    // The begin of (a, b) has reached its handlers.
    void enterDelivered(uint32_t a, uint32_t b) {
        size_t bucket = findBucket(KeyOf(a, b));
        if (index_[bucket] != kEmpty) entries_[index_[bucket]].enterPending = false;
    }

    size_t size() const { return entries_.size(); }
    void clear() {
        entries_.clear();
        std::fill(index_.begin(), index_.end(), kEmpty);
    }

private:
    struct Entry {
        uint64_t key = 0;
        uint32_t stamp = 0;
        bool enterPending = false;  // begin gathered, not yet delivered
        bool fresh = false;
        bool reportedTrigger = false;  // kind of the events delivered so far
        ContactEvent ev;
    };
    static constexpr size_t kInitialCapacity = 1024;
    static constexpr uint32_t kEmpty = ~0u;

    static uint64_t KeyOf(uint32_t a, uint32_t b) { return (static_cast<uint64_t>(a) << 32) | b; }
    size_t home(uint64_t key) const {
        return static_cast<size_t>((key * 0x9e3779b97f4a7c15ull) >> 32) & (index_.size() - 1);
    }
    // The bucket holding `key`, or the empty bucket where it would go.
    size_t findBucket(uint64_t key) const {
        const size_t mask = index_.size() - 1;
        size_t i = home(key);
        while (index_[i] != kEmpty && entries_[index_[i]].key != key)
            i = (i + 1) & mask;
        return i;
    }

    static ContactEvent exitOf(const Entry& e) {
        ContactEvent ev = e.ev;
        ev.kind = EventKind::Exit;
        ev.trigger = e.reportedTrigger;
        ev.pointCount = 0;
        return ev;
    }

    // Removes entry i: its bucket closes up behind it, the last entry moves into its place.
    void eraseAt(size_t i) {
        const size_t mask = index_.size() - 1;
        size_t hole = findBucket(entries_[i].key);
        for (size_t j = (hole + 1) & mask; index_[j] != kEmpty; j = (j + 1) & mask) {
            // An entry may fill the hole when the hole lies between its home and where it is.
            size_t h = home(entries_[index_[j]].key);
            if (((j - h) & mask) >= ((j - hole) & mask)) {
                index_[hole] = index_[j];
                hole = j;
            }
        }
        index_[hole] = kEmpty;
        const size_t last = entries_.size() - 1;
        if (i != last) {
            entries_[i] = entries_[last];
            index_[findBucket(entries_[i].key)] = static_cast<uint32_t>(i);
        }
        entries_.pop_back();
    }

    void grow() {
        index_.assign(2 * index_.size(), kEmpty);
        for (size_t i = 0; i < entries_.size(); ++i)
            index_[findBucket(entries_[i].key)] = static_cast<uint32_t>(i);
    }

    std::vector<Entry> entries_;
    std::vector<uint32_t> index_;  // entry positions; its size is a power of two
    uint32_t stamp_ = 0;
};

// Calls the handlers of every component of the collider's object (and of its body's object when
// that differs), disabled components included. `is2D` picks the ...2D handlers.
void DeliverEvent(const ContactEvent& ev, const SlotTable& slots, bool is2D);

// A world's contact bookkeeping: its collider slots, the pairs touching, the events of the last
// step and their delivery to components.
class ContactBook {
public:
    ContactBook(bool is2D, size_t eventCapacity) : is2D_(is2D) {
        events_.reserve(eventCapacity);
        ends_.reserve(eventCapacity / 16);
    }

    uint32_t addCollider(Component* c, Object* obj) { return slots_.acquire(c, obj); }
    void releaseCollider(uint32_t slot) { slots_.release(slot); }
    void setBodyObject(uint32_t slot, Object* obj) { slots_[slot].bodyObject = obj; }

    // Every pair with this collider ends at once, delivered now (its parties still exist).
    void endContacts(uint32_t slot);
    // The collider's pairs end without events (a collider switched off by code: the party that
    // switched it off looks after whoever stood on it).
    void dropContacts(uint32_t slot);
    // The world is going: colliders leave without events.
    void tearDown() { tearingDown_ = true; }

    void beginStep() { pairs_.beginStep(); }
    // A pair none of whose objects handles this world's events is not kept: it costs nothing
    // beyond the physics library's own bookkeeping (a handler added later sees it begin).
    bool wanted(uint32_t a, uint32_t b) const { return handles(slots_[a]) || handles(slots_[b]); }
    void touch(uint32_t a, uint32_t b, bool trigger, Vec3 normal, const Vec3* points, int count,
               Vec3 relVel) {
        if (!wanted(a, b)) return;
        pairs_.touch(a, b, slots_, trigger, normal, points, count, relVel);
    }
    void endStep() {
        events_.clear();
        pairs_.endStep(events_);
    }
    // Hands the last step's events to the components.
    void deliver();

    size_t touchingPairs() const { return pairs_.size(); }

private:
    bool handles(const Slot& s) const {
        const uint16_t mask = is2D_ ? kContactHooks2D : kContactHooks3D;
        return (s.object && (s.object->contactHooks() & mask)) ||
               (s.bodyObject && (s.bodyObject->contactHooks() & mask));
    }

    bool is2D_;
    bool tearingDown_ = false;
    SlotTable slots_;
    PairTable pairs_;
    std::vector<ContactEvent> events_;
    std::vector<ContactEvent> ends_;  // of colliders leaving the world
};

// The body a collider moves with: the nearest in the world on its object or an ancestor.
template <class Body>
Body* FindBodyInWorld(const Component& collider) {
    for (const Transform* t = &collider.object().transform(); t; t = t->parent())
        if (auto* rb = t->object().GetComponent<Body>(); rb && rb->inWorld()) return rb;
    return nullptr;
}

}  // namespace eng::phys
