// The engine's lifecycle, scheduled calls, routines, references, copies and scene loads.
#include <gtest/gtest.h>

#include "engine/core/App.h"
#include "engine/core/Static.h"
#include "support/AppFixture.h"

using namespace eng;

namespace {

// Shared log that most of these tests judge the engine by: the handlers, methods and routines of
// the probe components append names to it while the engine runs, and a test then compares the
// whole sequence, so both a missing call and a call out of order fail. It is global because the
// events of several objects must land in one order. Whatever a test does not want to see has to be
// drained before the step it checks.
std::vector<std::string> g_events;
bool g_recordFrameHooks = true;  // off where only other events matter
void Record(const std::string& s) {
    g_events.push_back(s);
}
// Gates just the three per-frame handlers of Probe. Awake, OnEnable, Start, OnDisable, OnDestroy,
// Ping and the routine steps go through Record and are logged whatever the flag says.
void RecordFrameHook(const std::string& s) {
    if (g_recordFrameHooks) g_events.push_back(s);
}

// Component that turns each engine callback into a "label.Handler" entry. The label is read when
// the handler runs, so one component can appear under two names: "p.Awake" before its label is
// assigned, "late.Start" afterwards.
class Probe : public Component {
public:
    std::string label = "p";
    // Both references are reflected, so scene text can fill them with "#id" or "#id/Probe", and
    // the copy test can follow where they point after Instantiate.
    Ref<Object> other;
    Ref<Probe> buddy;
    int calls = 0;
    // Has to be set while the object is still inactive, because adding the component to an active
    // object runs Awake before the caller gets the pointer back.
    bool deactivateSelfInAwake = false;

    // Position as seen inside Awake. It tells an object placed before its creation handlers from
    // one moved afterwards, which the final position could not.
    Vec3 awakePosition;
    void Awake() override {
        awakePosition = transform().position();
        Record(label + ".Awake");
        if (deactivateSelfInAwake) object().SetActive(false);
    }
    void OnEnable() override { Record(label + ".OnEnable"); }
    void Start() override { Record(label + ".Start"); }
    void Update() override { RecordFrameHook(label + ".Update"); }
    void FixedUpdate() override { RecordFrameHook(label + ".FixedUpdate"); }
    void LateUpdate() override { RecordFrameHook(label + ".LateUpdate"); }
    void OnDisable() override { Record(label + ".OnDisable"); }
    void OnDestroy() override { Record(label + ".OnDestroy"); }

    void Ping() {
        ++calls;
        Record(label + ".Ping");
    }
    // Schedules a delay-0 call from inside a scheduled call, the case where a scheduler that
    // drained its queue until empty would run Ping within the same phase.
    void PingAgainNow() {
        Record(label + ".PingAgainNow");
        Invoke("Ping", 0);
    }
    // Three segments split by two kinds of wait. Each one logs on entry, so the log shows in which
    // frame the routine was resumed.
    Routine Steps() {
        Record(label + ".step1");
        co_await WaitForSeconds(0.5f);
        Record(label + ".step2");
        co_await NextFrame{};
        Record(label + ".step3");
    }
    // Has no end of its own, so it disappears only when something stops it. The calls count is one
    // for the first segment plus one per resumption.
    Routine Forever() {
        while (true) {
            ++calls;
            co_await NextFrame{};
        }
    }

