/*
 * Forwards pointer down, up and click on an element to a separate list of calls for each; it keeps
 * no pressed state and has no interactable check, unlike Button.
 */
#include "engine/ui/EventTrigger.h"

namespace eng {

void EventTrigger::Reflect(TypeBuilder<EventTrigger>& t) {
    t.field("pointerDown", &EventTrigger::pointerDown)
        .field("pointerUp", &EventTrigger::pointerUp)
        .field("pointerClick", &EventTrigger::pointerClick);
}
ENG_COMPONENT(EventTrigger)

void EventTrigger::OnPointerDown(const PointerEvent&) {
    pointerDown.Invoke();
}
void EventTrigger::OnPointerUp(const PointerEvent&) {
    pointerUp.Invoke();
}
void EventTrigger::OnPointerClick(const PointerEvent&) {
    pointerClick.Invoke();
}

}  // namespace eng
