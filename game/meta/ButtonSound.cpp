/*
 * Hooks a press listener onto its own object at start and plays the button sound through
 * SoundManager.
 */
#include "game/meta/ButtonSound.h"

#include "engine/ui/EventTrigger.h"
#include "game/meta/SoundManager.h"

ENG_COMPONENT(ButtonSound)

void ButtonSound::Reflect(eng::TypeBuilder<ButtonSound>& t) {
    t.method("OnPointerDownDelegate", &ButtonSound::OnPointerDownDelegate);
}

void ButtonSound::Start() {
    object().AddComponent<eng::EventTrigger>();
    auto* trigger = object().GetComponent<eng::EventTrigger>();
    if (!trigger) return;
    // The captured lifetime token is tested before `this` is used, so a press after the
    // component's end does nothing.
    trigger->pointerDown.AddListener([life = lifetime(), this] {
        if (life->alive) OnPointerDownDelegate();
    });
}

void ButtonSound::OnPointerDownDelegate() {
    if (SoundManager::Obj) SoundManager::Obj->PlayOtherSound(SoundManager::Obj->Button, false, 1);
}
