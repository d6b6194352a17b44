// Headless drawing of small scenes: objects land at the expected screen places, in depth order,
// hidden looks stay hidden, colours set by game code show, passes stack, screenshots are written.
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
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneDraw.h"
#include "support/LookKindsSupport.h"
#include "support/AppFixture.h"

namespace {

using eng::Color;
using eng::LookKind;
using eng::Vec2;
using eng::Vec3;

bool Blueish(Color c) {
    return c.b > 0.5f && c.b > c.r + 0.2f && c.b > c.g;
}
bool Hot(Color c) {
    return c.r > 0.8f && c.b < 0.45f && c.r > c.g;
}
// A lit red line: bright, and red at least as strong as blue (its core may be white).
bool Lit(Color c) {
    return c.r > 0.6f && c.r >= c.b;
}
bool Dark(Color c) {
    return c.r < 0.25f && c.g < 0.25f && c.b < 0.25f;
}
// The cave behind everything: warm and dim.
bool Cave(Color c) {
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

TEST_F(RenderScene, ObjectsLandWhereTheCameraPutsThem) {
    struct Case {
        LookKind kind;
        Vec3 position;
        Vec2 size;
        bool (*expect)(Color);
        const char* what;
    };
    const Case cases[] = {
        {testsupport::Kind("gem"), {-2, 3, 0}, {1, 1}, Blueish, "a sapphire"},
        {testsupport::Kind("lavaDrop"), {2, -3, 0}, {0.6f, 0.6f}, Hot, "a lava drop"},
        {testsupport::Kind("waterDrop"), {-3, -5, 0}, {0.6f, 0.6f}, Blueish, "a water drop"},
    };
    for (const Case& c : cases) {
        auto* l = addLook(c.what, c.kind, c.position, c.size);
        if (c.kind == testsupport::Kind("gem")) l->variant = 1;
    }
    frame();
    EXPECT_EQ(app->camera().WorldToScreen({-2, 3, 0}), (Vec2{150, 300}));
    for (const Case& c : cases) {
        EXPECT_TRUE(c.expect(at(c.position.xy()))) << c.what;
        // Nothing of it a few units away, where only the cave shows.
        EXPECT_TRUE(Cave(at(c.position.xy() + Vec2{0, 1.6f}))) << "above " << c.what;
    }
    EXPECT_TRUE(Cave(at({0, 0})));
}

TEST_F(RenderScene, LevelBoundsFitTheCameraWhenActivated) {
    eng::Object* level = eng::CreateObject("Level");
    level->SetActive(false);
    level->transform().setPosition({20, 0, 0});
    auto* bounds = level->AddComponent<eng::LevelBounds>();
    bounds->center = {1, 2};
    bounds->size = {18, 32};
    EXPECT_EQ(app->camera().worldCenter(), (Vec2{0, 0}));  // inactive: not fitted yet
    level->SetActive(true);
    EXPECT_EQ(app->camera().worldCenter(), (Vec2{21, 2}));
    EXPECT_EQ(app->camera().worldSize(), (Vec2{18, 32}));
    EXPECT_FLOAT_EQ(app->camera().pixelsPerUnit(), 30);

    // A default bounds is 9 x 16 around its object.
    eng::Object* other = eng::CreateObject("Other");
    other->transform().setPosition({-5, 1, 0});
    other->AddComponent<eng::LevelBounds>();
    EXPECT_EQ(app->camera().worldCenter(), (Vec2{-5, 1}));
    EXPECT_EQ(app->camera().worldSize(), (Vec2{9, 16}));

    auto* gem = addLook("gem", testsupport::Kind("gem"), {-5, 1, 0}, {1, 1});
    gem->variant = 1;
    frame();
    EXPECT_TRUE(Blueish(renderer().ReadPixel(270, 480)));
}

TEST_F(RenderScene, HiddenLooksAreNotDrawn) {
    struct Case {
        const char* what;
        void (*hide)(eng::Look&);
    };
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
        auto* gem = addLook(c.what, testsupport::Kind("gem"), {0, 0, 0}, {1, 1});
        gem->variant = 1;
        eng::Ref<eng::Look> ref(gem);
        frame();
        ASSERT_TRUE(Blueish(at({0, 0}))) << c.what << ": shown before hiding";
        c.hide(*gem);
        frame();
        EXPECT_TRUE(Cave(at({0, 0}))) << c.what;
        if (ref) eng::Destroy(ref->gameObject());
        frame();
    }
}

TEST_F(RenderScene, PathSwitchesShowOnlyWithHelpers) {
    addLook("switch", testsupport::Kind("pathSwitch"), {0, 0, 0}, {1, 1});
    frame();
    Color play = at({0, 0});
    EXPECT_TRUE(Cave(play));
    eng::Object* view = eng::CreateObject("View");
    view->AddComponent<eng::ViewSettings>()->showHelpers = true;
    frame();
    Color shown = at({0, 0});
    EXPECT_GT(shown.b, play.b + 0.1f) << "faint but visible";
    view->SetActive(false);
    frame();
    EXPECT_EQ(at({0, 0}), play);
}

TEST_F(RenderScene, ColoursSetByGameCodeShow) {
    // A burnt gem: its mesh material turns black.
    auto* gem = addLook("gem", testsupport::Kind("gem"), {-2, 0, 0}, {1, 1});
    gem->variant = 1;
    auto* mat = eng::CreateObject("GemMaterial")->AddComponent<eng::Material>();
    gem->object().AddComponent<eng::MeshRenderer>()->material = mat;
    frame();
    EXPECT_FALSE(Blueish(at({-2, 0}))) << "a white material tints the gem white";
    gem->GetComponent<eng::MeshRenderer>()->setColor({0.05f, 0.05f, 0.05f, 1});
    EXPECT_EQ(mat->color, (Color{0.05f, 0.05f, 0.05f, 1}));
    frame();
    EXPECT_TRUE(Dark(at({-2, 0})));

    // A burnt face: the hero's face material goes dark grey.
    auto* hero = addLook("hero", testsupport::Kind("hero"), {2, 0, 0}, {2, 3.2f});
    hero->costume = 1;
    auto* face = eng::CreateObject("Face")->AddComponent<eng::Material>();
    hero->material = face;
    // Skin-coloured pixels around the head (centre about 1 unit above the figure's middle).
    auto skinPixels = [&] {
        Vec2 head = app->camera().WorldToScreen({2.05f, 0.95f, 0});
        int n = 0;
        for (int y = -25; y <= 25; ++y)
            for (int x = -25; x <= 25; ++x) {
                Color c = renderer().ReadPixel(static_cast<int>(head.x) + x,
                                               static_cast<int>(head.y) + y);
                if (c.r > 0.8f && c.g > 0.6f && c.b > 0.45f && c.r > c.b) ++n;
            }
        return n;
    };
    frame();
    int before = skinPixels();
    EXPECT_GT(before, 400);
    // The game keeps the face at mid grey in normal play: still the natural skin.
    face->color = {0.55f, 0.55f, 0.55f, 1};
    frame();
    EXPECT_NEAR(skinPixels(), before, before / 20);
    face->color = {0.2f, 0.2f, 0.2f, 1};
    frame();
    EXPECT_LT(skinPixels(), before / 10);
}

TEST_F(RenderScene, NearerLooksCoverFartherOnes) {
    auto* gem = addLook("gem", testsupport::Kind("gem"), {0, 0, 0}, {1.2f, 1.2f});
    gem->variant = 1;
    auto* stone = addLook("stone", testsupport::Kind("stone"), {0, 0, 0}, {1.2f, 1.2f});
    // Same depth: by kind, gems over stones.
    frame();
    EXPECT_TRUE(Blueish(at({0, 0})));
    stone->transform().setPosition({0, 0, 1});  // toward the viewer
    frame();
    EXPECT_FALSE(Blueish(at({0, 0})));
    gem->transform().setPosition({0, 0, 2});
    frame();
    EXPECT_TRUE(Blueish(at({0, 0})));
}

TEST_F(RenderScene, PlayAreaIsLetterboxedInAWideWindow) {
    renderer().Resize(1000, 900);
    auto* gem = addLook("gem", testsupport::Kind("gem"), {0, 0, 0}, {1, 1});
    gem->variant = 1;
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
    auto fill = [](Color c) { return [c](eng::Painter& p) { p.rect({100, 100, 50, 50}, c); }; };
    int interface = r.addPass(eng::Renderer::kInterfacePass, fill({1, 0, 0, 1}));
    r.addPass(eng::Renderer::kWorldPass, fill({0, 0, 1, 1}));
    r.addPass(-10, [](eng::Painter& p) { p.rect({300, 300, 50, 50}, {0, 1, 0, 1}); });
    frame();
    EXPECT_EQ(r.ReadPixel(120, 120), (Color{1, 0, 0, 1}));
    EXPECT_TRUE(Cave(r.ReadPixel(320, 320))) << "a pass before the world is covered by it";
    r.removePass(interface);
    frame();
    EXPECT_EQ(r.ReadPixel(120, 120), (Color{0, 0, 1, 1}));
}

TEST_F(RenderScene, TexturesKeepTheirHandlesWhenTheOutputReopens) {
    auto& r = renderer();
    const uint8_t red[16] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    eng::TextureHandle t = r.CreateTexture(2, 2, red);
    ASSERT_TRUE(t);
    EXPECT_EQ(r.textureSize(t), (Vec2{2, 2}));
    r.addPass(100, [t](eng::Painter& p) { p.image(t, {10, 10, 40, 40}); });
    frame();
    EXPECT_EQ(r.ReadPixel(30, 30), (Color{1, 0, 0, 1}));
    r.Resize(300, 600);
    frame();
    EXPECT_EQ(r.width(), 300);
    EXPECT_EQ(r.ReadPixel(30, 30), (Color{1, 0, 0, 1}));
    r.DestroyTexture(t);
    EXPECT_EQ(r.textureSize(t), (Vec2{0, 0}));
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
    ASSERT_TRUE(r.Open(w));
    EXPECT_FALSE(r.isHeadless());
    EXPECT_FALSE(r.backendName().empty());
    EXPECT_EQ(app->camera().windowWidth(), 360);
    auto* gem = addLook("gem", testsupport::Kind("gem"), {0, 0, 0}, {1, 1});
    gem->variant = 1;
    EXPECT_TRUE(r.PumpEvents());
    frame();  // draws and presents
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
    EXPECT_NEAR(longText.x, shortText.x * 2, 2);
    int bright = 0;
    for (int y = 50; y < 100; ++y)
        for (int x = 50; x < 50 + static_cast<int>(width); ++x)
            if (r.ReadPixel(x, y).g > 0.9f) ++bright;
    EXPECT_GT(bright, 100);
}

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
    for (int i = 0; i < 2; ++i) {
        frame();
        EXPECT_TRUE(Lit(at({0, 2})));
    }
    EXPECT_EQ(eng::Log::Count("Renderer: no texture named \"NoSuchTexture\"; drawn plain"), 1);