    // The strings here are the names that scene text and Invoke use. A method missing from this
    // list cannot be scheduled by name, even though it exists in C++.
    static void Reflect(TypeBuilder<Probe>& t) {
        t.field("label", &Probe::label)
            .field("other", &Probe::other)
            .field("buddy", &Probe::buddy)
            .method("Ping", &Probe::Ping)
            .method("PingAgainNow", &Probe::PingAgainNow);
    }
};
ENG_COMPONENT(Probe)

Static<int> g_counter{7};
// Filled by one App and expected to read empty in the next; see
// StartingAnAppResetsClassLevelValues.
StaticRef<Probe> g_slot;

class CoreTest : public testsupport::AppTest {
protected:
    // Builds the App itself instead of calling the base SetUp, because contentRoot must be changed
    // before the options are moved into the constructor. Clearing the log first drops anything
    // that tearing down the previous test's App recorded.
    void SetUp() override {
        g_events.clear();
        g_recordFrameHooks = true;
        auto o = testsupport::DefaultOptions();
        o.contentRoot = std::string(LATCHWORKS_SOURCE_DIR) + "/tests/engine/data";
        app = std::make_unique<App>(std::move(o));
    }
    // The active flag is set before the component is added, so with active = false no handler runs
    // here. With active = true, Awake and OnEnable have already run when the label is assigned and
    // are logged as "p.", which is why tests usually run a frame and call take() before they start
    // checking.
    Probe* make(const std::string& name, bool active = true) {
        Object* o = CreateObject(name);
        o->SetActive(active);
        auto* p = o->AddComponent<Probe>();
        p->label = name;
        return p;
    }
    // Returns the events since the previous call and empties the log. Called without using the
    // result, it discards set-up events.
    std::vector<std::string> take() {
        auto e = g_events;
        g_events.clear();
        return e;
    }
};

using Events = std::vector<std::string>;

TEST_F(CoreTest, CreationAndActivationInterleavePerComponentThenStartBeforeFirstUpdate) {
    app->scenes().LoadFromText(R"({"objects":[
        {"name":"A","components":[{"type":"Probe","label":"a1"},{"type":"Probe","label":"a2"}]},
        {"name":"B","components":[{"type":"Probe","label":"b","enabled":false}]},
        {"name":"C","active":false,"components":[{"type":"Probe","label":"c"}]}]})");
    // Every creation of a loaded scene runs before any first-frame call; disabled components are
    // created but not activated; inactive objects are not created.
    EXPECT_EQ(take(), (Events{"a1.Awake", "a1.OnEnable", "a2.Awake", "a2.OnEnable", "b.Awake"}));
    // Both Start calls come before the first FixedUpdate, not merely before Update. The disabled b
    // and the inactive c add nothing, and 0.02 s is expected to hold exactly one fixed step.
    frame(0.02f);
    EXPECT_EQ(take(), (Events{"a1.Start", "a2.Start", "a1.FixedUpdate", "a2.FixedUpdate",
                              "a1.Update", "a2.Update", "a1.LateUpdate", "a2.LateUpdate"}));
}

TEST_F(CoreTest, ObjectCreatedDuringFrameStartsBeforeFrameEndsAndUpdatesNextFrame) {
    struct Spawner : Component {
        void Update() override {
            // Without this guard every frame would spawn another object, and the second frame's
            // events would include a new Awake, OnEnable and Start.
            if (done) return;
            done = true;
            Object* o = CreateObject("late");
            o->AddComponent<Probe>()->label = "late";
        }
        bool done = false;
    };
    CreateObject("s")->AddComponent<Spawner>();
    frame(0.01f);
    Events e = take();
    EXPECT_EQ(e, (Events{"p.Awake", "p.OnEnable", "late.Start"}));  // label set after Awake
    frame(0.01f);
    EXPECT_EQ(take(), (Events{"late.FixedUpdate", "late.Update", "late.LateUpdate"}));
}

// Walks one parent and child through each combination of own flag and parent state. The child's
// own flag can be true while activeInHierarchy is false, and its Awake is delayed until both are
// active for the first time.
TEST_F(CoreTest, ActivationCascadesThroughOwnFlagsAndDestroyOnlyForOnceActive) {
    Probe* parent = make("parent");
    Probe* child = make("child", false);
    child->transform().SetParent(&parent->transform());
    Probe* never = make("never", false);
    frame();
    take();
    parent->object().SetActive(false);
    EXPECT_EQ(take(), (Events{"parent.OnDisable"}));  // the child was never active
    child->object().SetActive(true);
    EXPECT_TRUE(take().empty());  // its parent is inactive
    EXPECT_FALSE(child->object().activeInHierarchy());
    parent->object().SetActive(true);
    EXPECT_EQ(take(), (Events{"parent.OnEnable", "child.Awake", "child.OnEnable"}));
    // Destroy only marks the objects: a reference taken after the call still reads as set, and it
    // empties once the frame has run.
    Destroy(&parent->object());
    Destroy(&never->object());
    Ref<Probe> ref(child);
    EXPECT_TRUE(ref);
    frame();
    Events e = take();
    // never.* absent: an object that was never active gets no destruction handler.
    EXPECT_EQ(std::count(e.begin(), e.end(), "never.OnDestroy"), 0);
    // Checks presence, not order, so the order of destruction handlers between parent and child is
    // not fixed by this test.
    EXPECT_NE(std::find(e.begin(), e.end(), "child.OnDestroy"), e.end());
    EXPECT_NE(std::find(e.begin(), e.end(), "parent.OnDisable"), e.end());
    EXPECT_FALSE(ref);  // checked references read as empty
}

