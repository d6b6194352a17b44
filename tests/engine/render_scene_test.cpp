// Headless drawing of small scenes with two test looks of our own (a blue dot over a grey block):
// objects land at the expected screen places, in depth order, hidden looks stay hidden, passes
// stack, lines and particles show, screenshots are written. The game's own looks are drawn in
// tests/game/art_*_test.cpp.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/anim/Animator.h"
#include "engine/core/App.h"
#include "engine/physics/ParticleSystem.h"
#include "engine/render/LevelBounds.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Look.h"
#include "engine/render/LookDraw.h"
#include "engine/render/LookKinds.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneDraw.h"
#include "support/RenderFixture.h"

namespace {

using namespace rendertest;

// A disc in the look's colour, blue by default; drawn over the block at the same depth.
void DrawTestDot(eng::Painter& p, const eng::LookInstance& l) {
    eng::Pen pen(p, l);
    // The diameter is the look's width; its height is ignored here. An alpha of 0 counts as no
    // colour given and falls back to blue, which is what the Blueish checks look for.
    pen.circle({0, 0}, l.size.x / 2, l.color.a > 0 ? l.color : eng::Rgb(0x2060f0));
}
// A grey square.
void DrawTestBlock(eng::Painter& p, const eng::LookInstance& l) {
    eng::Pen pen(p, l);
    pen.rrect({0, 0}, l.size, 0, eng::Rgb(0x808080));
}
// The static local registers the kind on the first call and returns the same value afterwards, so
// tests can call it freely. Its 12 against the block's 11 puts the dot on top when both lie at the
// same depth.
LookKind TestDot() {
    static const LookKind kind = eng::LookKinds::Register({"testDot", 12, DrawTestDot});
    return kind;
}
LookKind TestBlock() {
    static const LookKind kind = eng::LookKinds::Register({"testBlock", 11, DrawTestBlock});
    return kind;
}

// The expected centre is the object's position plus the bounds' own centre: (20, 0) + (1, 2) =
// (21, 2). The view is 540 x 960 pixels, so 18 x 32 units give 540 / 18 = 30 pixels per unit.
TEST_F(RenderScene, LevelBoundsFitTheCameraWhenActivated) {
    eng::Object* level = eng::CreateObject("Level");
    level->SetActive(false);
    level->transform().setPosition({20, 0, 0});
    auto* bounds = level->AddComponent<eng::LevelBounds>();
    bounds->center = {1, 2};
    bounds->size = {18, 32};
    EXPECT_EQ(app->camera().worldCenter(), (Vec2{0, 0}));  // inactive: not fitted yet
    // Fits the camera at once: no frame runs between this and the checks.
    level->SetActive(true);
    EXPECT_EQ(app->camera().worldCenter(), (Vec2{21, 2}));
    EXPECT_EQ(app->camera().worldSize(), (Vec2{18, 32}));
    EXPECT_FLOAT_EQ(app->camera().pixelsPerUnit(), 30);

    // A default bounds is 9 x 16 around its object.
    eng::Object* other = eng::CreateObject("Other");
    // Placed before the bounds are added, because adding them to an active object fits the camera
    // straight away, taking it over from the first level.
    other->transform().setPosition({-5, 1, 0});
    other->AddComponent<eng::LevelBounds>();
    EXPECT_EQ(app->camera().worldCenter(), (Vec2{-5, 1}));
    EXPECT_EQ(app->camera().worldSize(), (Vec2{9, 16}));

    // Lies at the new camera centre, so it must show up in the middle pixel.
    addLook("gem", TestDot(), {-5, 1, 0}, {1, 1});
    frame();
    EXPECT_TRUE(Blueish(renderer().ReadPixel(270, 480)));
}

// Goes through the ways a look can be hidden, each on a fresh object at the same spot.
TEST_F(RenderScene, HiddenLooksAreNotDrawn) {
    struct Case {
        const char* what;
        void (*hide)(eng::Look&);
    };
    // The lambdas capture nothing, so they convert to the plain function pointer in Case. The two
    // renderer rows add a renderer just to disable it, which must hide the look although the look
    // itself stays enabled.
    const Case cases[] = {
        {"inactive object", [](eng::Look& l) { l.object().SetActive(false); }},
        {"disabled look", [](eng::Look& l) { l.setEnabled(false); }},
        {"disabled mesh renderer",
         [](eng::Look& l) { l.object().AddComponent<eng::MeshRenderer>()->setEnabled(false); }},
        {"disabled sprite renderer",
         [](eng::Look& l) { l.object().AddComponent<eng::SpriteRenderer>()->setEnabled(false); }},
        {"destroyed object", [](eng::Look& l) { eng::Destroy(l.gameObject()); }},
    };
    for (const Case& c : cases) {
        auto* gem = addLook(c.what, TestDot(), {0, 0, 0}, {1, 1});
        // Tracks whether the look still exists. In the last row the object is gone by the time of
        // the clean-up, and the raw pointer could no longer be used to ask.
        eng::Ref<eng::Look> ref(gem);
        frame();
        // Without this check a look that was never drawn at all would pass as hidden.
        ASSERT_TRUE(Blueish(at({0, 0}))) << c.what << ": shown before hiding";
        c.hide(*gem);
        frame();
        EXPECT_TRUE(Cave(at({0, 0}))) << c.what;
        // Removes what the row left behind; the frame after it lets the removal take effect before
        // the next row starts.
        if (ref) eng::Destroy(ref->gameObject());
        frame();
    }
}

TEST_F(RenderScene, NearerLooksCoverFartherOnes) {
    auto* gem = addLook("gem", TestDot(), {0, 0, 0}, {1.2f, 1.2f});
    // Created after the dot, yet expected beneath it, so the order of creation is not what decides
    // at equal depth.
    auto* stone = addLook("stone", TestBlock(), {0, 0, 0}, {1.2f, 1.2f});
    // Same depth: by layer, the dot over the block.
    frame();
    EXPECT_TRUE(Blueish(at({0, 0})));
    stone->transform().setPosition({0, 0, 1});  // toward the viewer
    frame();
    EXPECT_FALSE(Blueish(at({0, 0})));
    // Now the dot is at z 2 and the block at z 1: depth wins again, this time in the dot's favour.
    gem->transform().setPosition({0, 0, 2});
    frame();
    EXPECT_TRUE(Blueish(at({0, 0})));
}

// A 9:16 play area in a 1000 x 900 window takes the full height and is 506.25 wide, which leaves a
// bar of 246.875 on either side. Pixel x 20 is therefore in the left bar, and vp.x + 40 is inside
// the play area.
TEST_F(RenderScene, PlayAreaIsLetterboxedInAWideWindow) {
    renderer().Resize(1000, 900);
    addLook("gem", TestDot(), {0, 0, 0}, {1, 1});
    frame();
    const eng::Rect& vp = app->camera().viewport();
    EXPECT_FLOAT_EQ(vp.h, 900);
    EXPECT_FLOAT_EQ(vp.w, 900 * 9.0f / 16.0f);
    EXPECT_FLOAT_EQ(vp.x, (1000 - vp.w) / 2);
    EXPECT_TRUE(Blueish(renderer().ReadPixel(500, 450)));
    // The bars beside the play area are plain and darker than the cave.
    Color bar = renderer().ReadPixel(20, 450);
    EXPECT_LT(bar.r, 0.08f);
    EXPECT_TRUE(Cave(renderer().ReadPixel(static_cast<int>(vp.x + 40), 450)));
    EXPECT_GT(renderer().ReadPixel(static_cast<int>(vp.x + 40), 100).r, bar.r);
}

TEST_F(RenderScene, PassesDrawInOrderOverTheWorld) {
    auto& r = renderer();
    // Builds a pass that fills one fixed square. The colour is captured by value because the pass
    // runs later, in frame(), when the parameter is gone.
    auto fill = [](Color c) { return [c](eng::Painter& p) { p.rect({100, 100, 50, 50}, c); }; };
    // Added first but drawn last: the pass number sets the order, not the order of the calls. The
    // returned id is kept to remove the pass again further down.
    int interface = r.addPass(eng::Renderer::kInterfacePass, fill({1, 0, 0, 1}));
    r.addPass(eng::Renderer::kWorldPass, fill({0, 0, 1, 1}));
    r.addPass(-10, [](eng::Painter& p) { p.rect({300, 300, 50, 50}, {0, 1, 0, 1}); });
    frame();
    EXPECT_EQ(r.ReadPixel(120, 120), (Color{1, 0, 0, 1}));
    EXPECT_TRUE(Cave(r.ReadPixel(320, 320))) << "a pass before the world is covered by it";
    // With the red square gone, the blue one that lay under it comes to light, so it had been
    // drawn all along.
    r.removePass(interface);
    frame();
    EXPECT_EQ(r.ReadPixel(120, 120), (Color{0, 0, 1, 1}));
}

TEST_F(RenderScene, TexturesKeepTheirHandlesWhenTheOutputReopens) {
    auto& r = renderer();
    // Four pixels of four bytes each, red, green, blue and alpha, all opaque red.
    const uint8_t red[16] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    eng::TextureHandle t = r.CreateTexture(2, 2, red);
    ASSERT_TRUE(t);
    EXPECT_EQ(r.textureSize(t), (Vec2{2, 2}));
    // Stays registered for the rest of the test, so the same handle is drawn before the resize,
    // after it and after the texture is destroyed.
    r.addPass(100, [t](eng::Painter& p) { p.image(t, {10, 10, 40, 40}); });
    frame();
    EXPECT_EQ(r.ReadPixel(30, 30), (Color{1, 0, 0, 1}));
    r.Resize(300, 600);
    frame();
    EXPECT_EQ(r.width(), 300);
    EXPECT_EQ(r.ReadPixel(30, 30), (Color{1, 0, 0, 1}));
    r.DestroyTexture(t);
    EXPECT_EQ(r.textureSize(t), (Vec2{0, 0}));
    // The pass still asks for the destroyed texture; the frame must go through and leave no red.
    frame();
    EXPECT_NE(r.ReadPixel(30, 30), (Color{1, 0, 0, 1}));
}

TEST_F(RenderScene, WindowOpensWhereADisplayIsThere) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run to try a window)";
    eng::RenderSettings w;
    w.window = true;
    w.width = 360;
    w.height = 500;
    auto& r = renderer();
    // Opens a second output in place of the headless one. The scene belongs to the app, so what is
    // added now is still there after the switch back.
    ASSERT_TRUE(r.Open(w));
    EXPECT_FALSE(r.isHeadless());
    EXPECT_FALSE(r.backendName().empty());
    EXPECT_EQ(app->camera().windowWidth(), 360);
    addLook("gem", TestDot(), {0, 0, 0}, {1, 1});
    EXPECT_TRUE(r.PumpEvents());
    frame();  // draws and presents
    // Draws the picture again before the pixel is read, as frame() has already presented the first
    // one. (180, 250) is the middle of the 360 x 500 window.
    r.Render();
    EXPECT_TRUE(Blueish(r.ReadPixel(180, 250)));
    // Back to headless in the same run.
    ASSERT_TRUE(r.Open());
    EXPECT_TRUE(r.isHeadless());
    frame();
    EXPECT_TRUE(Blueish(r.ReadPixel(270, 480)));
}

