// Fades and fills of interface pictures and labels run as tweens of the element's object.
#include <gtest/gtest.h>

#include "engine/anim/Tween.h"
#include "engine/core/App.h"
#include "engine/ui/Ui.h"
#include "support/AppFixture.h"

using namespace eng;

namespace {

// Each test makes its own element, starts tweens through its components and moves time on with
// advance before checking what they left behind.
class UiTweens : public testsupport::AppTest {
protected:
    Object* element(const char* name) {
        Object* o = CreateObject(name);
        o->AddComponent<RectTransform>();
        return o;
    }
};

TEST_F(UiTweens, FadesColourAndFillReachTheirEndValues) {
    Object* o = element("Coin");
    auto* img = o->AddComponent<Image>();
    auto* label = o->AddComponent<Text>();
    img->setFillAmount(0);
    TweenImage::Fade(*img, 0, 1);
    TweenImage::FillTo(*img, 5, 0.5f);  // past full: the bar stops at 1
    TweenImage::ColorTo(*label, Color{1, 0, 0, 0.5f}, 1);
    // Halfway through the one-second fade; the wide band below passes under any easing that is
    // clearly under way.
    advance(0.5f);
    EXPECT_GT(img->color.a, 0.05f);
    EXPECT_LT(img->color.a, 0.95f);
    // 1.1 s in total, past the longest tween, so the end values must be exact and no tween may
    // remain on the object.
    advance(0.6f);
    EXPECT_FLOAT_EQ(img->color.a, 0);
    EXPECT_FLOAT_EQ(img->color.r, 1) << "a fade changes only the alpha";
    EXPECT_FLOAT_EQ(img->fillAmount(), 1);
    EXPECT_EQ(label->color, (Color{1, 0, 0, 0.5f}));
    EXPECT_FALSE(Tween::IsTweening(*o));
}

TEST_F(UiTweens, AFadeEndsSilentlyWithItsObject) {
    Object* o = element("Coin");
    auto* img = o->AddComponent<Image>();
    bool completed = false;
    TweenImage::Fade(*img, 0, 1).OnComplete([&] { completed = true; });
    advance(0.3f);
    Destroy(o);
    // Reaches 1.3 s, beyond the fade's one second, so a surviving tween would have set the flag by
    // now.
    advance(1.0f);
    EXPECT_FALSE(completed);
}

}  // namespace