    // Points in the object's own space follow the object.
    line->useWorldSpace = false;
    line->texture.clear();
    o->transform().setPosition({0, -4, 0});
    frame();
    EXPECT_TRUE(Lit(at({0, -2})));
    EXPECT_TRUE(Cave(at({0, 2})));
}

TEST_F(RenderScene, ParticlesShowAsPuffsInTheirColour) {
    eng::Object* o = eng::CreateObject("Puffs");
    o->transform().setPosition({1, 1, 0});
    auto* ps = o->AddComponent<eng::ParticleSystem>();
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
    addLook("hero", testsupport::Kind("hero"), {0, -1, 0}, {1, 1.6f});
    std::string path = outPath("small-scene.png");
    std::filesystem::remove(path);
    ASSERT_TRUE(renderer().SaveScreenshot(path));
    std::ifstream in(path, std::ios::binary);
    char sig[8] = {};
    in.read(sig, 8);
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    EXPECT_FALSE(renderer().SaveScreenshot("/proc/no-such-dir/shot.png"));
    bool logged = false;
    for (const auto& line : eng::Log::Lines())
        logged |=
            line.text.rfind("Renderer: cannot write screenshot /proc/no-such-dir/shot.png", 0) == 0;
    EXPECT_TRUE(logged);
}

