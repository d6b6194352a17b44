// Pointer presses: interface elements take them before world colliders; the topmost element
// under the pointer wins; only buttons, event triggers and raycast targets take presses.
#include <gtest/gtest.h>

#include "engine/core/App.h"
#include "engine/ui/Ui.h"
#include "support/AppFixture.h"
#include "ui_support.h"

using namespace eng;
using uitest::RectJson;

namespace {

// Shared by the recorders of the whole scene, so that the order across objects can be compared. It
// outlives a single test, so each test that reads it must start from an empty list.
std::vector<std::string> g_presses;

// Records pointer events by object name.
class PressRecorder : public Component {
public:
    // Nothing is registered, so scene data can only name the type.
    static void Reflect(TypeBuilder<PressRecorder>&) {}
    void OnPointerDown(const PointerEvent&) override {
        g_presses.push_back(object().name() + ".down");
    }
    void OnPointerUp(const PointerEvent&) override { g_presses.push_back(object().name() + ".up"); }
    void OnPointerClick(const PointerEvent&) override {
        g_presses.push_back(object().name() + ".click");
    }
};
ENG_COMPONENT(PressRecorder)

// Stands in for the physics world's picker: every point hits the world object.
class WorldEverywhere : public PointerPicker {
public:
    // While this is null the picker reports no hit.
    Object* target = nullptr;
    // Ignores the point and claims a hit everywhere, so any press that the interface lets through
    // ends up at the target. A test can therefore tell a press that passed through from one that
    // was blocked.
    Object* Pick(Vec2, float& depth) override {
        depth = 0.5f;
        return target;
    }
    int priority() const override { return 1; }
};

// Canvas units, bottom-left origin: the panel covers x 340..740, y 760..1160.
const char* kElements = R"(
  {"name":"Panel","components":[)"
                        "%PANEL%"
                        R"(,{"type":"Image","sprite":"panel","raycastTarget":true}],
   "children":[
     {"name":"Play","components":[)"
                        "%PLAY%"
                        R"(,{"type":"Image","sprite":"button"},{"type":"Button"},
        {"type":"PressRecorder"}],
      "children":[{"name":"Caption","components":[{"type":"RectTransform","anchorMin":[0,0],
        "anchorMax":[1,1],"sizeDelta":[0,0]},{"type":"Text","text":"Play","raycastTarget":true}]}]},
     {"name":"Locked","components":[)"
                        "%LOCKED%"
                        R"(,{"type":"Image"},{"type":"Button","interactable":false},
        {"type":"PressRecorder"}]}
   ]},
  {"name":"Decoration","components":[)"
                        "%DECO%"
                        R"(,{"type":"Image","sprite":"star"}]},
  {"name":"Hidden","active":false,"components":[)"
                        "%HIDDEN%"
                        R"(,{"type":"Image","raycastTarget":true},
     {"type":"PressRecorder"}]},
  {"name":"Shrunk","scale":[0,0,1],"components":[)"
                        "%SHRUNK%"
                        R"(,{"type":"Button"},{"type":"PressRecorder"}]},
  {"name":"Trigger","components":[)"
                        "%TRIGGER%"
                        R"(,{"type":"EventTrigger"},{"type":"PressRecorder"}]}
)";

// Fills the scene template with rectangles given as centre offset and size.
std::string Elements() {
    std::string s = kElements;
    auto put = [&](const std::string& key, const std::string& value) {
        // Replaces the first occurrence only, which is enough as each key stands in the template
        // once. A key that is missing there makes replace throw std::out_of_range.
        s.replace(s.find(key), key.size(), value);
    };
    // The offset counts from the parent's centre, here (540, 960). Play, 100 units up, thus covers
    // x 440..640 and y 1010..1110, and Locked covers y 810..910. Both leave a margin where only
    // the panel lies under the pointer.
    put("%PANEL%", RectJson(0, 0, 400, 400));         // centred on the screen
    put("%PLAY%", RectJson(0, 100, 200, 100));        // inside the panel, upper half
    put("%LOCKED%", RectJson(0, -100, 200, 100));     // inside the panel, lower half
    // The remaining four sit apart near the corners, centred on (140, 1560), (140, 360), (940,
    // 360) and (940, 1560), so a test point meets just one of them.
    put("%DECO%", RectJson(-400, 600, 200, 200));     // no raycast target: presses pass through
    put("%HIDDEN%", RectJson(-400, -600, 200, 200));  // inactive page
    put("%SHRUNK%", RectJson(400, -600, 200, 200));   // scaled to nothing
    put("%TRIGGER%", RectJson(400, 600, 200, 200));
    return s;
}

class UiPicking : public testsupport::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        g_presses.clear();
        app->scenes().LoadFromText(uitest::CanvasScene(
            Elements(), R"({"name":"World","components":[{"type":"PressRecorder"}]})"));
        // The target exists only once the scene is loaded, so it is set before the picker is
        // registered and the first frame runs.
        world.target = FindObject("World");
        app->addPicker(&world);
        frame();
    }
    // Turns a pick into a name, with "(none)" for a miss, so that a failing comparison can be read
    // directly.
    std::string PickedName(float x, float y) {
        Object* o = app->PickAt(uitest::Screen(x, y));
        return o ? o->name() : "(none)";
    }
    WorldEverywhere world;
};