// Both probes are added while the object is inactive, so SetActive(true) has to run the handlers
// of both in turn. The first Awake switches the object off, after which neither its own OnEnable
// nor the second probe's Awake may follow.
TEST_F(CoreTest, HandlerThatDeactivatesItsObjectStopsTheCascade) {
    Object* o = CreateObject("o");
    o->SetActive(false);
    auto* p = o->AddComponent<Probe>();
    p->deactivateSelfInAwake = true;
    o->AddComponent<Probe>()->label = "second";
    o->SetActive(true);
    EXPECT_EQ(take(), (Events{"p.Awake"}));
    EXPECT_FALSE(o->activeInHierarchy());
}

// Frames here last 1/60 s. Ping is due at 0.5 s: two frames plus 0.4 s make about 0.43 s, so the
// count is still 1 from the nested call, and another 0.1 s makes about 0.53 s, so it becomes 2.
TEST_F(CoreTest, ScheduledCallsRunOnTimeSurviveDeactivationAndNeverInsideTheirCall) {
    g_recordFrameHooks = false;
    Probe* p = make("p");
    frame();
    take();
    p->Invoke("Ping", 0.5f);
    p->Invoke("PingAgainNow", 0);
    p->object().SetActive(false);  // a pending call survives deactivation
    // Discards the OnDisable that the deactivation just logged.
    take();
    frame();
    EXPECT_EQ(take(), (Events{"p.PingAgainNow"}));  // its delay-0 call waits for the next frame
    frame();
    EXPECT_EQ(take(), (Events{"p.Ping"}));
    advance(0.4f);
    EXPECT_EQ(p->calls, 1);
    advance(0.1f);
    EXPECT_EQ(p->calls, 2);  // 0.5 s after scheduling
    EXPECT_FALSE(p->IsInvoking("Ping"));

    p->Invoke("Ping", 1);
    EXPECT_TRUE(p->IsInvoking("Ping"));
    p->CancelInvoke("Ping");
    // Runs past the 1 s at which the cancelled call would have been due, so an unchanged count
    // proves the cancellation.
    advance(1.5f);
    EXPECT_EQ(p->calls, 2);

    p->Invoke("Ping", 0.2f);
    Destroy(&p->object());
    advance(0.5f);  // destroyed with its object: nothing runs, nothing crashes
}

TEST_F(CoreTest, UnknownMethodIsLoggedOnceWithClassAndName) {
    Probe* p = make("p");
    p->Invoke("NoSuch", 0);
    p->Invoke("NoSuch", 1);
    frame();
    EXPECT_EQ(Log::Count("Invoke: Probe has no method \"NoSuch\" callable by name"), 1);
}

// b schedules first although a was created first, so the expected result cannot come from creation
// order.
TEST_F(CoreTest, ScheduledCallsAtTheSameTimeRunInSchedulingOrder) {
    g_recordFrameHooks = false;
    Probe* a = make("a");
    Probe* b = make("b");
    frame();
    take();
    b->Invoke("Ping", 0.1f);
    a->Invoke("Ping", 0.1f);
    advance(0.2f);
    EXPECT_EQ(take(), (Events{"b.Ping", "a.Ping"}));
}

