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

}  // namespace eng::phys