TEST_F(RenderScene, FiguresTakeTheirPoseFromTheAnimator) {
    auto* hero = addLook("hero", testsupport::Kind("hero"), {0, 0, 0}, {1, 1.6f});
    hero->pose = std::string("Sad");
    EXPECT_EQ(hero->currentPose(), std::string("Sad")) << "no animator: the own pose";
    auto* anim = hero->object().AddComponent<eng::Animator>();
    anim->setController(eng::AnimatorController::Load("Hero"));
    frame();
    struct Case {
        const char* trigger;
        std::string pose;
    };
    const Case cases[] = {{"Wlak", std::string("Walk")},
                          {"Happy", std::string("Happy")},
                          {"Jump", std::string("Jump")},
                          {"Idle", std::string("Idle")},
                          {"Die", std::string("Die")}};
    for (const Case& c : cases) {
        anim->SetTrigger(c.trigger);
        advance(0.1f);
        float t = -1;
        EXPECT_EQ(hero->currentPose(&t), c.pose) << c.trigger;
        EXPECT_GE(t, 0);
        EXPECT_LT(t, 0.2f);
    }
    // The animator may sit on a parent of the figure.
    eng::Object* child = eng::CreateObject("Body", &hero->transform());
    auto* body = child->AddComponent<eng::Look>();
    body->kind = testsupport::Kind("hero");
    EXPECT_EQ(body->currentPose(), std::string("Die"));
}

