/*
 * Drives the animation state machine through triggers and simulated time, then compares the
 * current state, its clock and the transforms with values worked out from the controller data. One
 * group of tests shares a small controller written inline, whose lengths and keys give the
 * expected numbers. The others load the controllers the game ships, read controllers out of scene
 * text, or feed in broken ones and look at the error message. Positions are checked against a rest
 * pose, the place where the object stood before its clip moved it, so an object must be placed
 * before its animator starts.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/App.h"
#include "support/AppFixture.h"

namespace {

using eng::Animator;
using eng::AnimatorController;
using eng::Vec3;

// Idle is the default; Happy plays once and returns; Die is final; "move" only from Idle.
const char* kController = R"({
  "defaultState": "Idle",
  "parameters": {"distance": 4, "duration": 0.5, "dirX": 1, "dirY": 0},
  "states": {
    "Idle":  {"length": 1, "loop": true},
    "Walk":  {"length": 0.8, "loop": true},
    "Happy": {"length": 1.0, "next": "Idle"},
    "Die":   {"length": 1.0},
    "Sad":   {"length": 1.0, "loop": true},
    "move":  {"length": "$duration", "clip": {"position": {"relative": true, "keys": [
                [0, [0, 0, 0]], ["$duration", ["$dirX*$distance", "$dirY*$distance", 0]]]}}},
    "glow":  {"length": 0.5, "clip": {"active": {"Light": [[0, true], [0.25, false]]}}}
  },
  "transitions": [
    {"trigger": "Walk", "notFrom": "Die", "to": "Walk"},
    {"trigger": "Wlak", "notFrom": "Die", "to": "Walk"},
    {"trigger": "Happy", "notFrom": "Die", "to": "Happy"},
    {"trigger": "Sad", "notFrom": "Die", "to": "Sad"},
    {"trigger": "Die", "to": "Die"},
    {"trigger": "move", "from": ["Idle", "Walk"], "to": "move"},
    {"trigger": "glow", "to": "glow"},
    {"trigger": "Idle", "to": "Idle"}
  ]
})";

// Holds the object under test, its "Light" child and its animator. The pointers stay null until
// make() runs, so a test that builds its own objects must not use them.
class AnimatorTest : public testsupport::AppTest {
protected:
    // The order matters: the object is placed first so that `at` becomes its rest pose, and the
    // child is named "Light" because the "glow" clip switches a child by that name. The closing
    // frame lets the animator start before the test fires a trigger.
    Animator* make(const char* name = "Hero", Vec3 at = {2, 3, 0}) {
        obj = eng::CreateObject(name);
        obj->transform().setLocalPosition(at);
        light = eng::CreateObject("Light", &obj->transform());
        anim = obj->AddComponent<Animator>();
        anim->setController(AnimatorController::FromText(kController, "test"));
        frame();
        return anim;
    }
    // Counts the warnings in the whole log, whatever wrote them, so the number is cumulative
    // within a test: a second bad trigger raises it from 1 to 2.
    int warnings() const {
        int n = 0;
        for (auto& l : eng::Log::Lines())
            n += l.level == eng::LogLevel::Warning;
        return n;
    }
    eng::Object* obj = nullptr;
    eng::Object* light = nullptr;
    Animator* anim = nullptr;
};

TEST_F(AnimatorTest, StartsInTheDefaultStateAndFollowsTriggers) {
    make();
    EXPECT_EQ(anim->currentState(), "Idle");
    anim->SetTrigger("Wlak");
    EXPECT_EQ(anim->currentState(), "Walk");
    EXPECT_EQ(anim->stateTime(), 0.0f);
    advance(0.5f);
    EXPECT_NEAR(anim->stateTime(), 0.5f, 1e-3f);
    // Walk lasts 0.8 s, so 0.5 / 0.8 = 0.625.
    EXPECT_NEAR(anim->normalizedTime(), 0.625f, 1e-3f);
    advance(0.5f);  // looping: time runs on, the fraction wraps
    EXPECT_NEAR(anim->stateTime(), 1.0f, 1e-3f);
    // 1.0 / 0.8 = 1.25 loops, and the whole loop is dropped, leaving 0.25.
    EXPECT_NEAR(anim->normalizedTime(), 0.25f, 1e-3f);
}

// Covers the three outcomes of a known trigger: it enters a state, restarts the state already
// playing, or is ignored because "from" or "notFrom" rules it out.
TEST_F(AnimatorTest, TransitionRulesFromNotFromAndRestart) {
    make();
    anim->SetTrigger("Walk");
    advance(0.3f);
    anim->SetTrigger("Walk");  // the same trigger restarts the state
    EXPECT_EQ(anim->stateTime(), 0.0f);
    // Both Walk triggers count as entries; the start in Idle does not.
    EXPECT_EQ(anim->stateEnterCount(), 2);

    anim->SetTrigger("Sad");
    anim->SetTrigger("move");  // not allowed from Sad: ignored, no warning
    EXPECT_EQ(anim->currentState(), "Sad");
    anim->SetTrigger("Die");
    anim->SetTrigger("Sad");  // Die is final
    anim->SetTrigger("Happy");
    EXPECT_EQ(anim->currentState(), "Die");
    // A trigger that exists but is not allowed from the current state is dropped silently. Only a
    // name missing from the controller warns.
    EXPECT_EQ(warnings(), 0);
    advance(3.0f);  // a state without next or loop holds its end
    EXPECT_EQ(anim->currentState(), "Die");
}

// Happy lasts 1.0 s and names Idle as its next state, so the time beyond its end must be carried
// into Idle rather than lost.
TEST_F(AnimatorTest, ExitTimeReturnsToTheNextStateCarryingTheRest) {
    make();
    anim->SetTrigger("Happy");
    advance(0.9f);
    EXPECT_EQ(anim->currentState(), "Happy");
    advance(0.3f);  // 1.2 s: 0.2 s into Idle
    EXPECT_EQ(anim->currentState(), "Idle");
    EXPECT_NEAR(anim->stateTime(), 0.2f, 0.02f);
}

TEST_F(AnimatorTest, UnknownTriggerWarnsAndChangesNothing) {
    make();
    anim->SetTrigger("Walk");
    advance(0.25f);
    // Taken just before the bad trigger with no time passing in between, so the later comparison
    // can be exact: a restart of Walk would show as 0.
    const float t = anim->stateTime();
    anim->SetTrigger("Fly");
    EXPECT_EQ(anim->currentState(), "Walk");
    EXPECT_EQ(anim->stateTime(), t);
    EXPECT_EQ(anim->stateEnterCount(), 1);
    EXPECT_EQ(anim->pendingTriggerCount(), 0u);
    ASSERT_EQ(warnings(), 1);
    EXPECT_TRUE(eng::Log::Contains(
        "Animator \"Hero\": trigger \"Fly\" does not exist in controller \"test\""));

    anim->setEnabled(false);  // also while disabled: warned, not kept
    anim->SetTrigger("Fly");
    EXPECT_EQ(anim->pendingTriggerCount(), 0u);
    EXPECT_EQ(warnings(), 2);
}

// Disabling is a pause: pose, clock and state stay as they are and known triggers queue up.
// Deactivating the object, tested next, is a reset instead.
TEST_F(AnimatorTest, DisabledAnimatorHoldsItsPoseAndKeepsTriggersForLater) {
    make();
    anim->SetTrigger("move");
    advance(0.25f);
    // Halfway through the 0.5 s move of 4 units, so x is near 4: neither the rest pose nor the
    // end, which makes both a reset and further movement visible.
    const Vec3 held = obj->transform().localPosition();
    const float t = anim->stateTime();
    anim->setEnabled(false);
    advance(1.0f);
    EXPECT_EQ(anim->stateTime(), t);
    EXPECT_EQ(obj->transform().localPosition(), held);
    EXPECT_EQ(anim->currentState(), "move");

    // Two triggers show that the queue keeps them all and in order; applied the other way round
    // they would end in Idle. Enabling empties the queue at once, without waiting for a frame.
    anim->SetTrigger("Idle");
    anim->SetTrigger("Walk");
    EXPECT_EQ(anim->currentState(), "move");
    EXPECT_EQ(anim->pendingTriggerCount(), 2u);
    anim->setEnabled(true);
    EXPECT_EQ(anim->currentState(), "Walk");  // applied in order: Idle, then Walk
    EXPECT_EQ(anim->pendingTriggerCount(), 0u);
    EXPECT_EQ(obj->transform().localPosition(), Vec3(2, 3, 0));  // back at rest outside "move"
}

TEST_F(AnimatorTest, DeactivatingResetsToTheDefaultStateAndRestPose) {
    make();
    anim->SetTrigger("move");
    advance(1.0f);
    // The move ends after 0.5 s and its state has no next one, so the object rests at the last
    // key: 2 + 1 * 4 = 6.
    EXPECT_EQ(obj->transform().localPosition(), Vec3(6, 3, 0));
    anim->setEnabled(false);
    anim->SetTrigger("Walk");  // waiting...
    anim->setEnabled(true);
    anim->SetTrigger("Happy");
    obj->SetActive(false);
    // The reset happens within SetActive(false) itself: state, clock and position are checked
    // before another frame runs.
    EXPECT_EQ(anim->currentState(), "Idle");
    EXPECT_EQ(anim->stateTime(), 0.0f);
    EXPECT_EQ(obj->transform().localPosition(), Vec3(2, 3, 0));
    anim->SetTrigger("Walk");  // dropped while inactive
    obj->SetActive(true);
    // Gives a trigger wrongly kept from the inactive time the chance to show itself before the
    // state is checked.
    frame();
    EXPECT_EQ(anim->currentState(), "Idle");
}

// Clip keys are expressions over parameters, so one "move" state serves different directions and
// distances. Changing state must also undo what the previous clip did, both to the object and to
// its children.
TEST_F(AnimatorTest, ClipsMoveByParametersAndSwitchChildren) {
    make();
    // A parameter reads as the controller's until the animator sets its own; unknown ones are 0.
    EXPECT_EQ(anim->parameter("distance"), 4);
    EXPECT_EQ(anim->parameter("nothing"), 0);
    EXPECT_TRUE(anim->HasState("glow"));
    EXPECT_FALSE(anim->HasState("Glow"));
    // Set before the trigger so that the whole move uses them: straight down by 10 units instead
    // of right by 4.
    anim->setParameter("dirX", 0);
    anim->setParameter("dirY", -1);
    anim->setParameter("distance", 10);
    EXPECT_EQ(anim->parameter("distance"), 10);
    anim->SetTrigger("move");
    advance(0.25f);
    // Half of the 0.5 s has passed, so half of the 10 units: 3 - 5 = -2.
    EXPECT_NEAR(obj->transform().localPosition().y, 3 - 5, 0.05f);
    advance(0.5f);
    EXPECT_EQ(obj->transform().localPosition(), Vec3(2, -7, 0));

    // Play enters a state by name without a transition. "glow" has no position track, so the
    // object returns to its rest pose at once.
    anim->Play("glow");
    EXPECT_EQ(obj->transform().localPosition(), Vec3(2, 3, 0));
    EXPECT_TRUE(light->activeSelf());
    advance(0.3f);
    // 0.3 s is past the key at 0.25 s that switches the child off.
    EXPECT_FALSE(light->activeSelf());
    anim->SetTrigger("Idle");  // a state that leaves the child alone puts it back
    EXPECT_TRUE(light->activeSelf());
}

// The controllers shipped for the game's objects answer every trigger their objects receive.
TEST_F(AnimatorTest, ShippedControllersAnswerTheirTriggers) {
    // One row per shipped controller. The trigger names, odd spellings included, must match the
    // controller data exactly, so renaming one there breaks its row here. Rows without triggers
    // check only that the controller loads and which state it starts in.
    struct Case {
        const char* controller;
        const char* defaultState;
        std::vector<std::string> triggers;
    };
    const Case cases[] = {
        {"Hero", "Idle", {"Wlak", "Walk", "Idle", "Happy", "Jump", "Fall", "Die"}},
        {"Girl", "Idel", {"Idel", "Idel1", "Idel2", "Idle", "Walk", "Happy", "Jump", "Sad", "Die"}},
        {"Enemy", "Idle", {"Idle", "Walk", "Happy", "Jump", "Die"}},
        {"Pin", "Idle", {"move", "lock"}},
        {"LiftArrow", "Idle", {"Up", "Down"}},
        {"Lift", "Idle", {}},
        {"Chest", "Closed", {"Open"}},
        {"PulseButton", "Pulse", {}},
    };
    for (const auto& c : cases) {
        std::shared_ptr<const AnimatorController> ctl;
        ASSERT_NO_THROW(ctl = AnimatorController::Load(c.controller)) << c.controller;
        EXPECT_EQ(ctl->defaultState(), c.defaultState) << c.controller;
        for (auto& t : c.triggers)
            EXPECT_TRUE(ctl->hasTrigger(t)) << c.controller << " " << t;
    }
    // Characters stay dead.
    auto* girl = eng::CreateObject("Girl")->AddComponent<Animator>();
    girl->setController(AnimatorController::Load("Girl"));
    frame();
    girl->SetTrigger("Die");
    girl->SetTrigger("Sad");
    EXPECT_EQ(girl->currentState(), "Die");
}

TEST_F(AnimatorTest, PinControllerSlidesOutOrWigglesByData) {
    auto* pin = eng::CreateObject("Pin");
    pin->transform().setLocalPosition({1, 1, 0});
    auto* a = pin->AddComponent<Animator>();
    // Fills the component's data fields directly, before the first frame, instead of calling
    // setController and setParameter.
    a->controller.controller = AnimatorController::Load("Pin");
    a->parameters.values = {{"dirX", -1}, {"dirY", 0}, {"distance", 3}, {"duration", 0.5f}};
    frame();

    a->SetTrigger("lock");
    advance(0.1f);
    // "lock" turns the pin without shifting it, so the rotation must differ from rest while the
    // position stays exact.
    EXPECT_FALSE(pin->transform().localRotation().approx(eng::Quat::Identity(), 1e-5f));
    EXPECT_EQ(pin->transform().localPosition(), Vec3(1, 1, 0));
    advance(0.4f);
    EXPECT_EQ(a->currentState(), "Idle");
    EXPECT_TRUE(pin->transform().localRotation().approx(eng::Quat::Identity()));

    a->SetTrigger("move");
    advance(0.6f);
    // 1 + (-1) * 3 = -2 along x, with y untouched because dirY is 0.
    EXPECT_EQ(pin->transform().localPosition(), Vec3(-2, 1, 0));
    a->SetTrigger("lock");  // a pulled pin stays out
    advance(0.5f);
    EXPECT_EQ(a->currentState(), "move");
    EXPECT_EQ(pin->transform().localPosition(), Vec3(-2, 1, 0));
}

// The "controller" field takes either the name of a shipped controller or a whole controller
// object. Pin uses the first form and rises from 5 to 5 + 1 * 2 = 7 within 0.2 s; Box uses the
// second.
TEST_F(AnimatorTest, SceneFilesNameOrInlineTheController) {
    app->scenes().LoadFromText(R"({"objects": [
        {"id": "p", "name": "Pin", "position": [0, 5, 0], "components": [
            {"type": "Animator", "controller": "Pin",
             "parameters": {"dirX": 0, "dirY": 1, "distance": 2, "duration": 0.2}}]},
        {"id": "b", "name": "Box", "components": [
            {"type": "Animator", "controller": {"defaultState": "Shut",
               "states": {"Shut": {}, "Open": {}},
               "transitions": [{"trigger": "Open", "to": "Open"}]}}]}
    ]})",
                               "levels/anim.json");
    auto* pin = eng::FindObject("Pin");
    auto* box = eng::FindObject("Box");
    ASSERT_TRUE(pin && box);
    pin->GetComponent<Animator>()->SetTrigger("move");
    box->GetComponent<Animator>()->SetTrigger("Open");
    advance(0.3f);
    EXPECT_EQ(pin->transform().position(), Vec3(0, 7, 0));
    EXPECT_EQ(box->GetComponent<Animator>()->currentState(), "Open");
}

// An error must name both its source and the spot in the data, so that whoever edits a controller
// can find the mistake. Misspelled keys such as "lenght" are refused too, not skipped.
TEST_F(AnimatorTest, BadControllersAreClearErrors) {
    struct Case {
        const char* json;
        const char* says;
    };
    const Case cases[] = {
        {R"({"states": {}})", "states"},
        {R"({"states": {"A": {}}, "defaultState": "B"})", "defaultState"},
        {R"({"states": {"A": {"next": "Z"}}})", "state \"A\".next"},
        {R"({"states": {"A": {}}, "transitions": [{"trigger": "t", "to": "Q"}]})",
         "transitions[0].to"},
        {R"({"states": {"A": {}}, "transitions": [{"trigger": "t", "from": "Q", "to": "A"}]})",
         "transitions[0].from"},
        {R"({"states": {"A": {"clip": {"position": {"keys": [[0, [1, 2]]]}}}}})",
         "state \"A\".clip.position key 0"},
        {R"({"states": {"A": {"clip": {"wobble": {}}}}})", "clip.wobble"},
        {R"({"states": {"A": {"length": "$x*"}}})", "state \"A\".length"},
        {R"({"states": {"A": {"lenght": 1}}})", "lenght"},
        {R"({"states": )", "parse"},
    };
    for (const auto& c : cases) {
        // Stays empty when nothing is thrown, so a bad controller that loads without complaint
        // fails both searches below.
        std::string message;
        try {
            AnimatorController::FromText(c.json, "bad.json");
        } catch (const std::runtime_error& e) {
            message = e.what();
        }
        EXPECT_NE(message.find("bad.json"), std::string::npos) << c.json << " -> " << message;
        EXPECT_NE(message.find(c.says), std::string::npos) << c.json << " -> " << message;
    }

    // A controller name that cannot be resolved surfaces as a scene error, which must give the
    // scene file, the field and the name asked for.
    std::string sceneError;
    try {
        app->scenes().LoadFromText(
            R"({"objects": [{"id": "p", "name": "Pin", "components": [
                {"type": "Animator", "controller": "NoSuchController"}]}]})",
            "levels/bad.json");
    } catch (const eng::SceneError& e) {
        sceneError = e.what();
    }
    EXPECT_NE(sceneError.find("levels/bad.json"), std::string::npos) << sceneError;
    EXPECT_NE(sceneError.find("controller"), std::string::npos) << sceneError;
    EXPECT_NE(sceneError.find("NoSuchController"), std::string::npos) << sceneError;
}

}  // namespace

namespace {

// A copy shares no run-time state with its original: a trigger on one leaves the other in Idle and
// in place.
TEST_F(AnimatorTest, CopiesKeepTheirOwnStateAndRestPose) {
    make("Pin", {1, 0, 0});
    eng::Object* copy = eng::Instantiate(*obj);
    // Moving the copy while it is inactive makes its new place the rest pose when it is activated
    // again. With the old pose kept, the copy would jump back to y = 0.
    copy->SetActive(false);
    copy->transform().setLocalPosition({1, 10, 0});  // moved while inactive: its new rest pose
    copy->SetActive(true);
    frame();
    auto* copyAnim = copy->GetComponent<Animator>();
    ASSERT_NE(copyAnim, nullptr);
    anim->SetTrigger("move");
    advance(0.25f);
    EXPECT_EQ(copyAnim->currentState(), "Idle");
    EXPECT_EQ(copy->transform().localPosition(), Vec3(1, 10, 0));
    copyAnim->SetTrigger("move");
    advance(0.6f);
    // The relative clip adds 4 to each object's own rest pose: the copy goes from (1, 10) to (5,
    // 10), the original from (1, 0) to (5, 0).
    EXPECT_EQ(copy->transform().localPosition(), Vec3(5, 10, 0));
    EXPECT_EQ(obj->transform().localPosition(), Vec3(5, 0, 0));
}

}  // namespace
