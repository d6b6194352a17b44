#include "engine/physics/Contacts.h"

namespace eng::phys {

namespace {

using Handler = void (Component::*)(const Collision&);

Handler PickHandler(EventKind kind, bool trigger, bool is2D) {
    if (is2D) {
        if (trigger)
            return kind == EventKind::Enter  ? &Component::OnTriggerEnter2D
                   : kind == EventKind::Stay ? &Component::OnTriggerStay2D
                                             : &Component::OnTriggerExit2D;
        return kind == EventKind::Enter  ? &Component::OnCollisionEnter2D
               : kind == EventKind::Stay ? &Component::OnCollisionStay2D
                                         : &Component::OnCollisionExit2D;
    }
    if (trigger)
        return kind == EventKind::Enter  ? &Component::OnTriggerEnter
               : kind == EventKind::Stay ? &Component::OnTriggerStay
                                         : &Component::OnTriggerExit;
    return kind == EventKind::Enter  ? &Component::OnCollisionEnter
           : kind == EventKind::Stay ? &Component::OnCollisionStay
                                     : &Component::OnCollisionExit;
}

// Components may be added by a handler; walk by index and re-read the size. Objects and
// components are never freed during delivery (destruction waits for the end of the frame).
void CallAll(Object* obj, Handler h, const Collision& c) {
    if (!obj || obj->destroyed()) return;
    const auto& comps = obj->components();
    for (size_t i = 0; i < comps.size(); ++i) {
        Component* comp = comps[i].get();
        if (comp) (comp->*h)(c);
    }
}

}  // namespace

void DeliverEvent(const ContactEvent& ev, const SlotTable& slots, bool is2D) {
    if (!slots.valid(ev.a, ev.genA) || !slots.valid(ev.b, ev.genB)) return;
    // Copy what we need: a handler may add colliders and grow the slot table.
    const Slot sa = slots[ev.a];
    const Slot sb = slots[ev.b];
    if (!sa.object || !sb.object) return;
    Handler h = PickHandler(ev.kind, ev.trigger, is2D);

    Collision ca;
    ca.other = sb.object;
    ca.otherCollider = sb.collider;
    ca.ownCollider = sa.collider;
    ca.relativeVelocity = ev.relativeVelocity;
    ca.pointCount = ev.pointCount;
    for (int i = 0; i < ev.pointCount; ++i)
        ca.points[i] = {ev.points[i], ev.normal};

    Collision cb = ca;
    cb.other = sa.object;
    cb.otherCollider = sa.collider;
    cb.ownCollider = sb.collider;
    cb.relativeVelocity = -ev.relativeVelocity;
    for (int i = 0; i < ev.pointCount; ++i)
        cb.points[i] = {ev.points[i], -ev.normal};

    CallAll(sa.object, h, ca);
    if (sa.bodyObject && sa.bodyObject != sa.object) CallAll(sa.bodyObject, h, ca);
    CallAll(sb.object, h, cb);
    if (sb.bodyObject && sb.bodyObject != sb.object) CallAll(sb.bodyObject, h, cb);
}

void ContactBook::endContacts(uint32_t slot) {
    if (tearingDown_) return;
    // A handler may remove further colliders: each call delivers its own stretch of the shared
    // buffer, read by index since the buffer may grow meanwhile.
    const size_t from = ends_.size();
    pairs_.removeCollider(slot, ends_);
    for (size_t i = from; i < ends_.size(); ++i) {
        const ContactEvent e = ends_[i];
        DeliverEvent(e, slots_, is2D_);
    }
    ends_.resize(from);
}

void ContactBook::dropContacts(uint32_t slot) {
    const size_t from = ends_.size();
    pairs_.removeCollider(slot, ends_);
    ends_.resize(from);
}

void ContactBook::deliver() {
    // Handlers may add and remove colliders; the events buffer is not touched by them.
    for (size_t i = 0; i < events_.size(); ++i) {
        ContactEvent e = events_[i];
        if (e.kind == EventKind::Enter) pairs_.enterDelivered(e.a, e.b);
        DeliverEvent(e, slots_, is2D_);
    }
    events_.clear();
}

}  // namespace eng::phys
