/*
 * Builds a hanging chain link by link at start and later lets its weight go. GenerateRopes joins
 * each link to the body before it and hands the last body to the weight; UnlinkWeight works on the
 * weight alone and leaves the links hanging.
 */
#include "game/puzzle/Ropes.h"

#include "engine/core/Log.h"
#include "engine/physics/Physics2D.h"
#include "game/puzzle/Weights.h"

void Ropes::Start() {
    GenerateRopes();
}

void Ropes::GenerateRopes() {
    if (links < 1) return;
    auto* templateJoint = linkPrefab ? linkPrefab->GetComponent<eng::HingeJoint2D>() : nullptr;
    auto* templateBody = linkPrefab ? linkPrefab->GetComponent<eng::Rigidbody2D>() : nullptr;
    if (!hook || !templateJoint || !templateBody || !weigth) {
        eng::Log::Warning("Ropes on " + object().path() +
                          ": hook, linkPrefab (with a 2D hinge joint and 2D body) or weigth is "
                          "not set; no rope is made");
        return;
    }
    // hangFrom is the body the next link attaches to. With links = 3, link 0 hangs from the hook,
    // link 1 from link 0 and link 2 from link 1, and the weight gets link 2.
    eng::Rigidbody2D* hangFrom = hook.get();
    for (int i = 0; i < links; ++i) {
        eng::Object* link = eng::Instantiate(*linkPrefab, &transform());
        // The template may be kept inactive; its copies take part in the chain.
        link->setName(linkPrefab->name() + std::to_string(i));
        auto* joint = link->GetComponent<eng::HingeJoint2D>();
        // The template's anchors hold: the chain forms where the level designer drew it.
        joint->autoConfigureConnectedAnchor = false;
        joint->connectedBody = hangFrom;
        // The joint is connected before activation, so a copy of an inactive template does not
        // enter the simulation loose.
        link->SetActive(true);
        joint->Refresh();
        chain_.push_back(link);
        auto* body = link->GetComponent<eng::Rigidbody2D>();
        if (i < links - 1)
            hangFrom = body;
        else
            weigth->ConnectRopeEnd(body);
    }
}

// The weight's own joint goes off before the impulse, or the rope would hold against the push. No
// cut is remembered here, so every call pushes again; a RopeCutters calls it once.
void Ropes::UnlinkWeight() {
    if (!weigth) return;
    if (auto* joint = weigth->GetComponent<eng::HingeJoint2D>()) joint->setEnabled(false);
    if (auto* body = weigth->GetComponent<eng::Rigidbody2D>())
        body->AddForce({0, -kCutImpulse}, eng::ForceMode2D::Impulse);
}

void Ropes::Reflect(eng::TypeBuilder<Ropes>& t) {
    t.field("hook", &Ropes::hook)
        .field("linkPrefab", &Ropes::linkPrefab)
        .field("weigth", &Ropes::weigth)
        .field("links", &Ropes::links)
        .method("GenerateRopes", &Ropes::GenerateRopes)
        .method("UnlinkWeight", &Ropes::UnlinkWeight);
}

ENG_COMPONENT(Ropes)