TEST_F(CoreTest, RoutinesRunTheirFirstSegmentAtOnceAndBelongToTheirHost) {
    g_recordFrameHooks = false;
    Probe* host = make("host");
    Probe* owner = make("owner");
    frame();
    take();
    host->StartRoutine(owner->Steps());  // defined by owner, run by host
    EXPECT_EQ(take(), (Events{"owner.step1"}));
    advance(0.45f);
    EXPECT_TRUE(take().empty());
    int frames = 0;
    // Looks at g_events directly, since take() would consume the event being waited for. The limit
    // of 20 frames makes a lost routine fail the next check instead of hanging the test.
    while (g_events.empty() && frames++ < 20)
        frame();
    EXPECT_EQ(take(), (Events{"owner.step2"}));
    // One frame had passed when the routine started, so its wait ends at 1/60 + 0.5 s. The
    // tolerance of one frame allows for resumption falling on a frame boundary.
    EXPECT_NEAR(app->time(), 0.5 + 1.0 / 60, 1.0 / 60 + 1e-6);
    owner->StopAllRoutines();  // stopping reaches only routines the stopper hosts
    frame();
    EXPECT_EQ(take(), (Events{"owner.step3"}));
}

TEST_F(CoreTest, RoutineStopsWithHostDeactivationButNotWithDisabling) {
    Probe* host = make("host");
    frame();
    host->StartRoutine(host->Forever());
    EXPECT_EQ(host->calls, 1);
    host->setEnabled(false);
    // 0.05 s is three frames of 1/60 s, which takes the count from 1 to 4.
    advance(0.05f);
    EXPECT_EQ(host->calls, 4);  // three more frames
    host->object().SetActive(false);
    host->object().SetActive(true);
    advance(0.05f);
    EXPECT_EQ(host->calls, 4);
    // Switching the object off removed the routine rather than pausing it, so switching it on
    // again has nothing to resume.
    EXPECT_EQ(app->routineCount(), 0u);
}

TEST_F(CoreTest, RoutineOnInactiveObjectDoesNothingAndIsLogged) {
    Probe* host = make("host", false);
    RoutineHandle h = host->StartRoutine(host->Forever());
    EXPECT_FALSE(h);
    // Zero means that not even the segment before the first co_await ran: calling Forever() merely
    // creates the routine, and StartRoutine is what begins it.
    EXPECT_EQ(host->calls, 0);
    // Must be an ASSERT, because back() on an empty list is undefined behaviour.
    ASSERT_FALSE(Log::Lines().empty());
    EXPECT_NE(Log::Lines().back().text.find("inactive object \"host\""), std::string::npos);
}

// The routine's body uses its definer's members, so resuming it after owner is gone would write to
// a destroyed Probe. The host is still alive here, so the host check alone would not end it.
TEST_F(CoreTest, RoutineWhoseDefinerIsDestroyedIsDroppedAtItsNextResumption) {
    Probe* host = make("host");
    Probe* owner = make("owner");
    frame();
    host->StartRoutine(owner->Forever());
    EXPECT_EQ(owner->calls, 1);
    Destroy(&owner->object());
    frame();  // destroyed at the end of this frame
    advance(0.1f);
    EXPECT_EQ(app->routineCount(), 0u);
}

TEST_F(CoreTest, StopRoutineByHandle) {
    Probe* host = make("host");
    frame();
    RoutineHandle h = host->StartRoutine(host->Forever());
    Probe* other = make("other");
    other->StopRoutine(h);  // not its host: no effect
    frame();
    // The count is 1 from the start plus 1 from this frame, so the attempt by other changed
    // nothing.
    EXPECT_EQ(host->calls, 2);
    host->StopRoutine(h);
    frame();
    EXPECT_EQ(host->calls, 2);
}

TEST_F(CoreTest, DelayedDestroyHappensEvenIfDeactivatedMeanwhile) {
    Probe* p = make("p");
    Ref<Object> ref(&p->object());
    Destroy(&p->object(), 0.5f);
    advance(0.2f);
    p->object().SetActive(false);
    EXPECT_TRUE(ref);
    // 0.2 + 0.35 s passes the 0.5 s delay, counted from the Destroy call and not restarted by the
    // deactivation.
    advance(0.35f);
    EXPECT_FALSE(ref);
}

