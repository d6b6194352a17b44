// Many small objects draw in a handful of device calls: the count does not grow with the number
// of drops (calls are counted, not timed).
#include <gtest/gtest.h>

#include "engine/core/App.h"
#include "engine/render/Look.h"
#include "engine/render/Renderer.h"
#include "support/LookKindsSupport.h"
#include "support/AppFixture.h"

namespace {

class RenderBatching : public testsupport::AppTest {
protected:
    void addDrops(eng::LookKind kind, int count, float z = 0) {
        for (int i = 0; i < count; ++i) {
            eng::Object* o = eng::CreateObject("Drop");
            o->transform().setPosition({-4 + (i % 30) * 0.27f, -7 + (i / 30) * 0.25f, z});
            auto* l = o->AddComponent<eng::Look>();
            l->kind = kind;
            l->size = {0.3f, 0.3f};
        }
    }
    int callsNow() {
        auto& r = app->Get<eng::Renderer>();
        frame();
        r.Render();
        return r.lastDrawCalls();
    }
};

TEST_F(RenderBatching, FiveHundredDropsTakeAsFewCallsAsFive) {
    struct Case {
        eng::LookKind kind;
        const char* what;
    };
    const Case cases[] = {{testsupport::Kind("lavaDrop"), "lava"}, {testsupport::Kind("waterDrop"), "water"}};
    for (const Case& c : cases) {
        app.reset();
        app = std::make_unique<eng::App>(testsupport::DefaultOptions());
        int empty = callsNow();
        addDrops(c.kind, 5);
        int few = callsNow();
        addDrops(c.kind, 495);
        auto& r = app->Get<eng::Renderer>();
        int many = callsNow();
        EXPECT_EQ(many, few) << c.what;
        EXPECT_LE(many - empty, 4) << c.what;
        EXPECT_GT(r.lastTriangles(), 500 * 10) << c.what << ": every drop is drawn";
    }
}

TEST_F(RenderBatching, MixedSceneStaysInAHandfulOfCalls) {
    // Lava and water interleaved in creation order and spread over two depths still group by
    // depth and kind.
    for (int i = 0; i < 250; ++i) {
        addDrops(testsupport::Kind("lavaDrop"), 1, static_cast<float>(i % 2));
        addDrops(testsupport::Kind("waterDrop"), 1, static_cast<float>(i % 2));
    }
    EXPECT_LE(callsNow(), 24);
}

}  // namespace
