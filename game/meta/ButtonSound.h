#pragma once
// Plays the click sound when the button it sits on is pressed down (before the click runs).
#include "engine/core/App.h"
#include "engine/core/Static.h"

class ButtonSound : public eng::Component {
public:
    void Start() override;
    void OnPointerDownDelegate();

    static void Reflect(eng::TypeBuilder<ButtonSound>& t);
};
