// Frame cost of the heaviest liquid level (level 4: a lava pool over the enemy and one over the
// hero, in the shipped gameplay scene), settled and pouring, at its own 110 drops and grown to
// about 300; next to raw Box2D stepping the same bodies: every drop, every wall, the pins sliding
// out along the path the game moved them (recorded from a run of the game, replayed into the raw
// world) and the characters' kinematic stand-ins. Frames are one physics step long (0.02 s) so
// that a frame and a raw step compare. The counter allocsPerFrame counts heap allocations made
// during the measured frames, per frame. The summary gives medians of the repetitions.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/physics/Physics.h"
#include "game/puzzle/WaterCreator.h"

// The counting replacement pairs malloc with free on purpose, wherever it is inlined.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocs{0};
}  // namespace

void* operator new(std::size_t n) {
    if (gCounting.load(std::memory_order_relaxed)) gAllocs.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr float kFrame = eng::Time::kFixedDeltaTime;
constexpr int kSettledFrames = 120;
constexpr int kPouringFrames = 60;  // the pour, before the burn hides a pool

// Seconds per frame of every repetition, by benchmark name, for the table printed at the end.
std::map<std::string, std::vector<double>>& PerFrame() {
    static std::map<std::string, std::vector<double>> s;
    return s;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Level 4 loaded through the gameplay scene and settled for a second; `rows` > 0 grows both
// pools to that many rows (11 columns each).
std::unique_ptr<eng::App> LoadLevel4(int rows) {
    eng::AppOptions opts;
    opts.contentRoot = std::string(LATCHWORKS_SOURCE_DIR) + "/content";
    opts.echoLog = false;
    auto app = std::make_unique<eng::App>(std::move(opts));
    eng::Prefs::SetInt("LEVELSUNLOCK", 4);
    app->scenes().LoadNow("InGame");
    if (rows > 0)
        for (const char* pool : {"Levels/Level4/LavaOverHero", "Levels/Level4/LavaOverEnemy"})
            eng::FindObject(pool)->GetComponent<WaterCreator>()->rows = rows;
    for (int i = 0; i < 50; ++i)
        app->RunFrame(kFrame);
    return app;
}

void Tap(eng::App& app, const char* path) {
    app.PressObject(eng::FindObject(path));
    app.ReleasePointer();
}

int DropCount() {
    int n = 0;
    for (const char* pool : {"Levels/Level4/LavaOverHero", "Levels/Level4/LavaOverEnemy"})
        n += eng::FindObject(pool)->transform().childCount();
    return n;
}

// The same bodies in a raw Box2D world, read from the running scene: dynamic drops, static
// walls, and the bodies the game moves (pins sliding out on their own static bodies, kinematic
// stand-ins following their characters), which replay the poses recorded from the game.
struct RawWorld {
    struct Mover {
        eng::Object* object;
        b2Body* body;
        bool kinematic;
        std::vector<b2Vec2> poses;  // one a frame, recorded from the game
    };
    b2World world{b2Vec2(0, -9.81f)};
    std::vector<Mover> movers;
    int drops = 0;

    RawWorld() {
        for (const auto& o : eng::App::current().scene().objects()) {
            if (!o->activeInHierarchy()) continue;
            eng::Transform& tf = o->transform();
            eng::Vec3 p = tf.position(), sc = tf.lossyScale();
            auto* rb = o->GetComponent<eng::Rigidbody2D>();
            if (auto* c = o->GetComponent<eng::CircleCollider2D>(); c && rb && !rb->isKinematic()) {
                b2BodyDef bd;
                bd.type = b2_dynamicBody;
                bd.position = {p.x, p.y};
                bd.gravityScale = rb->gravityScale;
                bd.linearDamping = rb->drag;
                bd.fixedRotation = rb->freezeRotation();
                b2Body* b = world.CreateBody(&bd);
                b2CircleShape s;
                s.m_radius = c->radius * sc.x;
                b2FixtureDef fd;
                fd.shape = &s;
                fd.friction = c->friction;
                fd.restitution = c->bounciness;
                fd.isSensor = c->isTrigger;
                fd.density = rb->mass / (eng::kPi * s.m_radius * s.m_radius);
                b->CreateFixture(&fd);
                ++drops;
            } else if (auto* box = o->GetComponent<eng::BoxCollider2D>();
                       box && (!rb || rb->isKinematic())) {
                b2BodyDef bd;
                bd.type = rb ? b2_kinematicBody : b2_staticBody;
                bd.position = {p.x, p.y};
                bd.angle = tf.eulerAngles().z * eng::kPi / 180;
                b2Body* b = world.CreateBody(&bd);
                b2PolygonShape s;
                s.SetAsBox(box->size.x * sc.x / 2, box->size.y * sc.y / 2);
                b2FixtureDef fd;
                fd.shape = &s;
                fd.friction = box->friction;
                fd.isSensor = box->isTrigger;
                b->CreateFixture(&fd);
                movers.push_back({o.get(), b, rb != nullptr, {}});
            }
        }
    }
    // One frame of the game: where each mover is now.
    void record() {
        for (Mover& m : movers) {
            eng::Vec3 p = m.object->transform().position();
            m.poses.push_back({p.x, p.y});
        }
    }
    // Only what moved keeps replaying.
    void keepMoving() {
        std::erase_if(movers, [](const Mover& m) {
            for (const b2Vec2& q : m.poses)
                if (q.x != m.poses.front().x || q.y != m.poses.front().y) return false;
            return true;
        });
    }
    // Frame i as the game makes it: static bodies are set to their new place, kinematic ones
    // are given the velocity that takes them there, then the world steps.
    void step(size_t frame) {
        for (Mover& m : movers) {
            if (frame >= m.poses.size()) continue;
            const b2Vec2 to = m.poses[frame];
            if (m.kinematic)
                m.body->SetLinearVelocity((1 / kFrame) * (to - m.body->GetPosition()));
            else if (to.x != m.body->GetPosition().x || to.y != m.body->GetPosition().y)
                m.body->SetTransform(to, m.body->GetAngle());
        }
        world.Step(kFrame, 8, 3);
    }
};

const char* const kPins[] = {"Levels/Level4/pinEnemy", "Levels/Level4/pinHero"};

// Without the characters' 2D stand-ins no contact rule runs: what the engine itself allocates.
bool gWithoutStandIns = false;

void EngineLevel4(benchmark::State& state, bool pouring) {
    const int rows = static_cast<int>(state.range(0));
    double total = 0;
    long allocs = 0;
    int frames = 0, drops = 0;
    for (auto _ : state) {
        auto app = LoadLevel4(rows);
        drops = DropCount();
        if (gWithoutStandIns)
            for (const char* p :
                 {"HeroFollower", "EnemyFollower", "Levels/Level4/Girl/GirlCollider"})
                if (eng::Object* o = eng::FindObject(p)) eng::Destroy(o);
        if (pouring)
            for (const char* pin : kPins)
                Tap(*app, pin);
        const int n = pouring ? kPouringFrames : kSettledFrames;
        gAllocs = 0;
        gCounting = true;
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < n; ++i)
            app->RunFrame(kFrame);
        auto t1 = std::chrono::steady_clock::now();
        gCounting = false;
        double s = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(s);
        total += s;
        allocs += gAllocs;
        frames += n;
    }
    state.counters["drops"] = drops;
    state.counters["msPerFrame"] = 1000 * total / frames;
    state.counters["allocsPerFrame"] = static_cast<double>(allocs) / frames;
    const char* phase = gWithoutStandIns ? "no-stand-ins" : pouring ? "pouring" : "settled";
    PerFrame()[std::string(phase) + "/engine/" + std::to_string(drops)].push_back(total / frames);
}

void RawLevel4(benchmark::State& state, bool pouring) {
    const int rows = static_cast<int>(state.range(0));
    double total = 0;
    int frames = 0, drops = 0;
    for (auto _ : state) {
        auto app = LoadLevel4(rows);
        if (pouring)
            for (const char* pin : kPins)
                Tap(*app, pin);
        RawWorld raw;
        drops = raw.drops;
        const int n = pouring ? kPouringFrames : kSettledFrames;
        // The game's own run of the same frames gives the movers' path.
        for (int i = 0; i < n; ++i) {
            app->RunFrame(kFrame);
            raw.record();
        }
        raw.keepMoving();
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < n; ++i)
            raw.step(static_cast<size_t>(i));
        auto t1 = std::chrono::steady_clock::now();
        double s = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(s);
        total += s;
        frames += n;
    }
    state.counters["drops"] = drops;
    state.counters["msPerStep"] = 1000 * total / frames;
    PerFrame()[std::string(pouring ? "pouring" : "settled") + "/raw/" + std::to_string(drops)]
        .push_back(total / frames);
}

