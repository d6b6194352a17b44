// Physics cost: a container of 2D drops falling and settling, through the engine and with raw
// Box2D on identical bodies; a 3D scene of free bodies and kinematic characters on platforms.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "drop_scene.h"
#include "engine/core/App.h"
#include "engine/physics/Physics.h"

namespace {

using namespace drops;

// Seconds of every run of 600 steps, by benchmark name, for the ratios printed at the end.
std::map<std::string, std::vector<double>>& Seconds() {
    // Built on first use and shared by the benchmarks, which append to it, and main, which reads
    // it once they have run. A key is "drops/engine/", "drops/raw/" or "drops/rawplain/" plus the
    // drop count. main builds the same strings again, so a prefix changed in one place only drops
    // its row from the table.
    static std::map<std::string, std::vector<double>> s;
    return s;
}

// Takes a copy, so sorting leaves the stored runs in order. An even count averages the middle two:
// {4, 1, 3, 2} gives 2.5. No values give 0, which main checks for before it divides.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

void EngineDrops(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            // The inner block makes the app die while the timer is paused, so neither building nor
            // tearing down the scene is measured.
            auto app = MakeEngineDrops(n);
            state.ResumeTiming();
            // A second clock right around the steps feeds the table, which keeps the cost of
            // switching the library's timer out of it.
            auto t0 = std::chrono::steady_clock::now();
            for (int s = 0; s < kSteps; ++s)
                app->RunFrame(eng::Time::kFixedDeltaTime);
            auto t1 = std::chrono::steady_clock::now();
            total += std::chrono::duration<double>(t1 - t0).count();
            ++runs;
            // The library may call this function several times while it settles on an iteration
            // count; the runs of those calls are stored too.
            Seconds()["drops/engine/" + std::to_string(n)].push_back(
                std::chrono::duration<double>(t1 - t0).count());
            state.PauseTiming();
            state.counters["touching"] =
                static_cast<double>(app->Get<eng::PhysicsWorld2D>().touchingPairCount());
        }
        state.ResumeTiming();
    }
    // A mean over this call's runs, whereas the table printed by main uses medians over all calls.
    state.counters["msPerRun"] = 1000 * total / runs;
}

// Raw Box2D with its defaults, continuous collision included (what a thin binding gets), or
// with the continuous pass off: the engine replaces that pass with its own sweep, so the second
// ratio is the engine's own overhead over the solver.
void RawBox2DDropsWith(benchmark::State& state, bool continuous) {
    const int n = static_cast<int>(state.range(0));
    const std::string key = continuous ? "drops/raw/" : "drops/rawplain/";
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            b2World world(b2Vec2(0, -9.81f));
            world.SetContinuousPhysics(continuous);
            for (const WallSpec& w : kWalls) {
                // A b2BodyDef is static unless told otherwise, so the walls stay put.
                b2BodyDef bd;
                bd.position = {w.center.x, w.center.y};
                b2Body* b = world.CreateBody(&bd);
                b2PolygonShape box;
                // SetAsBox takes half extents, hence the division of the full size by two.
                box.SetAsBox(w.size.x / 2, w.size.y / 2);
                b2FixtureDef fd;
                fd.shape = &box;
                fd.friction = 0.4f;
                b->CreateFixture(&fd);
            }
            for (int i = 0; i < n; ++i) {
                b2BodyDef bd;
                bd.type = b2_dynamicBody;
                eng::Vec2 p = DropPlace(i);
                bd.position = {p.x, p.y};
                bd.angularDamping = 0.05f;
                b2Body* b = world.CreateBody(&bd);
                b2CircleShape c;
                c.m_radius = kRadius;
                b2FixtureDef fd;
                fd.shape = &c;
                fd.friction = 0.4f;
                // Box2D takes a circle's mass as density times area, so dividing by the area keeps
                // the mass at 1 whatever kRadius is.
                fd.density = 1.0f / (eng::kPi * kRadius * kRadius);  // mass 1, as the engine's
                b->CreateFixture(&fd);
            }
            state.ResumeTiming();
            auto t0 = std::chrono::steady_clock::now();
            // Each step uses 8 velocity and 3 position iterations; changing either changes the
            // work that the engine is compared with.
            for (int s = 0; s < kSteps; ++s)
                world.Step(eng::Time::kFixedDeltaTime, 8, 3);
            auto t1 = std::chrono::steady_clock::now();
            total += std::chrono::duration<double>(t1 - t0).count();
            ++runs;
            Seconds()[key + std::to_string(n)].push_back(
                std::chrono::duration<double>(t1 - t0).count());
            state.PauseTiming();
            // Box2D holds a contact as soon as the enlarged bounding boxes of two shapes overlap,
            // so this can include pairs that do not touch.
            state.counters["contacts"] = static_cast<double>(world.GetContactCount());
        }
        state.ResumeTiming();
    }
    state.counters["msPerRun"] = 1000 * total / runs;
}
void RawBox2DDrops(benchmark::State& state) {
    RawBox2DDropsWith(state, true);
}
void RawBox2DDropsNoContinuous(benchmark::State& state) {
    RawBox2DDropsWith(state, false);
}

