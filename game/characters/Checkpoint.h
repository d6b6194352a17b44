#pragma once
// One path segment: the active children of this object, in child order, are its waypoints.
#include <vector>

#include "engine/core/App.h"

class Checkpoint : public eng::Component {
public:
    float Assignspeedtoplayer = 1;  // walking speed on this segment, world units per second

    // Refills `points` and `rotations` with the world poses of the waypoints that count now: a
    // waypoint counts when this object and the waypoint's object both have their own active flag.
    void CollectWaypoints(std::vector<eng::Vec3>& points, std::vector<eng::Quat>& rotations) const;

    static void Reflect(eng::TypeBuilder<Checkpoint>& t);
};

// Segment `indexvalue` of a route book (Pointhandler or EnemyPointhandler), or null when the book
// is empty, the number is out of range (100 included) or the element is unset.
template <class Book>
Checkpoint* SegmentOf(const Book* book, int indexvalue) {
    if (!book || book->Allpoints.empty() || indexvalue < 0) return nullptr;
    if (static_cast<size_t>(indexvalue) >= book->Allpoints.size()) return nullptr;
    return book->Allpoints[static_cast<size_t>(indexvalue)].get();
}
