/*
 * Turns a tap into one call of UnlinkWeight on the rope above Object, then ignores further taps
 * through cut_. A tap during a pause leaves cut_ false, so the player can tap again later.
 */
#include "game/puzzle/RopeCutters.h"

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "game/meta/SoundManager.h"
#include "game/outcome/UIController.h"
#include "game/puzzle/Ropes.h"

void RopeCutters::OnPointerDown(const eng::PointerEvent&) {
    if (UIController::IsGamePause || cut_) return;
    eng::Transform* holder = Object ? Object->parent() : nullptr;
    Ropes* rope = holder ? holder->object().GetComponent<Ropes>() : nullptr;
    if (!rope) {
        // Setting cut_ here too means hasCut() reports a handled tap, not that a rope came loose.
        cut_ = true;  // one line, then the cutter stays quiet
        eng::Log::Warning("RopeCutters on " + object().path() +
                          ": the parent of Object carries no Ropes; nothing is cut");
        return;
    }
    cut_ = true;
    rope->UnlinkWeight();
    if (SoundManager::Obj)
        SoundManager::Obj->PlayOtherSound(eng::AudioClips::Get("RopeCut"), false, 1);
}

void RopeCutters::Reflect(eng::TypeBuilder<RopeCutters>& t) {
    t.field("Object", &RopeCutters::Object);
}

ENG_COMPONENT(RopeCutters)
