// Layout of interface elements: anchors, pivots and sizes place them in canvas units; the
// Transform stays the truth for moves; pages laid out before they are first shown; fill amounts
// stay within 0..1; what is drawn lands where the layout says.
#include <gtest/gtest.h>

#include "engine/core/App.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Ui.h"
#include "support/AppFixture.h"
#include "ui_support.h"

using namespace eng;

namespace {

// Checks where the layout puts rectangles, and then what the renderer paints there. Two coordinate
// systems meet: worldRect() answers in reference pixels with the origin top-left and y down, while
// Transform positions and pixel samples use canvas units with the origin bottom-left and y up, so
// y turns into 1920 - y between them. UiLayout loads the kHud scene before each test and compares
// numbers without rendering. UiDrawing starts without a scene; its tests load one, call Render()
// and then read pixels.
void ExpectRect(const Rect& r, float x, float y, float w, float h, const char* what) {
    EXPECT_NEAR(r.x, x, 0.01f) << what;
    EXPECT_NEAR(r.y, y, 0.01f) << what;
    EXPECT_NEAR(r.w, w, 0.01f) << what;
    EXPECT_NEAR(r.h, h, 0.01f) << what;
}

// A HUD with corner anchors and a stretched page with a child, all in reference pixels.
const char* kHud = R"(
  {"name":"Coins","components":[{"type":"RectTransform","anchorMin":[0,1],"anchorMax":[0,1],
      "pivot":[0,1],"anchoredPosition":[40,-30],"sizeDelta":[300,100]}]},
  {"name":"Skip","components":[{"type":"RectTransform","anchorMin":[1,0],"anchorMax":[1,0],
      "anchoredPosition":[-100,100],"sizeDelta":[120,120]}]},
  {"name":"Page","active":false,"components":[{"type":"RectTransform","anchorMin":[0,0],
      "anchorMax":[1,1],"sizeDelta":[-80,-80]}],
   "children":[
     {"name":"Title","components":[{"type":"RectTransform","anchorMin":[0.5,1],"anchorMax":[0.5,1],
         "anchoredPosition":[0,-100],"sizeDelta":[600,120]}]},
     {"name":"Key","position":[-200,50,0],"components":[{"type":"RectTransform","sizeDelta":[80,80]}]}
   ]}
)";

// Reads an interface position while the scene starts, before the canvas itself has woken.
class EarlyReader : public Component {
public:
    static void Reflect(TypeBuilder<EarlyReader>&) {}
    // The lookup reaches into an inactive page, so Title must already be placed although its page
    // has not been shown.
    void Awake() override { seen = FindObject("Canvas/Page/Title")->transform().position(); }
    // Static, so the test can read it without finding the component first.
    static inline Vec3 seen;
};
// Lets the scene text name this class as a component type.
ENG_COMPONENT(EarlyReader)

class UiLayout : public testsupport::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        app->scenes().LoadFromText(uitest::CanvasScene(kHud));
    }
    RectTransform* rt(const char* path) { return FindObject(path)->GetComponent<RectTransform>(); }
};

TEST_F(UiLayout, AnchorsPivotsAndSizesPlaceElementsInReferencePixels) {
    ExpectRect(rt("Canvas")->worldRect(), 0, 0, 1080, 1920, "the canvas is the reference screen");
    // The anchor is the parent's top-left corner, (0, 1920) in canvas units. Adding (40, -30) puts
    // the pivot at (40, 1890), which is 1920 - 1890 = 30 from the top.
    ExpectRect(rt("Canvas/Coins")->worldRect(), 40, 30, 300, 100,
               "top-left corner, pivot top-left");
    // The pivot lands on (980, 100) in canvas units. Half of 120 to each side gives a left edge of
    // 920 and a top edge of 160, which is 1760 from the top.
    ExpectRect(rt("Canvas/Skip")->worldRect(), 1080 - 160, 1920 - 160, 120, 120,
               "bottom-right anchor, centred pivot");
    // Between stretched anchors sizeDelta is added to the parent's size: 1080 - 80 = 1000 and 1920
    // - 80 = 1840.
    ExpectRect(rt("Canvas/Page")->worldRect(), 40, 40, 1000, 1840,
               "stretched, 40 in from each side");
    // The page's top edge is 40 down, the pivot 100 below that, and half the height of 120 leads
    // back up to 80.
    ExpectRect(rt("Canvas/Page/Title")->worldRect(), 240, 40 + 100 - 60, 600, 120,
               "anchored to the top of an inactive page");
    // Key gives no anchors and is placed from the page's centre (540, 960): the pivot is 200 to
    // the left and 50 up, and half its size of 80 leads to the corner (300, 870).
    ExpectRect(rt("Canvas/Page/Key")->worldRect(), 540 - 200 - 40, 960 - 50 - 40, 80, 80,
               "the object's position serves as the anchored position");
}

