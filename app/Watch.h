#pragma once
// What the runner reports of watched objects: pose, motion, animation, text and class-level
// flags, for every object a watched path names (same-named siblings and run-time copies
// "NAME(Clone)" included), resolved afresh each time so that objects made, moved or re-parented
// later are found from the moment they exist.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace eng {
class Object;
}

namespace latchworks {

// The objects `path` names now: the object at the path and every sibling of the same name or
// of that name followed by "(Clone)", in child order. Empty when the parent or all of them are
// missing.
std::vector<eng::Object*> WatchedObjects(const std::string& path);

// One object's values: active flags, world position, rotation (Euler degrees), local scale,
// velocity and kinematic switch of its body, animator state and last triggers, the text of its
// text element, and the class-level flags of its components' types.
nlohmann::json DescribeWatched(const eng::Object& obj);

// The values of `path` now: {"exists": false}, or the first object's values, with "count" and
// "siblings" (the others' values) when the path names more than one.
nlohmann::json DescribeWatchedPath(const std::string& path);

}  // namespace latchworks
