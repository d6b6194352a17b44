// Play in a window, turn by turn: losing focus, minimising or going to the background stops game
// time and sound until the window returns; P pauses; Escape closes the page on top (through the
// page's own Close), or on the bare level asks before quitting.
#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/core/App.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Pages.h"
#include "engine/ui/Ui.h"
#include "engine/ui/WindowPlay.h"
#include "support/AppFixture.h"
#include "ui_support.h"

using namespace eng;

namespace {

std::vector<std::string> g_closed;

class TestPage : public Component {
public:
    static void Reflect(TypeBuilder<TestPage>& t) { t.method("Close", &TestPage::Close); }
    void Close() {
        g_closed.push_back(object().name());
        object().SetActive(false);
    }
};
ENG_COMPONENT(TestPage)

class WindowPlayTest : public testsupport::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        g_closed.clear();
        ASSERT_TRUE(app->Get<Renderer>().Open());  // headless: events still flow
        app->Get<AudioSystem>();
        play = std::make_unique<WindowPlay>(*app);
        play->heldWaitMs = 5;
    }
    void TearDown() override {
        play.reset();
        AppTest::TearDown();
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(play->Tick());
    }
    Renderer& renderer() { return app->Get<Renderer>(); }
    std::unique_ptr<WindowPlay> play;
};

TEST_F(WindowPlayTest, LosingTheWindowStopsGameTimeAndSoundUntilItReturns) {
    struct Case {
        Renderer::Signal away, back;
    };
    for (Case c :
         {Case{Renderer::Signal::FocusLost, Renderer::Signal::FocusGained},
          Case{Renderer::Signal::Minimized, Renderer::Signal::Restored},
          Case{Renderer::Signal::WillEnterBackground, Renderer::Signal::DidEnterForeground}}) {
        ticks(2);
        double before = app->time();
        EXPECT_GT(before, 0.0);
        renderer().Post(c.away);
        ticks(3);
        EXPECT_TRUE(renderer().suspended());
        EXPECT_TRUE(app->Get<AudioSystem>().paused());
        EXPECT_EQ(app->time(), before) << "game time ran while away";
        renderer().Post(c.back);
        ticks(2);
        EXPECT_FALSE(renderer().suspended());
        EXPECT_FALSE(app->Get<AudioSystem>().paused());
        EXPECT_GT(app->time(), before);
        // The time spent away is not made up in one long frame.
        EXPECT_LT(app->time() - before, 0.25);
    }
}

TEST_F(WindowPlayTest, PauseHoldsTheGameAndShowsItSaysSo) {
    ticks(1);
    renderer().Post(Renderer::Signal::KeyPause);
    ticks(3);
    double held = app->time();
    EXPECT_TRUE(play->paused());
    ticks(2);
    EXPECT_EQ(app->time(), held);
    renderer().Post(Renderer::Signal::KeyPause);
    ticks(2);
    EXPECT_FALSE(play->paused());
    EXPECT_GT(app->time(), held);
}

TEST_F(WindowPlayTest, BackClosesTheTopPageThenAsksBeforeQuitting) {
    app->scenes().LoadFromText(uitest::CanvasScene(
        R"({"name":"Settings","components":[{"type":"RectTransform"},{"type":"TestPage"}],
            "children":[{"name":"Shop","components":[{"type":"RectTransform"},{"type":"TestPage"}]}]},
           {"name":"Hidden","active":false,"components":[{"type":"RectTransform"},{"type":"TestPage"}]})"));
    ticks(1);
    renderer().Post(Renderer::Signal::KeyBack);
    ticks(1);
    EXPECT_EQ(g_closed, (std::vector<std::string>{"Shop"}));  // the one drawn on top
    renderer().Post(Renderer::Signal::KeyBack);
    ticks(1);
    EXPECT_EQ(g_closed, (std::vector<std::string>{"Shop", "Settings"}));
    EXPECT_FALSE(renderer().asking());
    EXPECT_EQ(TopOpenPage(*app), nullptr);  // an inactive page is not open

    renderer().Post(Renderer::Signal::KeyBack);  // the bare level: a question, no quitting yet
    ticks(1);
    EXPECT_TRUE(renderer().asking());
    double asked = app->time();
    ticks(2);
    EXPECT_EQ(app->time(), asked) << "the game runs on behind the question";
    renderer().Post(Renderer::Signal::KeyBack);  // Escape again: keep playing
    ticks(1);
    EXPECT_FALSE(renderer().asking());
    EXPECT_FALSE(renderer().quitRequested());

    renderer().Post(Renderer::Signal::KeyBack);
    ticks(1);
    renderer().Post(Renderer::Signal::KeyConfirm);  // Enter: quit
    EXPECT_FALSE(play->Tick());
    EXPECT_TRUE(renderer().quitRequested());
}

}  // namespace