TEST_F(UiLayout, TransformPositionsAreCanvasUnitsEvenOnPagesNeverShown) {
    // World positions of interface objects are canvas units (bottom-left origin, y up), right
    // from the start: a flying key may head for a slot that has never been active.
    Vec3 title = FindObject("Canvas/Page/Title")->transform().position();
    EXPECT_NEAR(title.x, 540, 0.01f);
    EXPECT_NEAR(title.y, 1920 - 40 - 100, 0.01f);
    Vec3 coins = FindObject("Canvas/Coins")->transform().position();
    EXPECT_NEAR(coins.x, 40, 0.01f);
    EXPECT_NEAR(coins.y, 1920 - 30, 0.01f);
}

TEST_F(UiLayout, PositionsAreLaidOutWhenTheFileIsReadBeforeAnyoneWakes) {
    // CanvasScene() writes extra roots ahead of the canvas, so Early comes first in the scene
    // text.
    app->scenes().LoadFromText(
        uitest::CanvasScene(kHud, R"({"name":"Early","components":[{"type":"EarlyReader"}]})"));
    EXPECT_NEAR(EarlyReader::seen.x, 540, 0.01f);
    EXPECT_NEAR(EarlyReader::seen.y, 1920 - 40 - 100, 0.01f);
}

TEST_F(UiLayout, MovesOfTheTransformShowInTheAnchoredPositionAndSurviveRelayout) {
    Transform& t = FindObject("Canvas/Coins")->transform();
    t.setPosition({500, 1000, 0});  // as a tween would move it
    EXPECT_NEAR(rt("Canvas/Coins")->anchoredPosition().x, 500, 0.01f);
    // Anchored positions count from the anchor at (0, 1920), so a y of 1000 becomes -920.
    EXPECT_NEAR(rt("Canvas/Coins")->anchoredPosition().y, 1000 - 1920, 0.01f);
    rt("Canvas/Coins")->setSizeDelta({200, 80});  // lays out again: the move is kept
    EXPECT_NEAR(t.position().x, 500, 0.01f);
    EXPECT_NEAR(t.position().y, 1000, 0.01f);
    // The same relation the other way round: 1920 - 10 = 1910 has to show in the Transform at
    // once.
    rt("Canvas/Coins")->setAnchoredPosition({10, -10});
    EXPECT_NEAR(t.position().x, 10, 0.01f);
    EXPECT_NEAR(t.position().y, 1910, 0.01f);
}

TEST_F(UiLayout, ResizingAParentMovesItsAnchoredChildren) {
    // The page's top is now (1920 - 1440) / 2 = 240 down. Title keeps its pivot 100 below that and
    // its own size, so its top edge is at 280.
    rt("Canvas/Page")->setSizeDelta({-480, -480});  // 600 x 1440, centred
    ExpectRect(rt("Canvas/Page/Title")->worldRect(), 240, 240 + 100 - 60, 600, 120,
               "follows the top");
}

TEST_F(UiLayout, ScaleAndCopiesKeepTheLayout) {
    Object* page = FindObject("Canvas/Page");
    page->transform().setLocalScale({0.5f, 0.5f, 1});
    // Half of 1000 x 1840 around (540, 960): the left edge is 540 - 250 = 290 and the top 960 -
    // 460 = 500.
    ExpectRect(rt("Canvas/Page")->worldRect(), 290, 500, 500, 920, "scaled around its pivot");
    page->transform().setLocalScale({1, 1, 1});

    Object* copy = Instantiate(*FindObject("Canvas/Coins"), &FindObject("Canvas")->transform());
    ExpectRect(copy->GetComponent<RectTransform>()->worldRect(), 40, 30, 300, 100,
               "a copy sits on its template");
    // With the pivot in the top-left corner the extra 100 of height goes downwards, so x and y
    // stay.
    copy->GetComponent<RectTransform>()->setSizeDelta({300, 200});
    ExpectRect(copy->GetComponent<RectTransform>()->worldRect(), 40, 30, 300, 200,
               "and lays out alike");
}

