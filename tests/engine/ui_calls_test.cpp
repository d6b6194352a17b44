// Calls wired in data: a button's "onClick" and an event trigger's lists run the named methods of
// the reflection table, with their argument; bad wiring is an error naming the field.
#include <gtest/gtest.h>

#include "engine/core/App.h"
#include "engine/ui/Ui.h"
#include "support/AppFixture.h"
#include "ui_support.h"

using namespace eng;

namespace {

// The scene loader creates the receivers, so they report through this global instead of a pointer
// held by the test. It keeps the order of calls across objects and is cleared in SetUp.
std::vector<std::string> g_calls;

// Has one method for each kind of argument that data can pass: none, integer, float, string, bool
// and object. Each appends its object's name, the method and the argument to g_calls, so a single
// comparison checks target, value and order.
class Receiver : public Component {
public:
    // The strings given here are the names that scene data uses after the dot or in "method".
    static void Reflect(TypeBuilder<Receiver>& t) {
        t.method("Open", &Receiver::Open)
            .method("SetCount", &Receiver::SetCount)
            .method("SetVolume", &Receiver::SetVolume)
            .method("Say", &Receiver::Say)
            .method("Toggle", &Receiver::Toggle)
            .method("Choose", &Receiver::Choose);
    }
    void Open() { g_calls.push_back(object().name() + ".Open"); }
    void SetCount(int n) { g_calls.push_back(object().name() + ".SetCount " + std::to_string(n)); }
    // std::to_string prints six decimals, so 1 is logged as "1.000000".
    void SetVolume(float v) {
        g_calls.push_back(object().name() + ".SetVolume " + std::to_string(v));
    }
    void Say(std::string s) { g_calls.push_back(object().name() + ".Say " + s); }
    void Toggle(bool b) {
        g_calls.push_back(object().name() + ".Toggle " + (b ? "true" : "false"));
    }
    void Choose(Object* o) {
        g_calls.push_back(object().name() + ".Choose " + (o ? o->name() : "null"));
    }
};
ENG_COMPONENT(Receiver)

std::string ButtonScene(const std::string& onClick) {
    // onClick is pasted in as raw JSON, so a test can pass a string, an object, a list or
    // something invalid. The page starts inactive so that a SetActive call has a visible effect,
    // and the chest's id differs from its name so that the log proves the object was found by id.
    return uitest::CanvasScene(
        R"({"id":"btn","name":"Btn","components":[{"type":"RectTransform"},{"type":"Image"},
             {"type":"Button","onClick":)" +
            onClick + R"(}]},
           {"id":"page","name":"Page","active":false,"components":[{"type":"RectTransform"}]})",
        R"({"id":"rx","name":"Rx","components":[{"type":"Receiver"}]},
           {"id":"chest","name":"Chest3"})");
}

class UiCalls : public testsupport::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        g_calls.clear();
    }
    // Looks the button up anew on each call and does not check for null, so use it only while the
    // button exists.
    Button* button() { return FindObject("Canvas/Btn")->GetComponent<Button>(); }
};

TEST_F(UiCalls, AClickRunsEveryDataCallWithItsArgumentThenTheCodeListeners) {
    app->scenes().LoadFromText(ButtonScene(R"([
        "#rx/Receiver.Open",
        {"target":"#rx/Receiver","method":"SetCount","arg":3},
        {"target":"#rx/Receiver","method":"SetVolume","arg":1},
        {"target":"#rx/Receiver","method":"Say","arg":"hi"},
        {"target":"#rx/Receiver","method":"Toggle","arg":true},
        {"target":"#rx/Receiver","method":"Choose","arg":"#chest"},
        {"target":"#page","method":"SetActive","arg":true}])"));
    // Added after the scene's calls were loaded. Its entry must come last in the log.
    button()->onClick.AddListener([] { g_calls.push_back("listener"); });
    ASSERT_TRUE(button()->Click());
    EXPECT_EQ(g_calls, (std::vector<std::string>{
                           "Rx.Open", "Rx.SetCount 3", "Rx.SetVolume 1.000000", "Rx.Say hi",
                           "Rx.Toggle true", "Rx.Choose Chest3", "listener"}));
    // SetActive leaves no entry in g_calls, so its effect is checked on the page itself.
    EXPECT_TRUE(FindObject("Canvas/Page")->activeSelf());
}

