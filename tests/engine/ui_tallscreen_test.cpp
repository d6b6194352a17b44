// A window taller than 9:16 (a phone): an overlay's edge bands follow the real top and bottom of
// the window, while what is laid out from the centre stays where it is on a 9:16 screen.
#include <gtest/gtest.h>

#include "engine/core/App.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Ui.h"
#include "support/AppFixture.h"
#include "ui_support.h"

using namespace eng;

namespace {

class TallScreen : public testsupport::AppTest {
protected:
    Vec2 centreOf(const std::string& name) {
        for (auto& e : app->Get<UiSystem>().Layout())
            if (e.object->name() == name)
                return (e.corners[0] + e.corners[1] + e.corners[2] + e.corners[3]) * 0.25f;
        ADD_FAILURE() << "no element " << name;
        return {};
    }
};

TEST_F(TallScreen, EdgeBandsFollowTheWindowEdgesAndTheMiddleStays) {
    app->scenes().LoadFromText(uitest::CanvasScene(
        R"({"name":"Top","components":[{"type":"RectTransform","anchorMin":[0.5,1],
             "anchorMax":[0.5,1],"anchoredPosition":[0,-50],"sizeDelta":[100,100]},{"type":"Image"}]},
           {"name":"Bottom","components":[{"type":"RectTransform","anchorMin":[0.5,0],
             "anchorMax":[0.5,0],"anchoredPosition":[0,50],"sizeDelta":[100,100]},{"type":"Image"}]},
           {"name":"Middle","components":[{"type":"RectTransform","anchoredPosition":[0,300],
             "sizeDelta":[100,100]},{"type":"Image"}]})"));
    struct Case {
        int w, h;
    };
    for (Case c : {Case{540, 960}, Case{540, 1170}, Case{540, 960}}) {
        app->Get<Renderer>().Resize(c.w, c.h);
        frame();
        const float k = app->camera().referenceScale();  // 0.5: 540 pixels for 1080 units
        EXPECT_NEAR(centreOf("Top").y, 50 * k, 0.5f) << c.h;
        EXPECT_NEAR(centreOf("Bottom").y, c.h - 50 * k, 0.5f) << c.h;
        EXPECT_NEAR(centreOf("Middle").y, c.h / 2.0f - 300 * k, 0.5f) << c.h;
    }
}

}  // namespace