TEST_F(UiLayout, NativeSizeFollowsTheSprite) {
    Object* o = CreateObject("Badge", &FindObject("Canvas")->transform());
    // No RectTransform is added by hand, yet the checks below dereference one, so it has to exist
    // once the Image is there.
    auto* img = o->AddComponent<Image>();
    img->sprite = "coin";
    img->SetNativeSize();
    Vec2 coin = UiSprites::NativeSize("coin");
    EXPECT_EQ(o->GetComponent<RectTransform>()->size(), coin);
    img->sprite = "chest";
    img->SetNativeSize();
    EXPECT_EQ(o->GetComponent<RectTransform>()->size(), UiSprites::NativeSize("chest"));
    // If both sprites had the same size, the check above would also pass for a rectangle that had
    // kept the coin's.
    EXPECT_NE(UiSprites::NativeSize("chest"), coin);
}

TEST_F(UiLayout, FillAmountStaysWithinZeroAndOne) {
    struct Case {
        float set, read;
    };
    const Case cases[] = {{-0.5f, 0}, {0, 0}, {0.45f, 0.45f}, {1, 1}, {1.7f, 1}};
    // This Image belongs to no object, so the setter has to work without a scene around it.
    Image img;
    for (const Case& c : cases) {
        img.setFillAmount(c.set);
        EXPECT_FLOAT_EQ(img.fillAmount(), c.read) << c.set;
    }
    // A loading bar set to progress + 0.1 reads back full from a progress of 0.9 on.
    img.setFillAmount(0.95f + 0.1f);
    EXPECT_FLOAT_EQ(img.fillAmount(), 1.0f);

    app->scenes().LoadFromText(uitest::CanvasScene(
        R"({"name":"Bar","components":[{"type":"RectTransform"},{"type":"Image","fillAmount":2.5}]})"));
    // The limit also holds for a value that comes from the scene text: 2.5 reads back as 1.
    EXPECT_FLOAT_EQ(FindObject("Canvas/Bar")->GetComponent<Image>()->fillAmount(), 1.0f);
}

class UiDrawing : public testsupport::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        app->Get<Renderer>().setDrawScene(false);
    }
    Color pixel(float x, float y) {
        Vec2 s = uitest::Screen(x, y);
        return app->Get<Renderer>().ReadPixel(static_cast<int>(s.x), static_cast<int>(s.y));
    }
};

bool Red(Color c) {
    // The margins leave room for rounding and slight blending, but an edge pixel half covered,
    // with red near 0.5, does not count.
    return c.r > 0.8f && c.g < 0.2f && c.b < 0.2f;
}

TEST_F(UiDrawing, PicturesDrawWhereTheyAreCutByFillAndHiddenWithTheirPage) {
    app->scenes().LoadFromText(uitest::CanvasScene(
        R"({"name":"Bar","components":[)" + uitest::RectJson(0, 400, 600, 100) +
        R"(,{"type":"Image","sprite":"white","color":[1,0,0,1],"fillAmount":0.5}]},
           {"name":"Box","components":[)" +
        uitest::RectJson(0, -400, 200, 200) +
        R"(,{"type":"Image","sprite":"white","color":[1,0,0,1]}]},
           {"name":"Page","active":false,"components":[)" +
        uitest::RectJson(0, 0, 200, 200) +
        R"(,{"type":"Image","sprite":"white","color":[1,0,0,1]}]})"));
    app->Get<Renderer>().Render();
    EXPECT_TRUE(Red(pixel(540, 560))) << "the box";
    // The box spans x 440..640, so 680 is 40 past its side.
    EXPECT_FALSE(Red(pixel(540 + 140, 560))) << "beside the box";
    // The bar spans x 240..840 around y 1360. A fill of 0.5 leaves 240..540, so 340 is red and 740
    // is not.
    EXPECT_TRUE(Red(pixel(540 - 200, 1360))) << "the filled left half of the bar";
    EXPECT_FALSE(Red(pixel(540 + 200, 1360))) << "the cut right half";
    EXPECT_FALSE(Red(pixel(540, 960))) << "the inactive page";

    FindObject("Canvas/Page")->SetActive(true);
    FindObject("Canvas/Bar")->GetComponent<Image>()->setFillAmount(1);
    app->Get<Renderer>().Render();
    EXPECT_TRUE(Red(pixel(540, 960))) << "the page, once shown";
    EXPECT_TRUE(Red(pixel(540 + 200, 1360))) << "the full bar";
}

TEST_F(UiDrawing, ALabelTooWideForItsRectangleShrinksToFit) {
    app->scenes().LoadFromText(uitest::CanvasScene(
        R"({"name":"Price","components":[)" + uitest::RectJson(0, 0, 300, 200) +
        R"(,{"type":"Text","text":"HHHHHHHHHH","fontSize":160,"color":[1,0,0,1],"bold":true}]})"));
    app->Get<Renderer>().Render();
    int inside = 0, outside = 0;
    for (float x = 300; x <= 780; x += 6) {
        // The rectangle spans x 390..690. The columns exactly at 390 and 690 count as outside, so
        // red on the very edge fails as well.
        bool in = x > 390 && x < 690;
        for (float y = 900; y <= 1020; y += 6)
            (in ? inside : outside) += Red(pixel(x, y)) ? 1 : 0;
    }
    EXPECT_GT(inside, 10);
    EXPECT_EQ(outside, 0) << "nothing spills past the rectangle's sides";
}

TEST_F(UiDrawing, AWrappedLabelBreaksAtItsWidth) {
    app->scenes().LoadFromText(uitest::CanvasScene(
        R"({"name":"Hint","components":[)" + uitest::RectJson(0, 0, 400, 300) +
        R"(,{"type":"Text","text":"HHHH HHHH","fontSize":100,"color":[1,0,0,1],"bold":true,
            "wrap":true}]})"));
    app->Get<Renderer>().Render();
    // Counts red samples in a band of y, keeping 10 units in from the sides of the rectangle at x
    // 340..740.
    auto redIn = [&](float y0, float y1) {
        int n = 0;
        for (float x = 350; x <= 730; x += 8)
            for (float y = y0; y <= y1; y += 8)
                n += Red(pixel(x, y)) ? 1 : 0;
        return n;
    };
    // Canvas y: the rectangle spans 810..1110; two lines of 100 fill its middle.
    EXPECT_GT(redIn(1005, 1040), 10) << "the first word on the upper line";
    EXPECT_GT(redIn(885, 915), 10) << "the second word on the lower line";
}