TEST_F(RenderScene, TextDrawsWhenAFontIsThere) {
    auto& r = renderer();
    float width = 0;
    Vec2 shortText, longText;
    bool font = false;
    // Text can be measured and drawn only with a painter, so the pass stores its results in the
    // locals above, and they are read after frame() has run it.
    r.addPass(100, [&](eng::Painter& p) {
        font = p.hasFont();
        width = p.text("Level 12", {50, 50}, 40, Color::White());
        shortText = p.measureText("ab", 40);
        longText = p.measureText("abab", 40);
        EXPECT_EQ(p.measureText("", 40).x, 0);
    });
    frame();
    r.Render();
    if (!font) GTEST_SKIP() << "no font on this machine";
    EXPECT_GT(width, 100);
    // Twice the same letters must be about twice as wide; the two pixels allow for rounding and
    // for spacing where the halves meet.
    EXPECT_NEAR(longText.x, shortText.x * 2, 2);
    // Counts near-white pixels in the area from the text's position across its reported width, so
    // a width returned without any drawing does not pass.
    int bright = 0;
    for (int y = 50; y < 100; ++y)
        for (int x = 50; x < 50 + static_cast<int>(width); ++x)
            if (r.ReadPixel(x, y).g > 0.9f) ++bright;
    EXPECT_GT(bright, 100);
}

