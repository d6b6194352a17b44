#pragma once
// The walk the hero and the enemy share: a loaded segment walked forth and back, one physics
// step at a time.
#include <vector>

#include "engine/core/App.h"
#include "game/characters/Checkpoint.h"

class PathWalker {
public:
    static constexpr float kReachDistance = 0.15f;  // a waypoint counts as reached within this

    // Heads for waypoint `index` of `path`: steps the index on (forth while `back` is clear,
    // back while it is set) once the waypoint is reached, moves `self` towards the target by at
    // most `speed * dt` without passing it, and turns to the rotation of the first or last
    // waypoint as it becomes the target. A step that would leave the path holds still there.
    static void Step(eng::Transform& self, const std::vector<eng::Vec3>& path,
                     const std::vector<eng::Quat>& angles, int& index, bool& back, float speed,
                     float dt);

    // Loads segment `indexvalue` of `book` (the walker's route book) into `walker` (the hero or
    // the enemy): its speed, its object as Nextpoint, its waypoints from the first, and raises
    // the book's next segment. Nothing changes when the book has no such segment.
    template <class Walker, class Book>
    static void LoadSegment(Walker& walker, Book* book, int indexvalue) {
        Checkpoint* segment = SegmentOf(book, indexvalue);
        if (!segment) return;
        walker.Assignspeedvalue = segment->Assignspeedtoplayer;
        walker.Nextpoint = &segment->transform();
        segment->CollectWaypoints(walker.Path, walker.Angle);
        walker.Pathindexvalue = 0;
        walker.Movetonextpoint = true;
        book->Currentindexvalue += 1;
    }

    // Turns `self` to the rotation of waypoint `index`, when there is one.
    static void Face(eng::Transform& self, const std::vector<eng::Quat>& angles, int index);
};