TEST_F(UiCalls, ListenersCanBeRemovedAndClicksNeedAnInteractableActiveButton) {
    app->scenes().LoadFromText(ButtonScene(R"("#rx/Receiver.Open")"));
    int a = 0, b = 0;
    int idA = button()->onClick.AddListener([&] { ++a; });
    button()->onClick.AddListener([&] { ++b; });
    // Removal goes by the id that AddListener returned. The listener for b stays, which the counts
    // after the click show.
    button()->onClick.RemoveListener(idA);
    EXPECT_TRUE(button()->Click());
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);

    // The two reasons for refusing a click are tried one at a time: first a button that is not
    // interactable, then an inactive one. Click() returns false for both.
    button()->interactable = false;
    EXPECT_FALSE(button()->Click());
    button()->interactable = true;
    FindObject("Canvas/Btn")->SetActive(false);
    EXPECT_FALSE(button()->Click());
    // One entry for three clicks: the refused ones ran neither the data call nor the listener.
    EXPECT_EQ(g_calls, std::vector<std::string>{"Rx.Open"});

    // Clearing takes the code listeners only: the scene's calls stay.
    FindObject("Canvas/Btn")->SetActive(true);
    // Only the listener for b is counted. The call wired in the scene is not part of this number.
    EXPECT_EQ(button()->onClick.listenerCount(), 1);
    button()->onClick.RemoveAllListeners();
    EXPECT_EQ(button()->onClick.listenerCount(), 0);
    EXPECT_TRUE(button()->Click());
    EXPECT_EQ(b, 1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Rx.Open", "Rx.Open"}));
}

TEST_F(UiCalls, ACallWhoseTargetIsGoneLogsAndTheOthersStillRun) {
    app->scenes().LoadFromText(ButtonScene(
        R"(["#rx/Receiver.Open", {"target":"#page","method":"SetActive","arg":true}])"));
    Destroy(FindObject("Rx"));
    // Runs a frame so that the receiver is gone before the click.
    frame();
    EXPECT_TRUE(button()->Click());
    // The first call finds no target and records nothing, while the second still opens the page.
    EXPECT_TRUE(g_calls.empty());
    EXPECT_TRUE(FindObject("Canvas/Page")->activeSelf());
    bool logged = false;
    // Looks for the failed call by name in the whole log, whatever the level of the line.
    for (auto& l : Log::Lines())
        logged = logged || l.text.find("Receiver.Open") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(UiCalls, BadWiringIsAnErrorNamingTheFieldAndTheProblem) {
    struct Case {
        const char* onClick;
        const char* expectInMessage;
    };
    const Case cases[] = {
        {R"("#rx/Receiver.Close")", "method \"Close\" is not callable on Receiver"},
        {R"({"target":"#rx/Receiver","method":"SetCount"})", "takes an integer"},
        {R"({"target":"#rx/Receiver","method":"SetCount","arg":"three"})", "takes an integer"},
        {R"({"target":"#rx/Receiver","method":"Open","arg":1})", "takes no argument"},
        {R"({"target":"#nobody/Receiver","method":"Open"})", "#nobody"},
        {R"({"target":"#rx/Receiver","method":"Open","when":"later"})", "unknown key \"when\""},
        {R"("Receiver.Open")", "expected a call"},
        {R"({"target":"#page","method":"Destroy","arg":true})", "only SetActive"},
        {R"(42)", "expected a call"},
    };
    // A row passes when loading throws a SceneError whose message holds the file name, the field
    // and the row's own text. The exception is caught inside the loop, so one bad row does not
    // hide the results of the others.
    for (const Case& c : cases) {
        try {
            app->scenes().LoadFromText(ButtonScene(c.onClick), "menu.json");
            // Reached only when the faulty wiring loaded without an error.
            ADD_FAILURE() << "loaded: " << c.onClick;
        } catch (const SceneError& e) {
            std::string m = e.what();
            EXPECT_NE(m.find("menu.json"), std::string::npos) << m;
            EXPECT_NE(m.find("onClick"), std::string::npos) << m;
            EXPECT_NE(m.find(c.expectInMessage), std::string::npos) << m;
        }
    }
}

TEST_F(UiCalls, EventTriggersRunTheirListsOnPointerEvents) {
    app->scenes().LoadFromText(uitest::CanvasScene(
        R"({"name":"Chest","components":[{"type":"RectTransform"},{"type":"Image"},
             {"type":"EventTrigger","pointerDown":["#rx/Receiver.Open"],
              "pointerUp":[{"target":"#rx/Receiver","method":"Say","arg":"up"}],
              "pointerClick":[{"target":"#rx/Receiver","method":"SetCount","arg":7}]}]})",
        R"({"id":"rx","name":"Rx","components":[{"type":"Receiver"}]})"));
    // The press alone runs the pointerDown list. The release over the same object then runs
    // pointerUp before pointerClick.
    app->PressObject(FindObject("Canvas/Chest"));
    EXPECT_EQ(g_calls, std::vector<std::string>{"Rx.Open"});
    app->ReleasePointer();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Rx.Open", "Rx.Say up", "Rx.SetCount 7"}));
}

TEST_F(UiCalls, ACopiedButtonCallsTheCopyOfItsTargetAndKeepsOutsideTargets) {
    app->scenes().LoadFromText(uitest::CanvasScene(
        R"({"id":"card","name":"Card","components":[{"type":"RectTransform"},{"type":"Receiver"}],
             "children":[{"name":"Buy","components":[{"type":"RectTransform"},
               {"type":"Button","onClick":["#card/Receiver.Open","#rx/Receiver.Open"]}]}]})",
        R"({"id":"rx","name":"Rx","components":[{"type":"Receiver"}]})"));
    Object* copy = Instantiate(*FindObject("Canvas/Card"), &FindObject("Canvas")->transform());
    // The copy is renamed so that its entries differ from the original's. The receiver reads its
    // object's name when called, so the new name shows in the log.
    copy->setName("Card2");
    copy->FindChild("Buy")->GetComponent<Button>()->Click();
    // "#card" lies inside the copied tree and now means the copy, while "#rx" lies outside and
    // still means the one shared receiver.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Card2.Open", "Rx.Open"}));
}

TEST_F(UiCalls, AListenerThatDestroysTheButtonsPageEndsTheClickSafely) {
    app->scenes().LoadFromText(ButtonScene(R"(["#rx/Receiver.Open"])"));
    Object* btn = FindObject("Canvas/Btn");
    // The first listener destroys the object whose click is still running. The second must run all
    // the same, and after the next frame the button can no longer be found.
    button()->onClick.AddListener([btn] { Destroy(btn); });
    button()->onClick.AddListener([] { g_calls.push_back("second"); });
    EXPECT_TRUE(button()->Click());
    frame();
    EXPECT_EQ(FindObject("Canvas/Btn"), nullptr);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Rx.Open", "second"}));
}

}  // namespace