TEST_F(RenderScene, LooksFollowTheirObjectsTurnsInTheViewPlane) {
    struct Case {
        Vec3 euler;
        Vec3 scale;
        bool flipSprite;
        Vec2 axisX, axisY;
        const char* what;
    };
    const Case cases[] = {
        {{0, 0, 0}, {1, 1, 1}, false, {1, 0}, {0, 1}, "unturned"},
        {{0, 0, 90}, {1, 1, 1}, false, {0, 1}, {-1, 0}, "a quarter turn about z"},
        {{0, 180, 0}, {1, 1, 1}, false, {-1, 0}, {0, 1}, "turned round about y: mirrored"},
        {{0, 90, 0}, {1, 1, 1}, false, {1, 0}, {0, 1}, "facing the viewer: still drawn"},
        {{0, 0, 0}, {2, 0.5f, 1}, false, {2, 0}, {0, 0.5f}, "scaled"},
        {{0, 0, 0}, {1, 1, 1}, true, {-1, 0}, {0, 1}, "sprite flipped"},
    };
    for (const Case& c : cases) {
        auto* l = addLook(c.what, testsupport::Kind("stone"), {0, 0, 0}, {1, 1});
        l->transform().setLocalEulerAngles(c.euler);
        l->transform().setLocalScale(c.scale);
        if (c.flipSprite) l->object().AddComponent<eng::SpriteRenderer>()->flipX = true;
        eng::LookInstance d;
        eng::FillInstance(*l, d, 0, false);
        EXPECT_NEAR(d.axisX.x, c.axisX.x, 1e-3f) << c.what;
        EXPECT_NEAR(d.axisX.y, c.axisX.y, 1e-3f) << c.what;
        EXPECT_NEAR(d.axisY.x, c.axisY.x, 1e-3f) << c.what;
        EXPECT_NEAR(d.axisY.y, c.axisY.y, 1e-3f) << c.what;
    }
}

TEST_F(RenderScene, CostumeComesFromTheActiveCostumeChild) {
    auto* hero = addLook("hero", testsupport::Kind("hero"), {0, 0, 0}, {1, 1.6f});
    hero->costume = 2;
    std::vector<eng::Object*> tops;
    for (int n = 1; n <= 3; ++n) {
        eng::Object* top = eng::CreateObject("Top" + std::to_string(n), &hero->transform());
        auto* marker = top->AddComponent<eng::Look>();
        marker->kind = testsupport::Kind("costume");
        marker->costume = 10 + n;
        top->SetActive(false);
        tops.push_back(top);
    }
    EXPECT_EQ(hero->currentCostume(), 2) << "every costume hidden: the own outfit";
    tops[1]->SetActive(true);
    EXPECT_EQ(hero->currentCostume(), 12);
    tops[1]->SetActive(false);
    tops[2]->SetActive(true);
    EXPECT_EQ(hero->currentCostume(), 13);
}

}  // namespace
