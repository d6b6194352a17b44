// The drop scene shared by the in-process benchmark and the whole-process runner: drops of one
// radius in rows inside a walled container, as the raw Box2D reference and the ctypes binding
// (thin_binding/drops.py, which repeats these numbers) build it.
#pragma once

#include <memory>

#include "engine/core/App.h"
#include "engine/physics/Physics.h"

namespace drops {

constexpr int kSteps = 600;
constexpr float kRadius = 0.12f;
constexpr float kSpacing = 0.26f;
constexpr int kColumns = 25;
constexpr float kWallX = 3.5f;

inline eng::Vec2 DropPlace(int i) {
    int col = i % kColumns, row = i / kColumns;
    float x = -kWallX + 0.4f + kSpacing * static_cast<float>(col) + (row % 2 ? 0.05f : 0.0f);
    return {x, 0.6f + kSpacing * static_cast<float>(row)};
}

// Like the game's drop components: listens to its contacts.
class DropProbe : public eng::Component {
public:
    int contacts = 0;
    void OnCollisionEnter2D(const eng::Collision&) override { ++contacts; }
    void OnCollisionStay2D(const eng::Collision&) override { ++contacts; }
    static void Reflect(eng::TypeBuilder<DropProbe>&) {}
};
ENG_COMPONENT(DropProbe)

struct WallSpec {
    eng::Vec2 center, size;
};
inline const WallSpec kWalls[] = {{{0, -0.25f}, {2 * kWallX + 1, 0.5f}},
                                  {{-kWallX - 0.25f, 10}, {0.5f, 20}},
                                  {{kWallX + 0.25f, 10}, {0.5f, 20}}};

// A headless app holding the container and n drops, its first frame already run.
inline std::unique_ptr<eng::App> MakeEngineDrops(int n) {
    eng::AppOptions opts;
    opts.echoLog = false;
    auto app = std::make_unique<eng::App>(std::move(opts));
    eng::Object* container = eng::CreateObject("Container");
    for (const WallSpec& w : kWalls) {
        eng::Object* o = eng::CreateObject("Wall", &container->transform());
        o->transform().setPosition({w.center.x, w.center.y, 0});
        o->AddComponent<eng::BoxCollider2D>()->size = w.size;
    }
    for (int i = 0; i < n; ++i) {
        eng::Object* d = eng::CreateObject("Drop", &container->transform());
        eng::Vec2 p = DropPlace(i);
        d->transform().setPosition({p.x, p.y, 0});
        d->setTag("Water");
        d->AddComponent<eng::Rigidbody2D>();
        d->AddComponent<eng::CircleCollider2D>()->radius = kRadius;
        d->AddComponent<DropProbe>();
    }
    app->RunFrame(0);  // first-frame calls out of the way
    return app;
}

}  // namespace drops
