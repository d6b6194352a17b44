/*
 * Runs timed changes of transforms and values from one list of records. A factory adds a Rec and
 * returns a Tween holding only its id, so each later call on the handle looks the record up again.
 * Each frame, step waits out the delay, has begin read the start values once, lets apply write the
 * value for the current time, and then makes the update and completion calls. Records that end are
 * only marked dead during the pass and erased after it, and tweens created during the pass wait in
 * a second list, so the list being walked keeps its size and its addresses.
 */
#include "engine/anim/Tween.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace eng {

namespace {

// FloatTo and ColourTo differ from Float and Colour in reading their start value through a getter.
// A new kind that moves a Transform must also be listed in Impl::alive, because begin and apply
// use the target without checking it.
enum class Kind : uint8_t {
    Move,
    MovePath,
    Scale,
    PunchScale,
    PunchPosition,
    Rotate,
    RotateBy,
    Float,
    Vector,
    Colour,
    FloatTo,
    ColourTo,
    Delay,
};

// Spherical interpolation the short way round; t may leave [0, 1] (back and elastic curves).
Quat Slerp(Quat a, Quat b, float t) {
    float d = a.dot(b);
    // q and -q are the same rotation, so flipping b when the dot product is negative picks the
    // shorter of the two arcs.
    if (d < 0) {
        b = Quat{-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // For nearly equal rotations (less than about 3.6 degrees apart) sin(theta) comes close to 0
    // and the division below would lose precision, so a straight blend, normalized, takes its
    // place.
    if (d > 0.9995f) {
        Quat q{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
               a.w + (b.w - a.w) * t};
        return q.normalized();
    }
    const float theta = std::acos(std::clamp(d, -1.0f, 1.0f));
    const float s = std::sin(theta);
    const float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .normalized();
}

Color LerpColour(Color a, Color b, float t) {
    return Color::Lerp(a, b, t);
}

// Seconds of slack when deciding that a motion has reached its end, so that frames summing to
// the duration in float arithmetic end on the frame they should.
constexpr double kEndSlack = 1e-5;

}  // namespace

// Pointers and references to a Rec hold only until its list grows or is swept. Code that runs
// callbacks must therefore go by id, or touch the record no more afterwards.
struct TweenSystem::Impl {
    // One record serves every kind, and the kind decides which fields count. `to` is a target for
    // moves and scales, an amplitude for punches and an angle in degrees for RotateBy; plain
    // floats use only the x of `from` and `to`.
    struct Rec {
        uint64_t id = 0;
        Kind kind = Kind::Delay;
        Ref<Object> owner;
        Ref<Transform> target;
        bool local = false;
        bool started = false;
        bool dead = false;
        Ease ease = Ease::Linear;
        float delay = 0;
        float duration = 0;
        // App time at creation, moved forward while the owner stands still in a paused world.
        double created = 0;
        int vibrato = 10;
        float elasticity = 1;
        Vec3 from, to;
        Quat qfrom, qto;
        Color cfrom, cto;
        std::vector<Vec3> path;    // start first, after the start is known
        std::vector<float> along;  // distance from the start at each path point
        std::function<void(float)> onFloat;
        std::function<void(Vec3)> onVector;
        std::function<void(Color)> onColour;
        std::function<float()> getFloat;
        std::function<Color()> getColour;
        std::function<void()> onUpdate;
        std::function<void()> onComplete;
    };

    App& app;
    std::vector<Rec> running;
    std::vector<Rec> incoming;  // made while the running ones update
    bool updating = false;
    // Starts at 1 because 0 is the id of a default-made Tween, which find rejects.
    uint64_t nextId = 1;

    explicit Impl(App& a) : app(a) {}

    // Searches from the newest record back, so the settings chained right after a factory call
    // find theirs at once. A dead record counts as not found, which is what makes a handle go
    // quiet before the record is erased.
    Rec* find(uint64_t id) {
        if (id == 0) return nullptr;
        for (auto* list : {&incoming, &running})
            for (auto it = list->rbegin(); it != list->rend(); ++it)
                if (it->id == id) return it->dead ? nullptr : &*it;
        return nullptr;
    }

    Rec& add(Kind kind, Object& owner, float duration) {
        // Growing `running` during the pass could move the very record whose callback is creating
        // this tween.
        auto& list = updating ? incoming : running;
        Rec& r = list.emplace_back();
        r.id = nextId++;
        r.kind = kind;
        r.owner = &owner;
        r.duration = std::max(0.0f, duration);
        r.created = app.time();
        return r;
    }

    // Value tweens need only their owner; the transform kinds need the target as well. Check this
    // before calling begin or apply.
    bool alive(const Rec& r) const {
        if (!r.owner) return false;
        switch (r.kind) {
            case Kind::Move:
            case Kind::MovePath:
            case Kind::Scale:
            case Kind::PunchScale:
            case Kind::PunchPosition:
            case Kind::Rotate:
            case Kind::RotateBy:
                return static_cast<bool>(r.target);
            default:
                return true;
        }
    }

    // Reads the start values once the delay is over.
    static void begin(Rec& r) {
        // From here on SetDelay no longer changes this tween.
        r.started = true;
        Transform* t = r.target.get();
        switch (r.kind) {
            case Kind::Move:
                r.from = r.local ? t->localPosition() : t->position();
                break;
            case Kind::MovePath: {
                Vec3 start = r.local ? t->localPosition() : t->position();
                // With the start in front the path is never empty. A start at (0,0,0) with points
                // (3,0,0) and (3,4,0) gives distances 0, 3 and 7 in `along`.
                r.path.insert(r.path.begin(), start);
                r.along.assign(r.path.size(), 0.0f);
                for (size_t i = 1; i < r.path.size(); ++i)
                    r.along[i] = r.along[i - 1] + Vec3::Distance(r.path[i - 1], r.path[i]);
                break;
            }
            case Kind::Scale:
                // ScaleFrom has set `from` already and marked it with local = true.
                if (!r.local) r.from = t->localScale();
                break;
            case Kind::PunchScale:
                r.from = t->localScale();
                break;
            case Kind::PunchPosition:
                r.from = t->localPosition();
                break;
            case Kind::Rotate:
                r.qfrom = r.local ? t->localRotation() : t->rotation();
                break;
            case Kind::RotateBy:
                r.qfrom = t->localRotation();
                break;
            case Kind::FloatTo:
                r.from.x = r.getFloat ? r.getFloat() : 0.0f;
                break;
            case Kind::ColourTo:
                r.cfrom = r.getColour ? r.getColour() : Color{};
                break;
            default:
                break;
        }
    }

    // Maps progress to distance travelled, which keeps the speed even over segments of unequal
    // length. With distances 0, 3, 7 and p = 0.5, d is 3.5, the loop stops at segment 2 and f is
    // 0.5 / 4 = 0.125.
    static Vec3 pathPoint(const Rec& r, float p) {
        const size_t n = r.path.size();
        if (n == 1) return r.path[0];
        const float total = r.along.back();
        // All points coincide, so there is no length to divide by.
        if (total <= 1e-9f) return r.path.back();
        const float d = p * total;
        // Curves that overshoot continue along the first or the last segment.
        size_t seg = 1;
        while (seg < n - 1 && r.along[seg] < d)
            ++seg;
        const float a = r.along[seg - 1], b = r.along[seg];
        // A segment of no length, such as a first point equal to the start, counts as already
        // passed.
        const float f = b - a > 1e-9f ? (d - a) / (b - a) : 1.0f;
        return Vec3::LerpUnclamped(r.path[seg - 1], r.path[seg], f);
    }

    // With Ease::Punch the curve is itself the swing, and vibrato and elasticity have no effect.
    // Any other ease only bends the time at which PunchShape is read.
    static float punchAt(const Rec& r, float u) {
        if (r.ease == Ease::Punch) return Evaluate(Ease::Punch, u);
        return PunchShape(Evaluate(r.ease, u), r.vibrato, r.elasticity);
    }

    // Writes the value at time fraction u.
    static void apply(Rec& r, float u) {
        // The end tests below use the time fraction u, not p, because an overshooting curve passes
        // 1 before the motion is over. At u = 1 they write the stored end value rather than a
        // rounded blend; Ease::Punch is left out of this since its progress ends at 0, back at the
        // start value.
        const float p = Evaluate(r.ease, u);
        Transform* t = r.target.get();
        switch (r.kind) {
            case Kind::Move: {
                Vec3 v = Vec3::LerpUnclamped(r.from, r.to, p);
                if (u >= 1 && r.ease != Ease::Punch) v = r.to;
                r.local ? t->setLocalPosition(v) : t->setPosition(v);
                break;
            }
            case Kind::MovePath: {
                Vec3 v = u >= 1 && r.ease != Ease::Punch ? r.path.back() : pathPoint(r, p);
                r.local ? t->setLocalPosition(v) : t->setPosition(v);
                break;
            }
            case Kind::Scale:
                t->setLocalScale(
                    u >= 1 && r.ease != Ease::Punch ? r.to : Vec3::LerpUnclamped(r.from, r.to, p));
                break;
            case Kind::PunchScale:
                // `to` is the amplitude: a start of 1, a punch of 0.2 and a swing of 0.5 give a
                // scale of 1.1.
                t->setLocalScale(u >= 1 ? r.from : r.from + r.to * punchAt(r, u));
                break;
            case Kind::PunchPosition:
                t->setLocalPosition(u >= 1 ? r.from : r.from + r.to * punchAt(r, u));
                break;
            case Kind::Rotate: {
                Quat q = u >= 1 && r.ease != Ease::Punch ? r.qto : Slerp(r.qfrom, r.qto, p);
                r.local ? t->setLocalRotation(q) : t->setRotation(q);
                break;
            }
            case Kind::RotateBy:
                // Scales the angle instead of blending two rotations, which would see 720 degrees
                // as no turn at all. Each update starts again from qfrom, so rounding does not
                // build up from frame to frame.
                t->setLocalRotation((r.qfrom * Quat::Euler(r.to * p)).normalized());
                break;
            case Kind::Float:
            case Kind::FloatTo: {
                float v = u >= 1 && r.ease != Ease::Punch ? r.to.x : Lerp(r.from.x, r.to.x, p);
                if (r.onFloat) r.onFloat(v);
                break;
            }
            case Kind::Vector: {
                Vec3 v =
                    u >= 1 && r.ease != Ease::Punch ? r.to : Vec3::LerpUnclamped(r.from, r.to, p);
                if (r.onVector) r.onVector(v);
                break;
            }
            case Kind::Colour:
            case Kind::ColourTo: {
                Color c = u >= 1 && r.ease != Ease::Punch ? r.cto : LerpColour(r.cfrom, r.cto, p);
                if (r.onColour) r.onColour(c);
                break;
            }
            case Kind::Delay:
                break;
        }
    }

    // Ends a tween now; with `complete` its end value is written and its completion call runs.
    void finish(Rec& r, bool complete) {
        if (r.dead) return;
        // Marked before any callback runs, so a callback that kills this same tween finds nothing
        // and cannot end it twice.
        r.dead = true;
        if (!complete || !alive(r)) return;
        // A tween killed during its delay has no start values yet, and the punch and path kinds
        // need them to write their end.
        if (!r.started) begin(r);
        apply(r, 1.0f);
        if (r.onUpdate) r.onUpdate();
        if (r.onComplete) {
            // Moved to a local first: outside the frame pass, a completion call that starts a
            // tween can grow the list and relocate this record, and the function must not be moved
            // while it runs.
            auto done = std::move(r.onComplete);
            done();
        }
    }

    void step(Rec& r, double now, float dt) {
        if (r.dead) return;
        if (!alive(r)) {
            r.dead = true;  // its object is gone: stop silently
            return;
        }
        if (Object* o = r.owner.get(); o && app.worldPaused() && app.standsStill(*o)) {
            // Shifting the creation time by the frame's dt cancels the clock's advance, so the
            // motion resumes where it stopped instead of jumping ahead.
            r.created += dt;  // a standing world's motions hold where they are
            return;
        }
        // Negative while the delay runs. Created at 10 with a delay of 0.5 and a duration of 1, a
        // tween has elapsed 0.5 at time 11 and is half way.
        const double elapsed = now - r.created - r.delay;
        if (elapsed < -kEndSlack) return;
        if (!r.started) begin(r);
        // Stays 1 for a zero duration and for any frame that lands past the end, so a long frame
        // still writes the end value once.
        float u = 1.0f;
        if (r.duration > 0 && elapsed < r.duration - kEndSlack)
            u = Clamp01(static_cast<float>(std::max(0.0, elapsed) / r.duration));
        apply(r, u);
        if (r.onUpdate) r.onUpdate();
        // The setter or update call above may have killed the tween; if so, its completion was
        // already dealt with in finish.
        if (u >= 1.0f && !r.dead) {
            r.dead = true;
            if (r.onComplete) {
                auto done = std::move(r.onComplete);
                done();
            }
        }
    }

    void frame(float dt) {
        // Read once, so all tweens of the pass work from the same moment.
        const double now = app.time();
        updating = true;
        // Index loop: callbacks may mark others dead or add new tweens (to `incoming`).
        for (size_t i = 0; i < running.size(); ++i)
            step(running[i], now, dt);
        updating = false;
        running.erase(
            std::remove_if(running.begin(), running.end(), [](const Rec& r) { return r.dead; }),
            running.end());
        // Tweens made by callbacks join here and get their first step in the next frame. Those
        // killed in the meantime are dropped.
        for (auto& r : incoming)
            if (!r.dead) running.push_back(std::move(r));
        incoming.clear();
    }
};

TweenSystem::TweenSystem(App& app) : impl_(std::make_unique<Impl>(app)) {}
TweenSystem::~TweenSystem() = default;
void TweenSystem::Frame(float dt) {
    impl_->frame(dt);
}
// Tests alive as well, since a record whose object is gone stays in the list until the next pass
// sweeps it.
size_t TweenSystem::activeCount() const {
    size_t n = 0;
    for (auto* list : {&impl_->running, &impl_->incoming})
        for (auto& r : *list)
            if (!r.dead && impl_->alive(r)) ++n;
    return n;
}

// ---- handle ----

namespace {

// Null when there is no app or no tween system yet. Handle calls treat that as nothing to do, so
// asking about a tween does not go through Get as the factories do.
TweenSystem::Impl* Running() {
    if (!App::exists()) return nullptr;
    auto* s = App::current().Find<TweenSystem>();
    return s ? &s->impl() : nullptr;
}

TweenSystem::Impl& System_() {
    return App::current().Get<TweenSystem>().impl();
}

}  // namespace

// On a running tween the new curve applies from the next update at the same time fraction, so the
// value can jump.
Tween& Tween::SetEase(Ease ease) {
    if (auto* s = Running())
        if (auto* r = s->find(id_)) r->ease = ease;
    return *this;
}
Tween& Tween::SetDelay(float seconds) {
    if (auto* s = Running())
        if (auto* r = s->find(id_))
            if (!r->started) r->delay = std::max(0.0f, seconds);
    return *this;
}
// Replaces an earlier completion call; only one is kept.
Tween& Tween::OnComplete(std::function<void()> done) {
    if (auto* s = Running())
        if (auto* r = s->find(id_)) r->onComplete = std::move(done);
    return *this;
}
Tween& Tween::OnUpdate(std::function<void()> step) {
    if (auto* s = Running())
        if (auto* r = s->find(id_)) r->onUpdate = std::move(step);
    return *this;
}
void Tween::Kill(bool complete) {
    if (auto* s = Running())
        if (auto* r = s->find(id_)) s->finish(*r, complete);
}
bool Tween::isActive() const {
    auto* s = Running();
    if (!s) return false;
    auto* r = s->find(id_);
    return r && s->alive(*r);
}

// ---- factories ----

namespace {

// The transform's object becomes the owner, which is what Tween::Kill(Object&) and Count match on.
// The caller must finish filling in the record before adding another tween.
TweenSystem::Impl::Rec& TransformTween(Kind kind, Transform& t, float duration) {
    auto& r = System_().add(kind, t.object(), duration);
    r.target = &t;
    return r;
}

}  // namespace

Tween Tween::MoveTo(Transform& t, Vec3 target, float duration) {
    auto& r = TransformTween(Kind::Move, t, duration);
    r.to = target;
    return Tween(r.id);
}
Tween Tween::MoveLocalTo(Transform& t, Vec3 target, float duration) {
    auto& r = TransformTween(Kind::Move, t, duration);
    r.to = target;
    r.local = true;
    return Tween(r.id);
}
Tween Tween::MovePath(Transform& t, std::vector<Vec3> points, float duration) {
    auto& r = TransformTween(Kind::MovePath, t, duration);
    // Holds only the given points for now; begin puts the start in front. An empty list leaves the
    // transform at its start for the whole duration.
    r.path = std::move(points);
    return Tween(r.id);
}
Tween Tween::MoveLocalPath(Transform& t, std::vector<Vec3> points, float duration) {
    auto& r = TransformTween(Kind::MovePath, t, duration);
    r.path = std::move(points);
    r.local = true;
    return Tween(r.id);
}
Tween Tween::ScaleTo(Transform& t, Vec3 target, float duration) {
    auto& r = TransformTween(Kind::Scale, t, duration);
    r.to = target;
    return Tween(r.id);
}
Tween Tween::ScaleFrom(Transform& t, Vec3 from, float duration) {
    auto& r = TransformTween(Kind::Scale, t, duration);
    // Must be read before setLocalScale below overwrites it. The scale then stays at `from`
    // through any delay.
    r.to = t.localScale();
    r.from = from;
    r.local = true;  // start value given, not read at the start
    t.setLocalScale(from);
    return Tween(r.id);
}
Tween Tween::PunchScale(Transform& t, Vec3 punch, float duration, int vibrato, float elasticity) {
    auto& r = TransformTween(Kind::PunchScale, t, duration);
    r.to = punch;
    r.vibrato = vibrato;
    r.elasticity = elasticity;
    return Tween(r.id);
}
Tween Tween::PunchPosition(Transform& t, Vec3 punch, float duration, int vibrato,
                           float elasticity) {
    auto& r = TransformTween(Kind::PunchPosition, t, duration);
    r.to = punch;
    r.vibrato = vibrato;
    r.elasticity = elasticity;
    return Tween(r.id);
}
Tween Tween::RotateTo(Transform& t, Vec3 eulerDegrees, float duration) {
    auto& r = TransformTween(Kind::Rotate, t, duration);
    // A quaternion keeps no full turns: 370 degrees ends up as a turn to 10. RotateBy is the one
    // for whole turns.
    r.qto = Quat::Euler(eulerDegrees);
    return Tween(r.id);
}
Tween Tween::RotateLocalTo(Transform& t, Vec3 eulerDegrees, float duration) {
    auto& r = TransformTween(Kind::Rotate, t, duration);
    r.qto = Quat::Euler(eulerDegrees);
    r.local = true;
    return Tween(r.id);
}
Tween Tween::RotateBy(Transform& t, Vec3 eulerDegrees, float duration) {
    auto& r = TransformTween(Kind::RotateBy, t, duration);
    r.to = eulerDegrees;
    return Tween(r.id);
}

// `step` is not called here; its first call comes with the first update after the delay. The owner
// is not changed, it only sets how long the tween may live.
Tween Tween::Value(Object& owner, float from, float to, float duration,
                   std::function<void(float)> step) {
    auto& r = System_().add(Kind::Float, owner, duration);
    r.from.x = from;
    r.to.x = to;
    r.onFloat = std::move(step);
    return Tween(r.id);
}
Tween Tween::Value(Object& owner, Vec3 from, Vec3 to, float duration,
                   std::function<void(Vec3)> step) {
    auto& r = System_().add(Kind::Vector, owner, duration);
    r.from = from;
    r.to = to;
    r.onVector = std::move(step);
    return Tween(r.id);
}
Tween Tween::Value(Object& owner, Color from, Color to, float duration,
                   std::function<void(Color)> step) {
    auto& r = System_().add(Kind::Colour, owner, duration);
    r.cfrom = from;
    r.cto = to;
    r.onColour = std::move(step);
    return Tween(r.id);
}
Tween Tween::Float(Object& owner, float from, float to, float duration,
                   std::function<void(float)> setter) {
    return Value(owner, from, to, duration, std::move(setter));
}
// The getter is called once, when the delay is over, so changes made to the value while waiting
// are taken into account. Without a getter the start is 0.
Tween Tween::To(Object& owner, std::function<float()> getter, std::function<void(float)> setter,
                float to, float duration) {
    auto& r = System_().add(Kind::FloatTo, owner, duration);
    r.getFloat = std::move(getter);
    r.onFloat = std::move(setter);
    r.to.x = to;
    return Tween(r.id);
}
Tween Tween::To(Object& owner, std::function<Color()> getter, std::function<void(Color)> setter,
                Color to, float duration) {
    auto& r = System_().add(Kind::ColourTo, owner, duration);
    r.getColour = std::move(getter);
    r.onColour = std::move(setter);
    r.cto = to;
    return Tween(r.id);
}
Tween Tween::Delay(Object& owner, float duration) {
    auto& r = System_().add(Kind::Delay, owner, duration);
    return Tween(r.id);
}

int Tween::Kill(Object& owner, bool complete) {
    auto* s = Running();
    if (!s) return 0;
    // Collect ids first: completion calls may start new tweens on the same object.
    std::vector<uint64_t> ids;
    for (auto* list : {&s->running, &s->incoming})
        for (auto& r : *list)
            if (!r.dead && r.owner.get() == &owner) ids.push_back(r.id);
    // Each id is looked up anew because a completion call can move the records or end another
    // tween in the list. Tweens started by those calls are not in `ids` and keep running.
    for (uint64_t id : ids)
        if (auto* r = s->find(id)) s->finish(*r, complete);
    // Counts the tweens found at the start, including one that an earlier completion call ended
    // before its turn.
    return static_cast<int>(ids.size());
}

// Includes tweens still waiting out their delay, but not one that is inside its own completion
// call, as it is already marked dead.
int Tween::Count(const Object& owner) {
    auto* s = Running();
    if (!s) return 0;
    int n = 0;
    for (auto* list : {&s->running, &s->incoming})
        for (auto& r : *list)
            if (!r.dead && r.owner.get() == &owner && s->alive(r)) ++n;
    return n;
}

}  // namespace eng
