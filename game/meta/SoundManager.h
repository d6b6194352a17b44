#pragma once
// The shared player of music and effects of the gameplay scene, reached through `Obj`.
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/App.h"
#include "engine/core/Static.h"

class SoundManager : public eng::Component {
public:
    static inline eng::StaticRef<SoundManager> Obj;

    eng::Ref<eng::AudioSource> BgSource;
    eng::Ref<eng::AudioSource> CharacterSource;
    eng::Ref<eng::AudioSource> OtherSource;

    eng::AudioClipRef InGame;
    eng::AudioClipRef Lc;
    eng::AudioClipRef LF;
    eng::AudioClipRef Scare;
    eng::AudioClipRef Scream;
    eng::AudioClipRef Shock;
    eng::AudioClipRef Laugh;
    eng::AudioClipRef PoisionGas;
    eng::AudioClipRef LavaFall;
    eng::AudioClipRef Stone;
    eng::AudioClipRef StoneFall;
    eng::AudioClipRef Bomb;
    eng::AudioClipRef Key;
    eng::AudioClipRef Button;
    eng::AudioClipRef Coins;
    eng::AudioClipRef pinLock;
    eng::AudioClipRef PinUnlock;
    std::vector<eng::AudioClipRef> StarSound;

    void Awake() override;

    // Music on `BgSource`; stops the music instead when music is muted.
    void PlayBgSound(const eng::AudioClipRef& _clip, bool _loopType);
    // An effect on `OtherSource` (a new effect cuts off the one playing).
    void PlayOtherSound(const eng::AudioClipRef& _clip, bool LoopType, float _valume);
    // An effect on a given source, with "Sound Stop..." / "Sound play..." log lines.
    void PlayOtherSound(eng::AudioSource* _source, const eng::AudioClipRef& _clip, bool LoopType,
                        float _valume);
    void PlayCharacterSound(const eng::AudioClipRef& _clip, float _volume);
    // Plays whatever the switches say.
    void PlayCutterSound(eng::AudioSource* _source, const eng::AudioClipRef& _clip);

    static void Reflect(eng::TypeBuilder<SoundManager>& t);
};