void Level4Settled(benchmark::State& s) {
    EngineLevel4(s, false);
}
void Level4Pouring(benchmark::State& s) {
    EngineLevel4(s, true);
}
void Level4PouringWithoutRules(benchmark::State& s) {
    gWithoutStandIns = true;
    EngineLevel4(s, true);
    gWithoutStandIns = false;
}
void RawBox2DLevel4Settled(benchmark::State& s) {
    RawLevel4(s, false);
}
void RawBox2DLevel4Pouring(benchmark::State& s) {
    RawLevel4(s, true);
}

}  // namespace

// Arg: rows per pool; 0 keeps the shipped 5 (110 drops), 14 makes about 300.
BENCHMARK(Level4Settled)->Arg(0)->Arg(14)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RawBox2DLevel4Settled)->Arg(0)->Arg(14)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Level4Pouring)->Arg(0)->Arg(14)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Level4PouringWithoutRules)->Arg(14)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RawBox2DLevel4Pouring)->Arg(0)->Arg(14)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nLevel 4 per frame (engine, whole game) against raw Box2D per step (medians):\n");
    for (const char* phase : {"settled", "pouring"})
        for (auto& [name, engine] : PerFrame()) {
            std::string prefix = std::string(phase) + "/engine/";
            if (name.rfind(prefix, 0) != 0) continue;
            std::string drops = name.substr(prefix.size());
            auto raw = PerFrame().find(std::string(phase) + "/raw/" + drops);
            if (raw == PerFrame().end()) continue;
            const double e = Median(engine), r = Median(raw->second);
            std::printf("  %-8s %4s drops: %.3f ms against %.3f ms (%.2fx)\n", phase, drops.c_str(),
                        e * 1000, r * 1000, e / r);
        }
    return 0;
}
