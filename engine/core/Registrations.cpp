// The core's own component classes, registered for scene files and copies.
#include "engine/core/Object.h"

namespace eng {
ENG_COMPONENT(Transform)
}  // namespace eng