// The strip runs from x -3 to 3 at y 2 and, being 0.3 wide, covers y 1.85 to 2.15. The texture
// repeats several times along it from a shifted start, and no repeat may leave a gap. The sample
// at y 2.6 is well outside.
TEST_F(RenderScene, LinesCoverTheirWholeLengthAcrossTextureRepeats) {
    eng::Object* o = eng::CreateObject("Laser");
    auto* line = o->AddComponent<eng::LineRenderer>();
    line->positions = {{-3, 2, 0}, {3, 2, 0}};
    line->setWidth(0.3f);
    line->setColor({1, 0.2f, 0.2f, 1});
    line->texture = "Laser";
    line->textureScale = {3.5f, 1};
    line->textureOffset = {0.25f, 0};
    frame();
    for (float x : {-2.9f, -1.0f, 0.0f, 1.0f, 2.9f})
        EXPECT_TRUE(Lit(at({x, 2}))) << "at x " << x;
    EXPECT_TRUE(Cave(at({0, 2.6f})));

    // An unknown texture is named once in the log and the strip is drawn plain.
    line->texture = "NoSuchTexture";
    // Two frames, so that the count below shows the message is not repeated for each frame.
    for (int i = 0; i < 2; ++i) {
        frame();
        EXPECT_TRUE(Lit(at({0, 2})));
    }
    EXPECT_EQ(eng::Log::Count("Renderer: no texture named \"NoSuchTexture\"; drawn plain"), 1);

    // Points in the object's own space follow the object.
    line->useWorldSpace = false;
    line->texture.clear();
    // The points keep y 2, now measured from the object: -4 + 2 = -2. The old place must be empty.
    o->transform().setPosition({0, -4, 0});
    frame();
    EXPECT_TRUE(Lit(at({0, -2})));
    EXPECT_TRUE(Cave(at({0, 2})));
}

