// Hints of the first levels: which hint shows, its steps, and the controller switching itself
// off on levels without one.
#include <gtest/gtest.h>

#include "game/outcome/HelpController.h"
#include "game/state/Levelshandler.h"
#include "support/AppFixture.h"

namespace {

// The hint is chosen from the stored level, so each test sets that through load() and then looks
// at the active flags of the hint objects.
class HintsTest : public testsupport::AppTest {
protected:
    // Five levels, three hints; hint 1 (of level 2) has steps 0 to 3.
    void load(int level) {
        // Must be stored before the scene is loaded, since the selected level is taken from it.
        eng::Prefs::SetInt("LEVELSUNLOCK", level);
        // All three hints start active, so the controller has to hide the wrong ones itself.
        app->scenes().LoadFromText(R"({"objects":[
          {"name":"Levels","components":[{"type":"Levelshandler",
            "Alllevels":["#l1","#l2","#l3","#l4","#l5"]}]},
          {"id":"l1","name":"L1"},{"id":"l2","name":"L2"},{"id":"l3","name":"L3"},
          {"id":"l4","name":"L4"},{"id":"l5","name":"L5"},
          {"name":"Help","components":[{"type":"HelpController","AllHelps":["#h0","#h1","#h2"]}],
           "children":[
            {"id":"h0","name":"Hint0"},
            {"id":"h1","name":"Hint1","children":[
              {"name":"Step0"},{"name":"Step1","active":false},{"name":"Step2","active":false},
              {"name":"Step3","active":false}]},
            {"id":"h2","name":"Hint2"}]}]})");
        app->RunFrame(1.0f / 60);
        help = HelpController::instance.get();
    }
    std::vector<bool> hintsShown() {
        std::vector<bool> out;
        // Reads each hint's own flag, not its state in the hierarchy; a hint under a switched-off
        // controller would otherwise look hidden without having been hidden.
        for (auto& h : help->AllHelps)
            out.push_back(h->activeSelf());
        return out;
    }
    HelpController* help = nullptr;
};

TEST_F(HintsTest, TheLevelsHintShowsAndLaterLevelsHaveNone) {
    // Level n uses hint n - 1, so level 2 shows the middle one.
    const std::pair<int, std::vector<bool>> cases[] = {
        {1, {true, false, false}}, {2, {false, true, false}}, {3, {false, false, true}}};
    for (const auto& [level, shown] : cases) {
        app.reset();
        app = std::make_unique<eng::App>(testsupport::DefaultOptions());
        load(level);
        ASSERT_NE(help, nullptr);
        EXPECT_EQ(hintsShown(), shown) << level;
        EXPECT_TRUE(help->gameObject()->activeSelf()) << level;
    }
    for (int level : {4, 5}) {
        app.reset();
        app = std::make_unique<eng::App>(testsupport::DefaultOptions());
        load(level);
        // The controller must stay reachable through instance even after it has switched its own
        // object off.
        ASSERT_NE(help, nullptr);
        EXPECT_FALSE(help->gameObject()->activeSelf()) << level;
        EXPECT_EQ(hintsShown(), (std::vector<bool>{false, false, false})) << level;
    }
}

TEST_F(HintsTest, AStepNumberShowsOnlyThatStep) {
    load(2);
    // Steps are counted from 0, so 2 picks the third child of the hint.
    help->HidelAllHelp(2);
    eng::Transform& steps = help->AllHelps[1]->transform();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(steps.GetChild(i)->object().activeSelf(), i == 2) << i;
    EXPECT_TRUE(eng::Log::Contains("Step2>>>>"));
    // A step the hint lacks hides the steps and shows none.
    help->HidelAllHelp(7);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(steps.GetChild(i)->object().activeSelf()) << i;
    // Passing 0 does not bring back Step0; it hides the hints themselves.
    help->HidelAllHelp(0);
    EXPECT_EQ(hintsShown(), (std::vector<bool>{false, false, false}));
}

}  // namespace
