/*
 * Sends music and effects to their audio sources after asking the settings switches on each
 * request. A switch reader that returns true means muted, so that branch stops the source and
 * leaves before the clip is assigned. The switches are read only inside these calls, so a sound
 * already playing is unaffected by a changed switch until the next request on its source.
 */
#include "game/meta/SoundManager.h"

#include "game/meta/Settingspagehandler.h"

ENG_COMPONENT(SoundManager)

void SoundManager::Reflect(eng::TypeBuilder<SoundManager>& t) {
    t.field("BgSource", &SoundManager::BgSource)
        .field("CharacterSource", &SoundManager::CharacterSource)
        .field("OtherSource", &SoundManager::OtherSource)
        .field("InGame", &SoundManager::InGame)
        .field("Lc", &SoundManager::Lc)
        .field("LF", &SoundManager::LF)
        .field("Scare", &SoundManager::Scare)
        .field("Scream", &SoundManager::Scream)
        .field("Shock", &SoundManager::Shock)
        .field("Laugh", &SoundManager::Laugh)
        .field("PoisionGas", &SoundManager::PoisionGas)
        .field("LavaFall", &SoundManager::LavaFall)
        .field("Stone", &SoundManager::Stone)
        .field("StoneFall", &SoundManager::StoneFall)
        .field("Bomb", &SoundManager::Bomb)
        .field("Key", &SoundManager::Key)
        .field("Button", &SoundManager::Button)
        .field("Coins", &SoundManager::Coins)
        .field("pinLock", &SoundManager::pinLock)
        .field("PinUnlock", &SoundManager::PinUnlock)
        .field("StarSound", &SoundManager::StarSound);
}

void SoundManager::Awake() {
    Obj = this;
}

void SoundManager::PlayBgSound(const eng::AudioClipRef& _clip, bool _loopType) {
    if (!BgSource) return;
    // A request made while music is muted also silences a track that was started before the
    // muting.
    if (Settingspagehandler::GetMusic()) {
        BgSource->Stop();
        return;
    }
    BgSource->clip = _clip;
    BgSource->Play();
    // Written on each request, so a one-shot track such as `Lc` does not inherit looping from the
    // track before it.
    BgSource->loop = _loopType;
}

void SoundManager::PlayOtherSound(const eng::AudioClipRef& _clip, bool LoopType, float _valume) {
    if (!OtherSource) return;
    if (Settingspagehandler::GetSound()) {
        OtherSource->Stop();
        return;
    }
    OtherSource->clip = _clip;
    OtherSource->Play();
    OtherSource->loop = LoopType;
    // The source is shared between effects, so without this line a quiet effect would leave the
    // next one quiet as well.
    OtherSource->volume = _valume;
}

void SoundManager::PlayOtherSound(eng::AudioSource* _source, const eng::AudioClipRef& _clip,
                                  bool LoopType, float _valume) {
    if (!_source) return;
    if (Settingspagehandler::GetSound()) {
        // Stops the caller's own source, including a loop started on it earlier.
        _source->Stop();
        eng::Log::Info("Sound Stop...");
        return;
    }
    _source->clip = _clip;
    _source->Play();
    _source->loop = LoopType;
    _source->volume = _valume;
    eng::Log::Info("Sound play...");
}

void SoundManager::PlayCharacterSound(const eng::AudioClipRef& _clip, float _volume) {
    if (!CharacterSource) return;
    if (Settingspagehandler::GetSound()) {
        CharacterSource->Stop();
        return;
    }
    CharacterSource->clip = _clip;
    CharacterSource->Play();
    // No loop flag is written here, so the source keeps the one it already has.
    CharacterSource->volume = _volume;
}

void SoundManager::PlayCutterSound(eng::AudioSource* _source, const eng::AudioClipRef& _clip) {
    if (!_source) return;
    // Loop and volume stay as they are on the given source; only the clip is replaced.
    _source->clip = _clip;
    _source->Play();
    eng::Log::Info("PlayCutterSound  play...");
}
