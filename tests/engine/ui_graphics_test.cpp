// Pictures that draw themselves on the interface: a figure fitted into its rectangle, and sparks
// that burst from an element and die away.
#include <gtest/gtest.h>

#include "engine/render/Renderer.h"
#include "engine/ui/UiLook.h"
#include "engine/ui/UiParticles.h"
#include "support/AppFixture.h"
#include "support/RenderFixture.h"
#include "ui_support.h"

namespace {

using namespace eng;

class UiGraphics : public testsupport::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        app->Get<Renderer>().setDrawScene(false);
    }
    // Takes canvas units and reads one screen pixel, with fractions cut off. It shows the last
    // rendered picture, so call Render() after a change and before reading.
    Color pixel(float x, float y) {
        Vec2 s = uitest::Screen(x, y);
        return app->Get<Renderer>().ReadPixel(static_cast<int>(s.x), static_cast<int>(s.y));
    }
    // Points of a grid over the canvas rectangle (x0..x1, y0..y1) unlike `background`.
    int drawn(float x0, float y0, float x1, float y1, Color background) {
        // Steps by 10 units with both edges included: 400..680 by 720..1200 gives 29 x 49 = 1421
        // points, so the figure test's bound of 200 asks for about a seventh of them.
        int n = 0;
        for (float x = x0; x <= x1; x += 10)
            for (float y = y0; y <= y1; y += 10) {
                Color c = pixel(x, y);
                n += rendertest::ColourDistance(c, background) > 0.1f ? 1 : 0;
            }
        return n;
    }
};

TEST_F(UiGraphics, AFigureIsDrawnInsideItsRectangleInItsCostume) {
    app->scenes().LoadFromText(
        uitest::CanvasScene(R"({"name":"Hero","components":[)" + uitest::RectJson(0, 0, 300, 500) +
                            R"(,{"type":"UiLook","kind":"hero","size":[1,1.7],"costume":1}]})"));
    app->Get<Renderer>().Render();
    // A corner point far from the figure serves as the background. The figure's rectangle is
    // centred on (540, 960) and covers x 390..690 and y 710..1210, so the first area lies just
    // inside it and the other two outside.
    Color background = pixel(60, 60);
    int inside = drawn(400, 720, 680, 1200, background);
    EXPECT_GT(inside, 200) << "the figure fills much of its rectangle";
    EXPECT_EQ(drawn(100, 200, 300, 600, background), 0) << "nothing beside it";
    EXPECT_EQ(drawn(400, 1260, 680, 1700, background), 0) << "nothing above it";

    Color shirt = pixel(540, 1000);
    FindObject("Canvas/Hero")->GetComponent<UiLook>()->costume = 9;
    // The new costume shows only after another render. The same point is read both times.
    app->Get<Renderer>().Render();
    Color other = pixel(540, 1000);
    EXPECT_GT(
        std::abs(shirt.r - other.r) + std::abs(shirt.g - other.g) + std::abs(shirt.b - other.b),
        0.1f)
        << "another costume looks different";
}

TEST_F(UiGraphics, SparksBurstOnActivationAndDieAway) {
    app->scenes().LoadFromText(uitest::CanvasScene(
        R"({"name":"Burst","active":false,"components":[)" + uitest::RectJson(0, 0, 10, 10) +
        R"(,{"type":"UiParticles","count":30,"lifetime":0.8,"speed":600,"size":20}]})"));
    app->Get<Renderer>().Render();
    Color background = pixel(60, 60);
    EXPECT_EQ(drawn(340, 760, 740, 1160, background), 0);
    auto* sparks = FindObject("Canvas/Burst")->GetComponent<UiParticles>();
    FindObject("Canvas/Burst")->SetActive(true);
    // The burst appears at once on activation, before any time has passed.
    EXPECT_EQ(sparks->aliveCount(), 30);
    advance(0.1f);
    app->Get<Renderer>().Render();
    EXPECT_GT(drawn(340, 760, 740, 1160, background), 5);
    // Together with the first step, 1.0 seconds have now passed, more than the lifetime of 0.8.
    advance(0.9f);
    EXPECT_EQ(sparks->aliveCount(), 0);
    app->Get<Renderer>().Render();
    EXPECT_EQ(drawn(340, 760, 740, 1160, background), 0);
    // The object is still active, so a new burst does not need it switched off and on.
    sparks->Play();  // again, on demand
    EXPECT_EQ(sparks->aliveCount(), 30);
}

}  // namespace