TEST_F(UiPicking, InterfaceElementsTakePressesBeforeTheWorld) {
    struct Case {
        float x, y;
        const char* expected;
        const char* why;
    };
    // The corner point (630, 1100) is 10 units inside Play's edges, and (690, 960) lies on the
    // panel to the right of both buttons. The rows expecting "World" prove that the press went
    // through to the other picker.
    const Case cases[] = {
        {540, 1060, "Play", "a button over the panel"},
        {540 + 90, 1060 + 40, "Play", "near the button's corner"},
        {540 + 10, 1060 + 10, "Play", "over the caption, a raycast target inside the button"},
        {540, 860, "Locked", "a button that is not interactable still takes the press"},
        {540 + 150, 960, "Panel", "the panel's own picture blocks the world"},
        {140, 1560, "World", "a picture that is no raycast target lets presses through"},
        {140, 360, "World", "an inactive page takes nothing"},
        {940, 360, "World", "an element scaled to zero takes nothing"},
        {940, 1560, "Trigger", "an event trigger takes presses without a picture"},
        {20, 20, "World", "outside every element"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PickedName(c.x, c.y), c.expected) << c.why;
}

TEST_F(UiPicking, PressAndReleaseOnAButtonClickItWhileTheWorldHearsNothing) {
    auto* play = FindObject("Canvas/Panel/Play")->GetComponent<Button>();
    int clicks = 0;
    play->onClick.AddListener([&] { ++clicks; });
    app->PointerDown(uitest::Screen(540, 1060));
    frame();
    EXPECT_TRUE(play->isPressed());
    // Released 5 units away but still over the same button, so it counts as a click.
    app->PointerUp(uitest::Screen(545, 1065));
    frame();
    EXPECT_FALSE(play->isPressed());
    EXPECT_EQ(clicks, 1);
    // The world object carries a recorder too, so its absence here shows that the press was not
    // passed on. Down comes first, then up, then click.
    EXPECT_EQ(g_presses, (std::vector<std::string>{"Play.down", "Play.up", "Play.click"}));

    // Released elsewhere: no click. Pressed on a locked button: no click either.
    app->PointerDown(uitest::Screen(540, 1060));
    app->PointerUp(uitest::Screen(20, 20));
    app->PointerDown(uitest::Screen(540, 860));
    app->PointerUp(uitest::Screen(540, 860));
    frame();
    // The count stays at 1: neither the release outside nor the full press on the locked button
    // added to it.
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(FindObject("Canvas/Panel/Locked")->GetComponent<Button>()->isPressed());
}

TEST_F(UiPicking, TheLastDrawnElementWinsAndOpeningAPageCoversWhatLiesBelow) {
    EXPECT_EQ(PickedName(140, 360), "World");
    // No frame runs between activating the page and the next pick, so the change must count at
    // once.
    FindObject("Canvas/Hidden")->SetActive(true);
    EXPECT_EQ(PickedName(140, 360), "Hidden");

    // A page drawn after the panel (a later sibling) covers the button.
    Object* cover = CreateObject("Cover", &FindObject("Canvas")->transform());
    auto* rt = cover->AddComponent<RectTransform>();
    // Makes the cover fill its parent, the whole canvas, so the point over Play lies under it as
    // well.
    rt->Stretch();
    cover->AddComponent<Image>()->raycastTarget = true;
    EXPECT_EQ(PickedName(540, 1060), "Cover");
    cover->SetActive(false);
    // Hiding the cover gives the button back its presses.
    EXPECT_EQ(PickedName(540, 1060), "Play");
}

TEST_F(UiPicking, CanvasesPickInSortingOrder) {
    // A second canvas with a higher sorting order, holding a full-screen blocker.
    Object* top = CreateObject("Top");
    top->AddComponent<RectTransform>();
    top->AddComponent<Canvas>()->sortingOrder = 5;
    Object* blocker = CreateObject("Blocker", &top->transform());
    blocker->AddComponent<RectTransform>()->Stretch();
    blocker->AddComponent<Image>()->raycastTarget = true;
    EXPECT_EQ(PickedName(540, 1060), "Blocker");
    // The order is read again at pick time: lowering it below the first canvas is enough to put
    // the blocker behind.
    top->GetComponent<Canvas>()->sortingOrder = -5;
    EXPECT_EQ(PickedName(540, 1060), "Play");
}

TEST_F(UiPicking, TurnedAndScaledElementsPickByTheirDrawnShape) {
    Transform& play = FindObject("Canvas/Panel/Play")->transform();
    play.setLocalEulerAngles({0, 0, 90});  // 200 x 100 stands upright: 100 wide, 200 tall
    // 90 units above the centre is outside the upright button's half height of 50, but inside the
    // turned one's 100. Sideways it is the reverse, so the next point falls through to the panel.
    EXPECT_EQ(PickedName(540, 1060 + 90), "Play");
    EXPECT_EQ(PickedName(540 + 90, 1060), "Panel");
    auto* rect = FindObject("Canvas/Panel/Play")->GetComponent<RectTransform>();
    // The rectangle's own test must agree with what the picker found for the same two points.
    EXPECT_TRUE(rect->ContainsScreenPoint(uitest::Screen(540, 1060 + 90)));
    EXPECT_FALSE(rect->ContainsScreenPoint(uitest::Screen(540 + 90, 1060)));
    // The turn is undone first so that scaling is tested alone.
    play.setLocalEulerAngles({0, 0, 0});
    play.setLocalScale({2, 2, 1});  // 400 x 200 around its centre
    // Doubled, the button reaches 200 units sideways and 100 up from its centre, so an offset of
    // (180, 90) hits. At its normal size of 100 and 50 it would miss.
    EXPECT_EQ(PickedName(540 + 180, 1060 + 90), "Play");
}

}  // namespace

