// What the 2D and the 3D world do alike with a collider's record: it comes with a contact slot,
// goes with its contacts ended, and moves when its object is put under another body.
#pragma once

#include <utility>

#include "engine/physics/Contacts.h"
#include "engine/physics/RecordPool.h"

namespace eng::phys {

struct ColliderRecords {
    // A collider entering `world`: its record, with a contact slot. The world then puts it on
    // its body.
    template <class World, class Shape, class Collider>
    static Shape* Enter(World& world, RecordPool<Shape>& shapes, Collider* c) {
        Shape* s = shapes.make();
        s->comp = c;
        s->world = &world;
        s->slot = world.contacts.addCollider(c, &c->object());
        c->impl_ = s;
        return s;
    }

    // A collider leaving its world: its contacts end (`quietly`: without events), `detach` takes
    // it off its body, then its slot and its record go (with what the record owns).
    template <class Shape, class Collider, class Detach>
    static void Leave(ContactBook& contacts, RecordPool<Shape>& shapes, Collider* c, bool quietly,
                      Detach&& detach) {
        Shape* s = c->impl_;
        if (!s) return;
        if (quietly)
            contacts.dropContacts(s->slot);
        else
            contacts.endContacts(s->slot);
        std::forward<Detach>(detach)(*s);
        contacts.releaseCollider(s->slot);
        c->impl_ = nullptr;
        shapes.destroy(s);
    }

    // Whether a collider now belongs on another body than the one it is on (its object
    // re-parented under or away from a body).
    template <class Body, class Shape>
    static bool BelongsElsewhere(const Shape& s) {
        Body* rb = FindBodyInWorld<Body>(*s.comp);
        return (rb ? rb->impl_ : nullptr) != s.body;
    }
};

}  // namespace eng::phys