// The template holds a reference out of its tree (to Outside), one down to its child and one from
// the child back up to the root. In the copy the first must still point at Outside, while the
// other two must point at the copy's own objects.
TEST_F(CoreTest, CopiesRemapInnerReferencesAndKeepOuterOnes) {
    app->scenes().LoadFromText(R"({"objects":[
        {"id":"outside","name":"Outside"},
        {"id":"tpl","name":"Tpl","active":false,"components":[
            {"type":"Probe","label":"tpl","other":"#outside","buddy":"#kid/Probe"}],
         "children":[{"id":"kid","name":"Kid","components":[{"type":"Probe","label":"kid","other":"#tpl"}]}]}]})");
    take();
    Object* tpl = FindObject("Tpl");
    ASSERT_TRUE(tpl);
    Object* copy = Instantiate(*tpl);
    EXPECT_FALSE(copy->activeSelf());  // keeps the template's active flag
    EXPECT_TRUE(take().empty());
    auto* cp = copy->GetComponent<Probe>();
    Object* kid = copy->FindChild("Kid");
    ASSERT_TRUE(kid);
    EXPECT_EQ(cp->other.get(), FindObject("Outside"));
    EXPECT_EQ(cp->buddy.get(), kid->GetComponent<Probe>());
    EXPECT_EQ(kid->GetComponent<Probe>()->other.get(), copy);
    copy->SetActive(true);
    // The labels are copied before Awake runs, so the copy logs under the template's names and not
    // under the default "p".
    EXPECT_EQ(take(), (Events{"tpl.Awake", "tpl.OnEnable", "kid.Awake", "kid.OnEnable"}));

    tpl->SetActive(true);
    take();
    Object* active = Instantiate(*tpl, Vec3{1, 2, 0}, Quat::Identity());
    EXPECT_EQ(take().size(), 4u);  // creation and activation before the copy call returns
    EXPECT_EQ(active->transform().position(), (Vec3{1, 2, 0}));
    EXPECT_EQ(active->GetComponent<Probe>()->awakePosition, (Vec3{1, 2, 0}));  // placed first
}

TEST_F(CoreTest, SceneLoadReplacesAtNextFrameKeepsSurvivorsAndNotifies) {
    app->scenes().LoadFromText(
        R"({"objects":[{"name":"Old","components":[{"type":"Probe","label":"old"}]},
                                              {"name":"Keep","components":[{"type":"Probe","label":"keep"}]}]})");
    DontDestroyOnLoad(FindObject("Keep"));
    // Differs from the initial 7, so a scene load that wrongly reset class-level values would
    // show.
    g_counter = 3;
    int notified = 0;
    app->scenes().SubscribeLoaded(
        [&](Scene& s, int) { notified += s.name() == "Example" ? 1 : 0; });
    frame();
    take();
    app->scenes().LoadScene("Example");
    // LoadScene has only queued the change; the old scene stays usable for the rest of the current
    // frame.
    EXPECT_TRUE(FindObject("Old"));
    frame();
    EXPECT_FALSE(FindObject("Old"));
    EXPECT_TRUE(FindObject("Keep"));
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(static_cast<int>(g_counter), 3);  // class-level values survive loads
    Events e = take();
    EXPECT_NE(std::find(e.begin(), e.end(), "old.OnDestroy"), e.end());
    EXPECT_EQ(std::find(e.begin(), e.end(), "keep.OnDisable"), e.end());
}

TEST_F(CoreTest, AsyncLoadReportsProgressThenCompletes) {
    auto op = app->scenes().LoadSceneAsync("Example");
    EXPECT_EQ(app->scenes().LoadSceneAsync("Example"), op);  // a duplicate request joins it
    // Starts below zero so that a first progress of 0 passes the comparison.
    float last = -1;
    int frames = 0;
    while (!op->isDone() && frames < 100) {
        frame();
        EXPECT_GE(op->progress(), last);
        last = op->progress();
        ++frames;
    }
    EXPECT_TRUE(op->isDone());
    // At least three frames must go by, which shows the load is spread out rather than completed
    // in one go.
    EXPECT_GT(frames, 2);
    EXPECT_EQ(app->scene().name(), "Example");
}

// Plain TEST, since the fixture would keep an App of its own alive. The inner scope destroys the
// first App before the second is built, and starting the second must bring the counter from 99
// back to 7 and empty the slot.
TEST(CoreApp, StartingAnAppResetsClassLevelValues) {
    {
        App a(testsupport::DefaultOptions());
        g_counter = 99;
        Object* o = CreateObject("x");
        g_slot = o->AddComponent<Probe>();
        EXPECT_TRUE(g_slot);
    }
    App b(testsupport::DefaultOptions());
    EXPECT_EQ(static_cast<int>(g_counter), 7);
    EXPECT_FALSE(g_slot);
}

