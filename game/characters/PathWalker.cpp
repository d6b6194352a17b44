/*
 * Moves a walker along its waypoints and turns it round at either end. The index and the direction
 * flag belong to the caller and carry the walk from one physics step to the next.
 */
#include "game/characters/PathWalker.h"

void PathWalker::Step(eng::Transform& self, const std::vector<eng::Vec3>& path,
                      const std::vector<eng::Quat>& angles, int& index, bool& back, float speed,
                      float dt) {
    const int count = static_cast<int>(path.size());
    // An empty segment, or an index that no longer fits the list: hold still.
    if (count == 0 || index < 0 || index >= count) return;

    eng::Vec3 position = self.position();
    bool hold = false;
    if (eng::Vec3::Distance(position, path[static_cast<size_t>(index)]) < kReachDistance) {
        const int next = back ? index - 1 : index + 1;
        if (next < 0 || next >= count)
            hold = true;  // the step would leave the path
        else
            index = next;
    }
    if (!hold)
        self.setPosition(
            eng::Vec3::MoveTowards(position, path[static_cast<size_t>(index)], speed * dt));

    // The flag flips when an end becomes the target, not when it is reached: with 3 waypoints the
    // index runs 0, 1, 2, 1, 0, 1.
    if (back) {
        if (index <= 0) {
            back = false;
            Face(self, angles, index);
        }
    } else if (index == count - 1) {
        back = true;
        Face(self, angles, index);
    }
}

void PathWalker::Face(eng::Transform& self, const std::vector<eng::Quat>& angles, int index) {
    if (index >= 0 && static_cast<size_t>(index) < angles.size())
        self.setRotation(angles[static_cast<size_t>(index)]);
}
