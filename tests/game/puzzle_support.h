#pragma once
// Fixture worlds for the puzzle tests: pins, a sound player, liquid spawners, gem piles and
// contact components written as small JSON scenes, on top of the character fixtures.
#include <stdexcept>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/physics/Physics.h"
#include "engine/render/Material.h"
#include "game/characters/BaseController.h"
#include "game/meta/SoundManager.h"
#include "game/puzzle/CheckCollision.h"
#include "game/puzzle/GasPoison.h"
#include "game/puzzle/GemController.h"
#include "game/puzzle/LiftController.h"
#include "game/puzzle/Slidelatch.h"
#include "game/puzzle/WaterCreator.h"
#include "tests/game/characters_support.h"

namespace puzzletest {

using chartest::Vec;

// A pin of the real animator: a thin solid box plus its Slidelatch; `fields` is appended to the
// Slidelatch's fields (start it with a comma).
inline std::string PinJson(const std::string& id, eng::Vec3 pos, const std::string& fields = "",
                           bool active = true) {
    return R"({"id":")" + id + R"(","name":")" + id + R"(","tag":"pin","active":)" +
           (active ? "true" : "false") + R"(,"position":)" + Vec(pos) +
           R"(,"components":[{"type":"BoxCollider","size":[3,0.3,1]},
             {"type":"BoxCollider","isTrigger":true,"size":[3,1,2]},
             {"type":"Animator","controller":"Pin"},
             {"type":"Slidelatch","Anim":")" +
           "#" + id + R"(/Animator")" + fields + "}]}";
}

inline std::string SoundJson() {
    return R"({"id":"sound","name":"Sound","components":[
        {"type":"AudioSource","playOnAwake":false},
        {"type":"SoundManager","OtherSource":"#sound/AudioSource","pinLock":"pinLock",
         "PinUnlock":"PinUnlock","Shock":"Shock"}]})";
}

inline std::string Plain(const std::string& id, const std::string& components = "[]",
                         eng::Vec3 pos = {}, bool active = true) {
    return R"({"id":")" + id + R"(","name":")" + id + R"(","active":)" +
           (active ? "true" : "false") + R"(,"position":)" + Vec(pos) + R"(,"components":)" +
           components + "}";
}

class PuzzleWorld : public chartest::World {
protected:
    // The object at `path` (names from the root); a missing one fails the test.
    eng::Object* obj(const std::string& path) {
        eng::Object* o = app->scene().Find(path);
        if (!o) throw std::runtime_error("no object at \"" + path + "\"");
        return o;
    }
    template <class T>
    T* comp(const std::string& path) {
        eng::Object* o = obj(path);
        return o ? o->GetComponent<T>() : nullptr;
    }
    // A tap: press on the object, release at the next frame.
    void tap(const std::string& path) {
        app->PressObject(obj(path));
        app->ReleasePointer();
        step();
    }
    int plays(const std::string& clip) { return app->Get<eng::AudioSystem>().playCount(clip); }
};

}  // namespace puzzletest
