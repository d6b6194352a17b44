#include "engine/physics/Contacts.h"

namespace eng::phys {

namespace {

using Handler = void (Component::*)(const Collision&);

struct HandlerBit {
    Handler handler;
    uint16_t bit;
};

HandlerBit PickHandler(EventKind kind, bool trigger, bool is2D) {
    if (is2D) {
        if (trigger)
            return kind == EventKind::Enter
                       ? HandlerBit{&Component::OnTriggerEnter2D, kOnTriggerEnter2D}
                   : kind == EventKind::Stay
                       ? HandlerBit{&Component::OnTriggerStay2D, kOnTriggerStay2D}
                       : HandlerBit{&Component::OnTriggerExit2D, kOnTriggerExit2D};
        return kind == EventKind::Enter
                   ? HandlerBit{&Component::OnCollisionEnter2D, kOnCollisionEnter2D}
               : kind == EventKind::Stay
                   ? HandlerBit{&Component::OnCollisionStay2D, kOnCollisionStay2D}
                   : HandlerBit{&Component::OnCollisionExit2D, kOnCollisionExit2D};
    }
    if (trigger)
        return kind == EventKind::Enter  ? HandlerBit{&Component::OnTriggerEnter, kOnTriggerEnter}
               : kind == EventKind::Stay ? HandlerBit{&Component::OnTriggerStay, kOnTriggerStay}
                                         : HandlerBit{&Component::OnTriggerExit, kOnTriggerExit};
    return kind == EventKind::Enter  ? HandlerBit{&Component::OnCollisionEnter, kOnCollisionEnter}
           : kind == EventKind::Stay ? HandlerBit{&Component::OnCollisionStay, kOnCollisionStay}
                                     : HandlerBit{&Component::OnCollisionExit, kOnCollisionExit};
}

// Components may be added by a handler; walk by index and re-read the size. Objects and
// components are never freed during delivery (destruction waits for the end of the frame).
void CallAll(Object* obj, HandlerBit h, const Collision& c) {
    if (!obj || !(obj->contactHooks() & h.bit) || obj->destroyed()) return;
    const auto& comps = obj->components();
    for (size_t i = 0; i < comps.size(); ++i) {
        Component* comp = comps[i].get();
        if (comp && (comp->contactHooks() & h.bit)) (comp->*h.handler)(c);
    }
}

}  // namespace

void DeliverEvent(const ContactEvent& ev, const SlotTable& slots, bool is2D) {
    if (!slots.valid(ev.a, ev.genA) || !slots.valid(ev.b, ev.genB)) return;
    // Copy what we need: a handler may add colliders and grow the slot table.
    const Slot sa = slots[ev.a];
    const Slot sb = slots[ev.b];
    if (!sa.object || !sb.object) return;
    const HandlerBit h = PickHandler(ev.kind, ev.trigger, is2D);
    const uint16_t handled = sa.object->contactHooks() | sb.object->contactHooks() |
                             (sa.bodyObject ? sa.bodyObject->contactHooks() : 0) |
                             (sb.bodyObject ? sb.bodyObject->contactHooks() : 0);
    if (!(handled & h.bit)) return;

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