// Counts a character's floor contacts as the hero's rules would read them.
class FloorProbe : public eng::Component {
public:
    int begins = 0, continues = 0, ends = 0;
    void OnCollisionEnter(const eng::Collision&) override { ++begins; }
    void OnCollisionStay(const eng::Collision&) override { ++continues; }
    void OnCollisionExit(const eng::Collision&) override { ++ends; }
    static void Reflect(eng::TypeBuilder<FloorProbe>&) {}
};

// Has no raw counterpart and stores nothing in Seconds, so its time shows only in the library's
// own report.
void Engine3DScene(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        {
            eng::AppOptions opts;
            opts.echoLog = false;
            auto app = std::make_unique<eng::App>(std::move(opts));
            std::vector<eng::Object*> characters;
            for (int i = 0; i < 10; ++i) {
                float x = static_cast<float>(i) * 6;
                eng::Object* base = eng::CreateObject("Base");
                base->setTag("Base");
                base->transform().setPosition({x, 0, 0});
                base->AddComponent<eng::BoxCollider>()->size = {4, 1, 1};
                eng::Object* hero = eng::CreateObject("Hero");
                hero->transform().setPosition({x, 1.0f, 0});
                auto* rb = hero->AddComponent<eng::Rigidbody>();
                rb->setKinematic(true);
                rb->setConstraints(eng::RigidbodyConstraints::FreezeAll);
                auto* cap = hero->AddComponent<eng::CapsuleCollider>();
                cap->radius = 0.3f;
                cap->height = 1.0f;
                hero->AddComponent<FloorProbe>();
                characters.push_back(hero);
            }
            // Two rows of ten stones, one of each row per base, set 1 to the right of its centre.
            // Stone 13 starts at x = 3 * 6 + 1 = 19, y = 3 + 1.5 = 4.5, and is a sphere because 13
            // is odd. Stones 3 and 13 share a base and, ten being even, also a shape.
            for (int i = 0; i < 20; ++i) {
                eng::Object* o = eng::CreateObject("Stone");
                o->transform().setPosition({static_cast<float>(i % 10) * 6 + 1.0f,
                                            3.0f + static_cast<float>(i / 10) * 1.5f, 0});
                o->AddComponent<eng::Rigidbody>();
                if (i % 2)
                    o->AddComponent<eng::SphereCollider>()->radius = 0.3f;
                else
                    o->AddComponent<eng::BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
            }
            // A frame of zero length before the timer resumes keeps first-frame work out of the
            // measured steps.
            app->RunFrame(0);
            state.ResumeTiming();
            // The offset swings between -1.5 and 1.5, so a character's centre stays over its base,
            // which is 4 wide. A full swing takes about 314 steps (2 * pi / 0.02), so one run
            // holds nearly two.
            for (int s = 0; s < kSteps; ++s) {
                // Characters walk to and fro along their bases.
                float offset = 1.5f * std::sin(static_cast<float>(s) * 0.02f);
                // The spacing of 6 must match the one the bases were built with, or the characters
                // would leave them.
                for (size_t i = 0; i < characters.size(); ++i)
                    characters[i]->transform().setPosition(
                        {static_cast<float>(i) * 6 + offset, 1.0f, 0});
                app->RunFrame(eng::Time::kFixedDeltaTime);
            }
            state.PauseTiming();
            // Read inside the block, while the app and its objects still exist. Each run
            // overwrites the value, so the report shows the last run's first character.
            state.counters["heroContinues"] = characters[0]->GetComponent<FloorProbe>()->continues;
        }
        state.ResumeTiming();
    }
}

}  // namespace

ENG_COMPONENT(FloorProbe)

BENCHMARK(EngineDrops)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(RawBox2DDrops)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(RawBox2DDropsNoContinuous)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(Engine3DScene)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nDrop scene, 600 steps, medians of every run:\n");
    // These counts must match the Arg values registered above; one missing here would be measured
    // but left out of the table.
    for (int n : {300, 1000, 3000}) {
        auto& s = Seconds();
        auto e = s.find("drops/engine/" + std::to_string(n));
        auto r = s.find("drops/raw/" + std::to_string(n));
        // A benchmark filter on the command line can leave either side without runs, and then
        // there is no ratio to print.
        if (e == s.end() || r == s.end()) continue;
        const double em = Median(e->second), rm = Median(r->second);
        if (rm > 0)
            std::printf("  N=%4d: engine %.1f ms, raw Box2D %.1f ms, ratio %.2f (goal <= 1.05)\n",
                        n, em * 1000, rm * 1000, em / rm);
        // The same engine median is set against the solver without its continuous pass; this line
        // appears only if that variant ran.
        auto p = s.find("drops/rawplain/" + std::to_string(n));
        if (p != s.end() && Median(p->second) > 0)
            std::printf("          raw Box2D without its continuous pass %.1f ms, ratio %.2f\n",
                        Median(p->second) * 1000, em / Median(p->second));
    }
    return 0;
}
