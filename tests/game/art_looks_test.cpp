// The game's looks drawn in small headless scenes: gems and drops land where the camera puts
// them in their colours, path switches show only with helpers, colours set by game code show, the
// figures take their pose from the animator's "pose" and their outfit from a costume child.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/App.h"
#include "engine/render/LevelBounds.h"
#include "engine/render/Look.h"
#include "engine/render/LookDraw.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneDraw.h"
#include "support/LookKindsSupport.h"
#include "support/RenderFixture.h"

namespace {

using namespace rendertest;
using ArtLooks = RenderScene;

TEST_F(ArtLooks, ObjectsLandWhereTheCameraPutsThem) {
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

TEST_F(ArtLooks, PathSwitchesShowOnlyWithHelpers) {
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

TEST_F(ArtLooks, ColoursSetByGameCodeShow) {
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

TEST_F(ArtLooks, FiguresTakeTheirPoseFromTheAnimator) {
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

TEST_F(ArtLooks, CostumeComesFromTheActiveCostumeChild) {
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
