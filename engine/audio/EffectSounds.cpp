/*
 * Gives each effect sound an object and audio source of its own, so it can be placed in the world
 * and removed without touching other sounds. An unknown clip creates no object.
 */
#include "engine/audio/EffectSounds.h"

#include "engine/audio/Audio.h"

namespace eng {

namespace {
AudioSource* SourceFor(const std::string& clip, const std::string& name, Vec3 position,
                       Transform* parent) {
    AudioClipPtr c = AudioClips::Get(clip);
    if (!c) return nullptr;
    Object* obj = CreateObject(name, parent);
    obj->transform().setPosition(position);
    auto* source = obj->AddComponent<AudioSource>();
    // Set before the clip, so enabling the source cannot start it; the callers start it themselves
    // once it is set up.
    source->playOnAwake = false;
    source->clip = c;
    return source;
}
}  // namespace

Object* EffectSounds::PlayLoopAt(const std::string& clip, Vec3 position, Transform* parent) {
    AudioSource* source = SourceFor(clip, "Loop " + clip, position, parent);
    if (!source) return nullptr;
    source->loop = true;
    source->Play();
    return &source->object();
}

void EffectSounds::StopLoop(Object* loop) {
    if (!loop) return;
    if (auto* source = loop->GetComponent<AudioSource>()) source->Stop();
    Destroy(loop);
}

void EffectSounds::PlayAt(const std::string& clip, Vec3 position) {
    AudioSource* source = SourceFor(clip, "Sound " + clip, position, nullptr);
    if (!source) return;
    source->Play();
    // A 0.5 s clip removes its object after 0.6 s, so the clip can end before OnDestroy would stop
    // it.
    Destroy(&source->object(), source->clip->length() + 0.1f);
}

}  // namespace eng