namespace {

class UiWorldCanvas : public testsupport::AppTest {};

TEST_F(UiWorldCanvas, ElementsOfAWorldCanvasSitAtTheirWorldPositions) {
    // A reaction icon over a character: a world canvas lays it out in world units.
    app->camera().fitWorld({0, 0}, {9, 16});
    app->scenes().LoadFromText(
        R"({"objects":[{"name":"Icons","components":[{"type":"RectTransform"},
        {"type":"Canvas","renderMode":"World"}],
        "children":[{"name":"Smile","position":[2,3,0],"components":[
          {"type":"RectTransform","sizeDelta":[1,1]},{"type":"Image","sprite":"emoji_happy",
           "raycastTarget":true}]}]}]})");
    Object* smile = FindObject("Icons/Smile");
    // The icon is one world unit wide around (2, 3), so it covers x 1.5..2.5 and y 2.5..3.5. The
    // first point is inside. The second, at x 2.7, is outside and finds nothing.
    EXPECT_EQ(app->PickAt(app->camera().WorldToScreen({2.3f, 3.3f, 0})), smile);
    EXPECT_EQ(app->PickAt(app->camera().WorldToScreen({2.7f, 3, 0})), nullptr);
    smile->transform().setPosition({-1, -1, 0});  // moved as a tween moves it
    // Picked straight after the move, without a frame in between, so the test must use the current
    // position.
    EXPECT_EQ(app->PickAt(app->camera().WorldToScreen({-1, -1, 0})), smile);
    Rect r = smile->GetComponent<RectTransform>()->worldRect();
    // The left edge is the centre minus half the width: -1 - 0.5 = -1.5.
    EXPECT_NEAR(r.x, -1.5f, 1e-4f);
    EXPECT_NEAR(r.w, 1, 1e-4f);
    // Screen points map back to canvas units, here world units.
    Canvas* canvas = FindObject("Icons")->GetComponent<Canvas>();
    Vec2 p = canvas->ScreenToCanvas(app->camera().WorldToScreen({2, 3, 0}));
    EXPECT_NEAR(p.x, 2, 1e-3f);
    EXPECT_NEAR(p.y, 3, 1e-3f);
}

}  // namespace

namespace {

class UiOverColliders : public testsupport::AppTest {};

TEST_F(UiOverColliders, AButtonOverAColliderTakesThePressAndTheColliderTheRest) {
    // Shows 9 x 16 world units around the origin, the same shape as the canvas, so the world's
    // origin falls on the canvas centre. The ASSERT below confirms this before the picks rely on
    // it.
    app->camera().fitWorld({0, 0}, {9, 16});
    app->scenes().LoadFromText(uitest::CanvasScene(
        R"({"name":"Pause","components":[)" + uitest::RectJson(0, 0, 100, 100) +
            R"(,{"type":"Image","sprite":"button"},{"type":"Button"},{"type":"PressRecorder"}]})",
        R"({"name":"Pin","components":[{"type":"BoxCollider","size":[2,2,1]},{"type":"PressRecorder"}]})"));
    frame();
    Vec2 centre = app->camera().WorldToScreen({0, 0, 0});
    ASSERT_EQ(centre, uitest::Screen(540, 960)) << "the button sits over the pin";
    EXPECT_EQ(app->PickAt(centre), FindObject("Canvas/Pause"));
    // The button is 100 of 1080 canvas units wide, about 0.83 world units, so it ends near x 0.42.
    // At x 0.8 the pointer is past the button but still on the box, which reaches to x 1.
    EXPECT_EQ(app->PickAt(app->camera().WorldToScreen({0.8f, 0, 0})), FindObject("Pin"));
    // This fixture has no SetUp of its own, so the list may still hold entries from an earlier
    // test.
    g_presses.clear();
    app->PointerDown(centre);
    app->PointerUp(centre);
    frame();
    // The pin has a recorder as well, so a press that reached it would add entries here.
    EXPECT_EQ(g_presses, (std::vector<std::string>{"Pause.down", "Pause.up", "Pause.click"}));
}

}  // namespace
