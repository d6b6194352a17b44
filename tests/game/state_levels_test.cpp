// Level selection, the advance rule and the loading page.
#include <gtest/gtest.h>

#include <optional>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/state/Levelshandler.h"
#include "game/state/LoadingPage.h"
#include "support/AppFixture.h"

namespace {

using testsupport::AppTest;

// A handler with `count` level objects, all active in the file (the handler hides them).
std::string LevelsScene(int count) {
    // For a count of 2, refs becomes "#l1","#l2" and objects holds the two matching definitions,
    // each with a leading comma because they follow the handler in the array. A count of 0 leaves
    // both empty and still gives valid JSON.
    std::string refs, objects;
    for (int i = 1; i <= count; ++i) {
        refs += std::string(i > 1 ? "," : "") + "\"#l" + std::to_string(i) + "\"";
        objects +=
            ",{\"id\":\"l" + std::to_string(i) + "\",\"name\":\"Level" + std::to_string(i) + "\"}";
    }
    return R"({"objects":[{"name":"Handler","components":[{"type":"Levelshandler","Alllevels":[)" +
           refs + "]}]}" + objects + "]}";
}

class LevelsTest : public AppTest {
protected:
    // Returns level numbers, which start at 1, while Alllevels is indexed from 0. A scene with a
    // handler must have been loaded, since Obj is used unchecked.
    std::vector<int> activeLevels() {
        std::vector<int> out;
        for (int i = 0; i < Levelshandler::Obj->levelCount(); ++i)
            if (Levelshandler::Obj->Alllevels[i]->activeSelf()) out.push_back(i + 1);
        return out;
    }
};

struct SelectionCase {
    const char* name;
    // An empty value means that the key is absent, which is a different case from a stored 0: the
    // first plays level 1 and stores nothing, the second writes 1 back.
    std::optional<int> stored;
    int levels;
    std::vector<int> active;
    int levelNo;
    std::optional<int> storedAfter;
};

TEST_F(LevelsTest, ExactlyTheHighestUnlockedLevelIsActive) {
    const SelectionCase cases[] = {
        {"nothing stored plays level 1", std::nullopt, 25, {1}, 1, std::nullopt},
        {"level 3 of 25", 3, 25, {3}, 3, 3},
        {"the last level", 25, 25, {25}, 25, 25},
        // A skip of the last level stores one more: the game starts over instead of showing an
        // empty scene.
        {"beyond the last starts over", 26, 25, {1}, 1, 1},
        {"zero starts over", 0, 25, {1}, 1, 1},
        {"no levels at all", 4, 0, {}, 4, 4},
    };
    for (const auto& c : cases) {
        // The old app is destroyed first; assigning the new one directly would construct it while
        // the old one was still alive.
        app.reset();
        app = std::make_unique<eng::App>(testsupport::DefaultOptions());
        // Has to come before the scene is loaded, because the handler picks its level during
        // loading.
        if (c.stored) eng::Prefs::SetInt("LEVELSUNLOCK", *c.stored);
        app->scenes().LoadFromText(LevelsScene(c.levels));
        ASSERT_TRUE(Levelshandler::Obj) << c.name;
        EXPECT_EQ(activeLevels(), c.active) << c.name;
        EXPECT_EQ(Levelshandler::LevelNo, c.levelNo) << c.name;
        if (c.storedAfter)
            EXPECT_EQ(eng::Prefs::GetInt("LEVELSUNLOCK", -1), *c.storedAfter) << c.name;
        else
            EXPECT_FALSE(eng::Prefs::HasKey("LEVELSUNLOCK")) << c.name;
    }
}

TEST_F(LevelsTest, StartingOverIsLogged) {
    eng::Prefs::SetInt("LEVELSUNLOCK", 26);
    app->scenes().LoadFromText(LevelsScene(25));
    EXPECT_TRUE(eng::Log::Contains(
        "Levelshandler: stored level 26 is not one of the 25 levels; starting over at level 1"));
}

TEST_F(LevelsTest, HideLevelHidesThePlayedLevelAndIgnoresNumbersOutsideTheList) {
    eng::Prefs::SetInt("LEVELSUNLOCK", 2);
    app->scenes().LoadFromText(LevelsScene(3));
    Levelshandler::Obj->HideLevel();
    EXPECT_TRUE(activeLevels().empty());
    // Index 2 is level 3. It is switched on so that a wrong HideLevel would have something to
    // hide.
    Levelshandler::Obj->Alllevels[2]->SetActive(true);
    // With three levels, 0 and 4 lie just outside the valid range of 1 to 3; -1 and 100 lie well
    // outside it.
    for (int outside : {0, 4, -1, 100}) {
        Levelshandler::LevelNo = outside;
        Levelshandler::Obj->HideLevel();
        EXPECT_EQ(activeLevels(), std::vector<int>{3}) << outside;
    }
}

struct AdvanceCase {
    int levelNo;
    std::optional<int> stored;
    int expected;
};

TEST_F(LevelsTest, AdvanceRule) {
    // If the played level is at least the stored one, the level after it is stored; otherwise the
    // stored value stays. So 5 played with 4 stored gives 6, and 3 played with 7 stored stays 7.
    // The rule knows no upper end: 25 gives 26, which level selection turns into a fresh start.
    const AdvanceCase cases[] = {
        {3, 3, 4},             // the highest level was won
        {3, 7, 7},             // a lower level leaves the highest alone
        {1, std::nullopt, 2},  // nothing stored reads as 0 here
        {25, 25, 26},
        {5, 4, 6},
    };
    for (const auto& c : cases) {
        app.reset();
        app = std::make_unique<eng::App>(testsupport::DefaultOptions());
        if (c.stored) eng::Prefs::SetInt("LEVELSUNLOCK", *c.stored);
        // Set by hand because no scene is loaded here; the rule works from this static number and
        // the stored value without a handler.
        Levelshandler::LevelNo = c.levelNo;
        Levelshandler::ApplyAdvanceRule();
        EXPECT_EQ(eng::Prefs::GetInt("LEVELSUNLOCK", -1), c.expected) << c.levelNo;
    }
}

TEST(LoadingLabel, NumberIsTheTruncatedFillOfProgressPlusATenth) {
    // The sum is limited to the range 0 to 1 before it becomes a percentage: 0.89 gives 99, 1.0
    // would give 110 but stops at 100, and -0.5 would give -40 but stops at 0.
    const std::pair<float, int> cases[] = {{0.0f, 10},  {0.15f, 25}, {0.3f, 40},  {0.45f, 55},
                                           {0.6f, 70},  {0.75f, 85}, {0.89f, 99}, {0.9f, 100},
                                           {1.0f, 100}, {-0.5f, 0}};
    for (auto [progress, number] : cases)
        EXPECT_EQ(LoadingPage::LabelNumber(progress), number) << progress;
}

// A loading page in a scene named "InGame" (the page loads a fresh copy of it).
class LoadingTest : public AppTest {
protected:
    // Builds its own app instead of calling the base SetUp, because the scene folder has to be set
    // in the options before the app is constructed.
    void SetUp() override {
        auto o = testsupport::DefaultOptions();
        o.sceneFolder = std::string(LATCHWORKS_SOURCE_DIR) + "/tests/game/data/scenes";
        app = std::make_unique<eng::App>(std::move(o));
        app->scenes().LoadNow("InGame");
        page = LoadingPage::Instance();
    }
    eng::Text* label() {
        return eng::FindObject("Canvas/Loading/Label")->GetComponent<eng::Text>();
    }
    LoadingPage* page = nullptr;
};

TEST_F(LoadingTest, AnInactivePageDoesNotLoadUntilOpened) {
    EXPECT_EQ(page, nullptr);  // never active: not created yet
    // The fixture has already loaded a scene, so the tests compare with this starting count and
    // not with zero.
    int loads = app->scenes().loadCount();
    advance(0.5f);
    EXPECT_EQ(app->scenes().loadCount(), loads);
}

TEST_F(LoadingTest, OpenShowsProgressAndMakesOneFreshScene) {
    eng::Object* pageObject = eng::FindObject("Canvas/Loading");
    auto* lp = pageObject->GetComponent<LoadingPage>();
    int loads = app->scenes().loadCount();
    lp->Open();  // creation begins a load, then Open asks again
    lp->Open();
    lp->Gotolevel();
    EXPECT_EQ(LoadingPage::Levelname.get(), "InGame");
    std::vector<std::string> labels;
    // Stops as soon as the load count rises; the 30 frames are a cap so that a load that does not
    // finish fails the test instead of hanging it.
    for (int i = 0; i < 30 && app->scenes().loadCount() == loads; ++i) {
        frame();
        // After the switch the path finds the new scene's page. The old pointer is only compared
        // and not followed, so labels are taken from the original page alone.
        if (eng::FindObject("Canvas/Loading") == pageObject) labels.push_back(label()->text);
    }
    EXPECT_EQ(app->scenes().loadCount(), loads + 1);
    // "Loading N %" with N rising from 10 as the load goes on.
    ASSERT_GE(labels.size(), 3u);
    // 10 is the label for a progress of 0, so it is the lowest number the page may show.
    int last = 10;
    for (const auto& l : labels) {
        ASSERT_EQ(l.rfind("Loading ", 0), 0u) << l;
        ASSERT_EQ(l.substr(l.size() - 2), " %") << l;
        // "Loading " is 8 characters long, and stoi stops at the space before the percent sign, so
        // "Loading 40 %" gives 40.
        int n = std::stoi(l.substr(8));
        EXPECT_GE(n, last) << l;
        EXPECT_LE(n, 100) << l;
        last = n;
    }
    EXPECT_GT(last, 10);
    // The fresh scene's page is inactive again and nothing else is pending.
    advance(0.5f);
    // Creation, two Open calls and Gotolevel all asked for a load, yet the count has risen by one
    // only.
    EXPECT_EQ(app->scenes().loadCount(), loads + 1);
    EXPECT_FALSE(eng::FindObject("Canvas/Loading")->activeSelf());
}

TEST_F(LoadingTest, EmptySceneNameLoadsNothingAndLeavesTheLabel) {
    eng::Object* pageObject = eng::FindObject("Canvas/Loading");
    auto* lp = pageObject->GetComponent<LoadingPage>();
    // Levelname is static and may hold a name from an earlier test, so it is emptied explicitly.
    LoadingPage::Levelname = "";
    int loads = app->scenes().loadCount();
    // Activated without Open, so the name stays empty when creation begins the load.
    pageObject->SetActive(true);
    advance(0.5f);
    EXPECT_EQ(app->scenes().loadCount(), loads);
    // "untouched" is the label's text from the scene data, so finding it shows that the page wrote
    // no progress.
    EXPECT_EQ(label()->text, "untouched");
    EXPECT_FALSE(lp->_async);
}

}  // namespace
