/*
 * Turns pointer events into a held state and clicks; pointer clicks and data calls both end in
 * Click, which tests the button's state before running the listeners.
 */
#include "engine/ui/Button.h"

namespace eng {

void Button::Reflect(TypeBuilder<Button>& t) {
    t.field("interactable", &Button::interactable)
        .field("onClick", &Button::onClick)
        .method("Click", &Button::ClickNow);
}
ENG_COMPONENT(Button)

bool Button::Click() {
    if (!interactable || !isActiveAndEnabled()) return false;
    onClick.Invoke();
    return true;
}

void Button::OnPointerDown(const PointerEvent&) {
    if (interactable) pressed_ = true;
}
void Button::OnPointerUp(const PointerEvent&) {
    pressed_ = false;
}
void Button::OnPointerClick(const PointerEvent&) {
    Click();
}
// Drops a hold whose release may not arrive.
void Button::OnDisable() {
    pressed_ = false;
}

}  // namespace eng
