#pragma once
// Fixture worlds for the character tests: small scenes written as JSON, an animator controller
// that enters a state named after every trigger fired (so the last trigger is readable), and
// contact events built by hand for rules that need no physics.
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/App.h"
#include "engine/physics/Physics3D.h"
#include "game/characters/BaseController.h"
#include "game/characters/EnemyController.h"
#include "game/characters/GirlCharController.h"
#include "game/characters/PlayerController.h"
#include "game/outcome/UIController.h"
#include "support/AppFixture.h"

namespace chartest {

// A controller whose every trigger leads to the state of the same name, from any state.
inline std::string RecordingController() {
    const char* names[] = {"Start", "Wlak", "Walk", "Idle", "Idel",  "Happy",
                           "Jump",  "Fall", "Die",  "Sad",  "Custom"};
    std::string states, transitions;
    for (const char* n : names) {
        if (!states.empty()) states += ",";
        states += std::string("\"") + n + "\":{\"length\":1,\"loop\":true}";
        if (std::string(n) == "Start") continue;
        if (!transitions.empty()) transitions += ",";
        transitions += std::string("{\"trigger\":\"") + n + "\",\"to\":\"" + n + "\"}";
    }
    return "{\"defaultState\":\"Start\",\"states\":{" + states + "},\"transitions\":[" +
           transitions + "]}";
}

// Appended piece by piece: GCC 12 at -O3 reports a false -Wrestrict on "literal" + string&&.
inline std::string Vec(eng::Vec3 v) {
    std::string out = "[";
    out += std::to_string(v.x);
    out += ',';
    out += std::to_string(v.y);
    out += ',';
    out += std::to_string(v.z);
    out += ']';
    return out;
}

// The hero: 0.6 x 1.6 box, kinematic and frozen, recording animator. `extra` is appended to
// the PlayerController's fields (start it with a comma).
inline std::string HeroJson(eng::Vec3 pos, const std::string& extra = "",
                            const std::string& children = "[]") {
    return R"({"id":"hero","name":"Hero","tag":"Player","position":)" + Vec(pos) +
           R"(,"components":[{"type":"Rigidbody","isKinematic":true,"constraints":"FreezeAll"},
             {"type":"BoxCollider","size":[0.6,1.6,0.6]},
             {"type":"Animator","controller":)" +
           RecordingController() + R"(},
             {"type":"PlayerController","Playeranim":"#hero/Animator","RgBody":"#hero/Rigidbody")" +
           extra + R"(}],"children":)" + children + "}";
}

inline std::string EnemyJson(eng::Vec3 pos, const std::string& extra = "") {
    return R"({"id":"enemy","name":"Enemy","tag":"Enemy","position":)" + Vec(pos) +
           R"(,"components":[{"type":"Rigidbody","isKinematic":true},
             {"type":"BoxCollider","size":[0.6,1.6,0.6]},
             {"type":"Animator","controller":)" +
           RecordingController() + R"(},
             {"type":"EnemyController","Anim":"#enemy/Animator","RgBody":"#enemy/Rigidbody")" +
           extra + "}]}";
}

inline std::string GirlJson(eng::Vec3 pos, const std::string& extra = "") {
    return R"({"id":"girl","name":"Girl","tag":"Girl","position":)" + Vec(pos) +
           R"(,"components":[{"type":"Rigidbody","constraints":"FreezeAll"},
             {"type":"BoxCollider","size":[0.6,1.6,0.6]},
             {"type":"Animator","controller":)" +
           RecordingController() + R"(},
             {"type":"GirlCharController","Anim":"#girl/Animator","RgBody":"#girl/Rigidbody")" +
           extra + "}]}";
}

// A static platform of `size` centred at `pos`, tagged "Base", with a BaseController.
inline std::string BaseJson(const std::string& id, eng::Vec3 pos, eng::Vec3 size,
                            const std::string& baseFields = "") {
    return R"({"id":")" + id + R"(","name":")" + id + R"(","tag":"Base","position":)" + Vec(pos) +
           R"(,"components":[{"type":"BoxCollider","size":)" + Vec(size) +
           R"(},{"type":"BaseController")" + baseFields + "}]}";
}

inline std::string UiJson() {
    return R"({"id":"ui","name":"UI","components":[{"type":"UIController"}]})";
}

// A route book object ("Pointhandler" or "EnemyPointhandler") listing the checkpoints given by
// id, followed by the checkpoints themselves as children.
struct Waypoint {
    eng::Vec3 position;
    float yaw = 0;
    bool active = true;
};
inline std::string CheckpointJson(const std::string& id, float speed,
                                  const std::vector<Waypoint>& points, bool active = true) {
    std::string kids;
    for (size_t i = 0; i < points.size(); ++i) {
        if (!kids.empty()) kids += ",";
        kids += R"({"name":"P)" + std::to_string(i) + R"(","position":)" + Vec(points[i].position) +
                R"(,"rotation":[0,)" + std::to_string(points[i].yaw) + R"(,0],"active":)" +
                (points[i].active ? "true" : "false") + "}";
    }
    return R"({"id":")" + id + R"(","name":")" + id + R"(","active":)" +
           (active ? "true" : "false") +
           R"(,"components":[{"type":"Checkpoint","Assignspeedtoplayer":)" + std::to_string(speed) +
           R"(}],"children":[)" + kids + "]}";
}
inline std::string BookJson(const std::string& type, const std::vector<std::string>& ids,
                            const std::vector<std::string>& checkpoints) {
    std::string list, kids;
    for (auto& id : ids) {
        if (!list.empty()) list += ",";
        list += "\"#" + id + "/Checkpoint\"";
    }
    for (auto& c : checkpoints) {
        if (!kids.empty()) kids += ",";
        kids += c;
    }
    return R"({"name":")" + type + R"(","components":[{"type":")" + type + R"(","Allpoints":[)" +
           list + R"(]}],"children":[)" + kids + "]}";
}

inline std::string Scene(const std::vector<std::string>& objects) {
    std::string all;
    for (auto& o : objects) {
        if (!all.empty()) all += ",";
        all += o;
    }
    return R"({"objects":[)" + all + "]}";
}

// A contact event as the physics layer would deliver it to `self` from `other`.
inline eng::Collision ContactWith(eng::Object* other, eng::Component* self = nullptr) {
    eng::Collision c;
    c.other = other;
    c.otherCollider = other ? other->GetComponent<eng::Collider>() : nullptr;
    c.ownCollider = self ? self->GetComponent<eng::Collider>() : nullptr;
    return c;
}

inline std::string StateOf(eng::Animator* a) {
    return a ? a->currentState() : "<none>";
}

class World : public testsupport::AppTest {
protected:
    // One frame of exactly one physics step.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i)
            app->RunFrame(eng::Time::kFixedDeltaTime);
    }
    void stepSeconds(float s) { step(static_cast<int>(s / eng::Time::kFixedDeltaTime + 0.5f)); }
    void load(const std::vector<std::string>& objects) {
        app->scenes().LoadFromText(Scene(objects), "fixture.json", "Fixture");
        step();  // first-frame calls
    }
    PlayerController* hero() { return PlayerController::instance.get(); }
    EnemyController* enemy() { return EnemyController::instance.get(); }
    GirlCharController* girl() { return GirlCharController::instance.get(); }
    UIController* ui() { return UIController::instance.get(); }
};

}  // namespace chartest