TEST_F(UiDrawing, APictureMadeInCodeDrawsInPlaceOfTheSprite) {
    // A downloaded icon: pixels turned into a texture, shown by an image at its own size.
    app->scenes().LoadFromText(uitest::CanvasScene(
        R"({"name":"Icon","components":[{"type":"RectTransform"},{"type":"Image","sprite":"coin"}]})"));
    auto& r = app->Get<Renderer>();
    // A texture is made below before the first Render(), so the renderer is opened by hand.
    r.Open();
    std::vector<uint8_t> red(64 * 32 * 4);
    for (size_t i = 0; i < red.size(); i += 4) {
        red[i] = 255;
        // The vector starts as zeros with four bytes a pixel; without an alpha of 255 the red
        // would be transparent.
        red[i + 3] = 255;
    }
    auto* img = FindObject("Canvas/Icon")->GetComponent<Image>();
    img->texture = r.CreateTexture(64, 32, red.data());
    // The texture goes before the sprite name, so the size becomes 64 x 32 and not the coin's.
    img->SetNativeSize();
    EXPECT_EQ(FindObject("Canvas/Icon")->GetComponent<RectTransform>()->size(), (Vec2{64, 32}));
    r.Render();
    // Half the size is 32 x 16, so this point is 4 units inside the right and bottom edges; the
    // next one is 8 above the top edge.
    EXPECT_TRUE(Red(pixel(540 + 28, 960 - 12)));
    EXPECT_FALSE(Red(pixel(540, 960 + 24))) << "above the picture";
}

TEST_F(UiDrawing, LabelsDrawTheirTextAndReuseTheRenderedLine) {
    app->scenes().LoadFromText(uitest::CanvasScene(
        R"({"name":"Label","components":[)" + uitest::RectJson(0, 0, 800, 200) +
        R"(,{"type":"Text","text":"HHHHHH","fontSize":160,"color":[1,0,0,1],"bold":true}]})"));
    auto& r = app->Get<Renderer>();
    r.Render();
    int red = 0;
    for (float x = 240; x <= 840; x += 10)
        for (float y = 900; y <= 1020; y += 10)
            red += Red(pixel(x, y)) ? 1 : 0;
    EXPECT_GT(red, 20) << "glyphs drawn inside the label's rectangle";
    EXPECT_FALSE(Red(pixel(540, 1300))) << "nothing above the label";

    auto& ui = app->Get<UiSystem>();
    // Taken after a first Render(), which has already put the label's line in the cache, so growth
    // in the next frame would mean the same text was rendered again.
    size_t lines = ui.cachedTextCount();
    r.Render();
    EXPECT_EQ(ui.cachedTextCount(), lines) << "an unchanged label renders no new line";
    FindObject("Canvas/Label")->GetComponent<Text>()->text = "Level 2";
    // The new text adds a line, so the old one has to leave for the count to match again. The loop
    // gives the cache up to 100 frames to drop it.
    for (int i = 0; i < 100; ++i)
        r.Render();
    EXPECT_EQ(ui.cachedTextCount(), lines) << "lines no longer drawn are dropped";
}

}  // namespace