TEST_F(CoreTest, TransformsComposeAndReparentKeepingTheWorldPose) {
    Object* a = CreateObject("a");
    Object* b = CreateObject("b");
    a->transform().setLocalPosition({1, 0, 0});
    a->transform().setLocalRotation(Quat::Euler(0, 0, 90));
    a->transform().setLocalScale({2, 2, 2});
    b->transform().setLocalPosition({0, 1, 0});
    // b stays at world (0, 1, 0), so its local position has to become (0.5, 0.5, 0): the offset
    // (-1, 1) from a, turned back by 90 degrees and halved.
    b->transform().SetParent(&a->transform());  // keeps world pose
    EXPECT_NEAR(b->transform().position().x, 0, 1e-5);
    EXPECT_NEAR(b->transform().position().y, 1, 1e-5);
    b->transform().SetParent(&a->transform(), false);
    // Leaves the parent without converting the pose, so that the next local position is set on a
    // root.
    b->transform().SetParent(nullptr, false);
    b->transform().setLocalPosition({1, 0, 0});
    b->transform().SetParent(&a->transform(), false);  // keeps local pose
    // Local (1, 0, 0) is scaled to 2, turned by 90 degrees to (0, 2, 0) and added to a's (1, 0,
    // 0), giving (1, 2, 0).
    Vec3 w = b->transform().position();
    EXPECT_NEAR(w.x, 1, 1e-5);
    EXPECT_NEAR(w.y, 2, 1e-5);
    EXPECT_EQ(FindObject("a/b"), b);
    Vec3 e = Quat::Euler(0, -180, 0).eulerAngles();
    EXPECT_NEAR(e.y, 180, 1e-3);
    // Compared with approx because -180 and 180 degrees about y are the same rotation, though
    // their quaternions have opposite signs.
    EXPECT_TRUE(Quat::Euler(e).approx(Quat::Euler(0, -180, 0)));
    Vec3 e2 = Quat::Euler(30, 40, 50).eulerAngles();
    EXPECT_NEAR(e2.x, 30, 1e-3);
    EXPECT_NEAR(e2.y, 40, 1e-3);
    EXPECT_NEAR(e2.z, 50, 1e-3);
}

TEST_F(CoreTest, SiblingIndexFollowsTheParentsChildOrder) {
    Object* parent = CreateObject("parent");
    Object* first = CreateObject("first");
    Object* second = CreateObject("second");
    first->transform().SetParent(&parent->transform());
    second->transform().SetParent(&parent->transform());
    EXPECT_EQ(first->transform().GetSiblingIndex(), 0);
    EXPECT_EQ(second->transform().GetSiblingIndex(), 1);
    first->transform().SetParent(nullptr);
    EXPECT_EQ(second->transform().GetSiblingIndex(), 0) << "the gap closes";
    EXPECT_EQ(first->transform().GetSiblingIndex(), 0) << "a root";
}

