#pragma once
// A headless render fixture: a 540 x 960 picture of 9 x 16 world units (60 pixels a unit, the
// world origin at the centre), looks added by kind, pixels read back by world position.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/App.h"
#include "engine/render/Look.h"
#include "engine/render/Renderer.h"
#include "support/AppFixture.h"

namespace rendertest {

using eng::Color;
using eng::LookKind;
using eng::Vec2;
using eng::Vec3;

inline bool Blueish(Color c) {
    return c.b > 0.5f && c.b > c.r + 0.2f && c.b > c.g;
}
inline bool Hot(Color c) {
    return c.r > 0.8f && c.b < 0.45f && c.r > c.g;
}
// A lit red line: bright, and red at least as strong as blue (its core may be white).
inline bool Lit(Color c) {
    return c.r > 0.6f && c.r >= c.b;
}
inline bool Dark(Color c) {
    return c.r < 0.25f && c.g < 0.25f && c.b < 0.25f;
}
// How far apart two colours are: the sum of their channels' differences.
inline float ColourDistance(Color a, Color b) {
    return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
}
// The cave behind everything: warm and dim.
inline bool Cave(Color c) {
    return c.r < 0.45f && c.r >= c.b && !Blueish(c);
}

class RenderScene : public testsupport::AppTest {
protected:
    // The default output is 540 x 960; fitting 9 x 16 world units gives 60 pixels a unit with
    // the world origin at the picture's centre.
    void SetUp() override {
        AppTest::SetUp();
        app->camera().fitWorld({0, 0}, {9, 16});
    }
    eng::Look* addLook(const char* name, LookKind kind, Vec3 at, Vec2 size) {
        eng::Object* o = eng::CreateObject(name);
        o->transform().setPosition(at);
        auto* l = o->AddComponent<eng::Look>();
        l->kind = kind;
        l->size = size;
        return l;
    }
    eng::Renderer& renderer() { return app->Get<eng::Renderer>(); }
    Color at(Vec2 world) {
        Vec2 s = app->camera().WorldToScreen(Vec3{world, 0});
        return renderer().ReadPixel(static_cast<int>(s.x), static_cast<int>(s.y));
    }
    std::string outPath(const std::string& name) {
        return std::string(LATCHWORKS_BINARY_DIR) + "/render-out/" + name;
    }
};

}  // namespace rendertest