TEST_F(RenderScene, ParticlesShowAsPuffsInTheirColour) {
    eng::Object* o = eng::CreateObject("Puffs");
    o->transform().setPosition({1, 1, 0});
    auto* ps = o->AddComponent<eng::ParticleSystem>();
    // Leaves the six puffs from Emit as the ones to be seen. With a start speed of 0 they do not
    // fly away from the sampled point.
    ps->playOnAwake = false;
    ps->startSpeed = 0;
    ps->startSize = 0.5f;
    ps->startColor = {0.2f, 0.4f, 1, 1};
    ps->collision = false;
    ps->Emit(6);
    advance(0.3f);  // past the fade-in
    EXPECT_TRUE(Blueish(at({1, 1})));
    ps->Clear();
    frame();
    EXPECT_TRUE(Cave(at({1, 1})));
}

TEST_F(RenderScene, ScreenshotsAreWrittenAsPng) {
    addLook("hero", TestDot(), {0, -1, 0}, {1, 1.6f});
    std::string path = outPath("small-scene.png");
    // A picture from an earlier run would otherwise let the test pass without a new one being
    // written.
    std::filesystem::remove(path);
    ASSERT_TRUE(renderer().SaveScreenshot(path));
    std::ifstream in(path, std::ios::binary);
    char sig[8] = {};
    in.read(sig, 8);
    // A PNG file starts with the byte 0x89 followed by the letters PNG, hence the offset of 1.
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    // Folders cannot be created under /proc, even by root, so this write fails on any Linux
    // machine.
    EXPECT_FALSE(renderer().SaveScreenshot("/proc/no-such-dir/shot.png"));
    bool logged = false;
    for (const auto& line : eng::Log::Lines())
        logged |=
            line.text.rfind("Renderer: cannot write screenshot /proc/no-such-dir/shot.png", 0) == 0;
    EXPECT_TRUE(logged);
}

// Checks the axes that FillInstance works out, without drawing. axisX and axisY say where the
// look's own x and y directions point in the view plane, and their length carries the scale.
TEST_F(RenderScene, LooksFollowTheirObjectsTurnsInTheViewPlane) {
    struct Case {
        Vec3 euler;
        Vec3 scale;
        bool flipSprite;
        Vec2 axisX, axisY;
        const char* what;
    };
    // A quarter turn about z sends x to (0, 1) and y to (-1, 0). Half a turn about y reverses x
    // alone, just as flipX does. A quarter turn about y would shrink x to nothing in the view
    // plane, so the unturned axes are expected there to keep the look visible.
    const Case cases[] = {
        {{0, 0, 0}, {1, 1, 1}, false, {1, 0}, {0, 1}, "unturned"},
        {{0, 0, 90}, {1, 1, 1}, false, {0, 1}, {-1, 0}, "a quarter turn about z"},
        {{0, 180, 0}, {1, 1, 1}, false, {-1, 0}, {0, 1}, "turned round about y: mirrored"},
        {{0, 90, 0}, {1, 1, 1}, false, {1, 0}, {0, 1}, "facing the viewer: still drawn"},
        {{0, 0, 0}, {2, 0.5f, 1}, false, {2, 0}, {0, 0.5f}, "scaled"},
        {{0, 0, 0}, {1, 1, 1}, true, {-1, 0}, {0, 1}, "sprite flipped"},
    };
    for (const Case& c : cases) {
        auto* l = addLook(c.what, TestBlock(), {0, 0, 0}, {1, 1});
        l->transform().setLocalEulerAngles(c.euler);
        l->transform().setLocalScale(c.scale);
        if (c.flipSprite) l->object().AddComponent<eng::SpriteRenderer>()->flipX = true;
        eng::LookInstance d;
        eng::FillInstance(*l, d, 0, false);
        // The tolerance is needed because sines and cosines of such angles come out slightly off 0
        // and 1 in floating point.
        EXPECT_NEAR(d.axisX.x, c.axisX.x, 1e-3f) << c.what;
        EXPECT_NEAR(d.axisX.y, c.axisX.y, 1e-3f) << c.what;
        EXPECT_NEAR(d.axisY.x, c.axisY.x, 1e-3f) << c.what;
        EXPECT_NEAR(d.axisY.y, c.axisY.y, 1e-3f) << c.what;
    }
}

}  // namespace
