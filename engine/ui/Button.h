#pragma once
// A pressable element: a press and release on it (the release anywhere over it) is a click. The
// click runs the data calls of "onClick", then the listeners added in code:
//   button->onClick.AddListener([this] { Open(); });
// A button that is not interactable (or not active and enabled) ignores the pointer, draws
// greyed and still blocks presses to what lies behind. While held it draws pressed: a little
// smaller and darker.
#include "engine/core/Object.h"
#include "engine/ui/UiCall.h"

namespace eng {

class Button : public Component {
public:
    // ---- data fields ----
    bool interactable = true;  // "interactable"
    UiEvent onClick;           // "onClick": list of calls

    static void Reflect(TypeBuilder<Button>& t);

    // A click as if the player tapped the button; false when it is not interactable or not
    // active and enabled.
    bool Click();
    // The same for data calls and scheduled calls ("Click").
    void ClickNow() { Click(); }
    bool isPressed() const { return pressed_; }

    void OnPointerDown(const PointerEvent&) override;
    void OnPointerUp(const PointerEvent&) override;
    void OnPointerClick(const PointerEvent&) override;
    void OnDisable() override;

private:
    bool pressed_ = false;
};

}  // namespace eng
