#pragma once
// Contact rules between characters (or their followers), the girl, gems, lava and gas: a table
// of own tag x other tag for 2D contacts and triggers, gem rules for 3D gems, and the gas
// reaction on particle hits.
#include <string>

#include "engine/core/App.h"
#include "engine/core/Static.h"

class CheckCollision : public eng::Component {
public:
    std::string tag;  // own object's tag, read at start
    bool isFollowPlayer = false;
    bool isFollowEnemy = false;
    eng::Color GemColor{0, 0, 0, 1};  // a burnt gem
    int hits = 0;                     // gas particle hits so far
    eng::Ref<eng::Object> gasObj;     // the gas whose particle hit last
    bool burnStarted = false;         // gas reaction started; later hits ignored

    void Start() override;
    void Update() override;
    void OnCollisionEnter2D(const eng::Collision& c) override;
    void OnTriggerEnter2D(const eng::Collision& c) override;
    void OnCollisionEnter(const eng::Collision& c) override;
    void OnParticleCollision(eng::Object& other) override;

    void DestroySelf();  // scheduled 0.2 s after the first gas hit

    static void Reflect(eng::TypeBuilder<CheckCollision>& t);

private:
    // The tags the rules tell apart; anything else is Other.
    enum class Kind : unsigned char { Other, Player, Enemy, Girl, Gems, Lava, Base, Pin };
    static Kind KindOf(const std::string& tag);
    Kind ownKind_ = Kind::Other;  // of `tag`, resolved at start with it

    void ApplyRules(eng::Object& other, bool isTrigger);
    void Reunion();
};