// World poses are kept between reads: a change anywhere up the chain reaches every descendant
// (also one read in between, and one below a part of the tree already waiting to be read
// again), and a pose version moves only with its own chain.
TEST_F(CoreTest, KeptWorldPosesFollowEveryChangeUpTheChain) {
    Object* root = CreateObject("root");
    Object* mid = CreateObject("mid", &root->transform());
    Object* leaf = CreateObject("leaf", &mid->transform());
    Object* other = CreateObject("other", &root->transform());
    leaf->transform().setLocalPosition({1, 0, 0});
    EXPECT_NEAR(leaf->transform().position().x, 1, 1e-6);
    const uint64_t otherVersion = other->transform().poseVersion();
    const uint64_t leafVersion = leaf->transform().poseVersion();

    mid->transform().setLocalPosition({0, 2, 0});    // mid and leaf stale, nothing read
    root->transform().setLocalPosition({10, 0, 0});  // reaches leaf through a stale mid
    EXPECT_NEAR(leaf->transform().position().x, 11, 1e-6);
    EXPECT_NEAR(leaf->transform().position().y, 2, 1e-6);
    EXPECT_GT(leaf->transform().poseVersion(), leafVersion);
    EXPECT_GT(other->transform().poseVersion(), otherVersion);  // its parent moved

    const uint64_t before = other->transform().poseVersion();
    leaf->transform().setLocalPosition({3, 0, 0});
    EXPECT_EQ(other->transform().poseVersion(), before);  // a cousin's move is not its change
    root->transform().setLocalScale({2, 2, 2});
    // Root at 10 with scale 2 puts the leaf's local x of 3 at 10 + 2 * 3.
    EXPECT_NEAR(leaf->transform().position().x, 10 + 6, 1e-5);
    EXPECT_NEAR(leaf->transform().lossyScale().y, 2, 1e-6);
    // The leaf keeps its local (3, 0, 0), and other sits at the root's origin, so x is unchanged
    // while the path to it is new. Turning other by 90 degrees then moves those 6 units from x to
    // y.
    leaf->transform().SetParent(&other->transform(), false);
    EXPECT_NEAR(leaf->transform().position().x, 10 + 6, 1e-5);
    other->transform().setLocalRotation(eng::Quat::Euler(0, 0, 90));
    EXPECT_NEAR(leaf->transform().position().y, 6, 1e-4);
    EXPECT_NEAR(leaf->transform().rotation().eulerAngles().z, 90, 1e-3);
}

TEST_F(CoreTest, SeededRandomRepeatsPerApp) {
    float first = Random::Range(0.0f, 100.0f);
    // Ends the first App before the next one is built. Both values are the first draw the test
    // makes from a new App, so they must match exactly.
    app.reset();
    app = std::make_unique<App>(testsupport::DefaultOptions());
    EXPECT_EQ(Random::Range(0.0f, 100.0f), first);
}

}  // namespace

namespace {

// Records the frame phases of one frame in order.
class PhaseProbe : public Component {
public:
    // These handlers call Record directly, so g_recordFrameHooks has no effect on them.
    void FixedUpdate() override { Record("fixed"); }
    void Update() override {
        Record("update");
        // Schedules once, in the first Update. Repeating it would add a scheduled call and two
        // more routines every frame and blur the second frame's sequence.
        if (!scheduled) {
            scheduled = true;
            Invoke("Scheduled", 0);
            StartRoutine(Waiter());
            StartRoutine(FixedWaiter());
        }
    }
    void LateUpdate() override { Record("late"); }
    void Scheduled() { Record("scheduled"); }
    Routine Waiter() {
        co_await NextFrame{};
        Record("routine");
    }
    // Started from Update, after that frame's fixed step has passed, so it resumes in the
    // following frame right after FixedUpdate and ahead of Update.
    Routine FixedWaiter() {
        co_await WaitForFixedUpdate{};
        Record("after-physics");
    }
    bool scheduled = false;
    static void Reflect(TypeBuilder<PhaseProbe>& t) {
        t.method("Scheduled", &PhaseProbe::Scheduled);
    }
};
ENG_COMPONENT(PhaseProbe)

// An engine area hooked in with addSystem runs every frame until removeSystem unhooks it.
TEST_F(CoreTest, AnAddedSystemRunsEachFrameUntilRemoved) {
    struct FrameCounter : System {
        int frames = 0;
        void Frame(float) override { ++frames; }
    } counter;
    app->addSystem(&counter);
    frame();
    frame();
    // Also needed for lifetime: counter is a local of this test, while the App lives on until
    // TearDown and must not be left with a pointer to it.
    app->removeSystem(&counter);
    frame();
    EXPECT_EQ(counter.frames, 2);
}

TEST_F(CoreTest, OneFrameRunsItsPhasesInOrder) {
    CreateObject("phases")->AddComponent<PhaseProbe>();
    frame(0.02f);
    // A call scheduled during the per-frame phase runs in the same frame's scheduled phase;
    // routines waiting for the next frame or physics step wait.
    EXPECT_EQ(take(), (Events{"fixed", "update", "scheduled", "late"}));
    frame(0.02f);
    EXPECT_EQ(take(), (Events{"fixed", "after-physics", "update", "routine", "late"}));
}

}  // namespace
