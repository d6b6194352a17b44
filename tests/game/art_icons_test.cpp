// The interface pictures of the treasure and the faces: every sprite the game's scenes name is
// registered, and the pictures drawn by the level's own drawings take their image's colour.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/App.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprites.h"
#include "engine/ui/Ui.h"
#include "support/AppFixture.h"
#include "support/RenderFixture.h"

namespace {

using namespace eng;

class ArtIcons : public testsupport::AppTest {
protected:
    // Points of a grid over the square of the image (centred on the screen) unlike the background.
    int drawn() {
        auto& r = app->Get<Renderer>();
        r.Render();
        Vec2 centre = app->camera().ReferenceToScreen(Canvas::CanvasToReference({540, 960}));
        Color background = r.ReadPixel(5, 5);
        int n = 0;
        warmer = 0;
        for (int dx = -60; dx <= 60; dx += 6)
            for (int dy = -60; dy <= 60; dy += 6) {
                Color c =
                    r.ReadPixel(static_cast<int>(centre.x) + dx, static_cast<int>(centre.y) + dy);
                warmer += c.r > background.r + 0.02f || c.g > background.g + 0.02f ? 1 : 0;
                n += rendertest::ColourDistance(c, background) > 0.02f ? 1 : 0;
            }
        return n;
    }
    int warmer = 0;  // of those points, the ones redder or greener than the background
};

TEST_F(ArtIcons, EverySpriteTheGameScenesNameIsRegistered) {
    for (const char* scene : {"InGame", "Promo"}) {
        app->scenes().LoadNow(scene);
        int images = 0;
        for (auto& obj : app->scene().objects())
            for (Image* image : obj->GetComponentsInChildren<Image>(true)) {
                ++images;
                EXPECT_TRUE(image->sprite.empty() || UiSprites::Has(image->sprite))
                    << scene << ": " << image->object().name() << " shows \"" << image->sprite
                    << "\", which no art registers";
            }
        EXPECT_GT(images, 20) << scene << " shows its interface";
    }
}

TEST_F(ArtIcons, TreasureAndFacesTakeTheirImageColour) {
    app->Get<Renderer>().setDrawScene(false);
    for (const char* sprite : {"coin", "gem", "key", "chest", "chest_open", "emoji_cry"}) {
        SCOPED_TRACE(sprite);
        app->scenes().LoadFromText(
            R"({"objects":[{"name":"Canvas","components":[{"type":"RectTransform"},
                {"type":"Canvas"}],"children":[{"name":"Icon","components":[
                {"type":"RectTransform","sizeDelta":[200,200]},
                {"type":"Image","sprite":")" +
            std::string(sprite) + R"(","shadow":false}]}]}]})");
        EXPECT_GT(drawn(), 100) << "the picture fills its square";
        // Blue multiplies every part of the picture, so nothing gets redder or greener than
        // what lies behind it.
        FindObject("Canvas/Icon")->GetComponent<Image>()->setColor({0, 0, 1, 1});
        EXPECT_GT(drawn(), 100);
        EXPECT_EQ(warmer, 0) << "parts that ignore the image's colour";
    }
}

}  // namespace
