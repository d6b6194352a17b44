#pragma once
// Calls run on pointer events over an element (chests, hint hands...). An element with an event
// trigger takes pointer presses like a button.
#include "engine/core/Object.h"
#include "engine/ui/UiCall.h"

namespace eng {

class EventTrigger : public Component {
public:
    // ---- data fields: lists of calls ----
    UiEvent pointerDown;   // "pointerDown"
    UiEvent pointerUp;     // "pointerUp"
    UiEvent pointerClick;  // "pointerClick"

    static void Reflect(TypeBuilder<EventTrigger>& t);

    void OnPointerDown(const PointerEvent&) override;
    void OnPointerUp(const PointerEvent&) override;
    void OnPointerClick(const PointerEvent&) override;
};

}  // namespace eng
