#pragma once
// A rope: a chain of 2D links built from a template when the rope starts, hanging from a fixed
// hook and carrying a weight. Cutting it frees the weight and throws it down; the chain stays.
#include "engine/core/App.h"

namespace eng {
class Rigidbody2D;
}
class Weights;

class Ropes : public eng::Component {
public:
    eng::Ref<eng::Rigidbody2D> hook;   // the fixed body the first link hangs from
    eng::Ref<eng::Object> linkPrefab;  // one link: a 2D hinge joint and a 2D body
    eng::Ref<Weights> weigth;
    int links = 7;

    static constexpr float kCutImpulse = 500.0f;  // straight down, on the weight's 2D body

    void GenerateRopes();
    void UnlinkWeight();
    const std::vector<eng::Object*>& chain() const { return chain_; }

    void Start() override;

    static void Reflect(eng::TypeBuilder<Ropes>& t);

private:
    std::vector<eng::Object*> chain_;  // the links made, top first
};
