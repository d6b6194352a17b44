// Analytics recorded on the device, and local notifications scheduled in the key-value store.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/Analytics.h"
#include "engine/platform/Notifications.h"
#include "engine/platform/SqliteStore.h"
#include "support/AppFixture.h"

namespace fs = std::filesystem;

namespace {

using AnalyticsTest = testsupport::AppTest;

TEST_F(AnalyticsTest, TheDependencyCheckAnswersOnTheNextFrame) {
    auto& analytics = app->Get<eng::Analytics>();
    std::vector<eng::DependencyStatus> answers;
    analytics.CheckAndFixDependencies([&](eng::DependencyStatus s) { answers.push_back(s); });
    // The status changes while the first question is still open. The first answer stays Available,
    // so the status is taken when the question is asked, not when it is answered.
    analytics.setDependencyStatus(eng::DependencyStatus::Unavailable);
    analytics.CheckAndFixDependencies([&](eng::DependencyStatus s) { answers.push_back(s); });
    EXPECT_TRUE(answers.empty());
    frame();
    EXPECT_EQ(answers,
              (std::vector{eng::DependencyStatus::Available, eng::DependencyStatus::Unavailable}));
    frame();
    EXPECT_EQ(answers.size(), 2u);  // each answered once
}

// As the game's start-up component does it: asked from Start, answered on the frame after.
class AsksForDependencies : public eng::Component {
public:
    // The callback holds this, so the component must still exist when the answer comes on the next
    // frame.
    void Start() override {
        startFrame = eng::Time::frameCount();
        eng::App::current().Get<eng::Analytics>().CheckAndFixDependencies(
            [this](eng::DependencyStatus) { answerFrame = eng::Time::frameCount(); });
    }
    static void Reflect(eng::TypeBuilder<AsksForDependencies>&) {}
    // -1 means it has not happened yet; frame counts start no lower than 0.
    int startFrame = -1;
    int answerFrame = -1;
};
ENG_COMPONENT(AsksForDependencies)

TEST_F(AnalyticsTest, AskedDuringAFrameTheAnswerComesOnTheNextOne) {
    auto* asker = eng::CreateObject("analytics")->AddComponent<AsksForDependencies>();
    // Start runs during this frame, so the question is asked in the middle of it. The answer must
    // wait and not slip into the same frame.
    frame();
    ASSERT_GE(asker->startFrame, 0);
    EXPECT_EQ(asker->answerFrame, -1);
    frame();
    EXPECT_EQ(asker->answerFrame, asker->startFrame + 1);
}

TEST_F(AnalyticsTest, EventsAreRecordedOnlyWhileCollectionIsOn) {
    auto& analytics = app->Get<eng::Analytics>();
    // Collection has not been switched on yet, so this event is dropped, not saved for later.
    analytics.LogEvent("before");
    analytics.SetCollectionEnabled(true);
    // Moves the app's time off zero, so the time check below cannot pass with an unset value.
    advance(0.5f);
    analytics.LogEvent("level_start", {{"level", "3"}});
    analytics.SetCollectionEnabled(false);
    analytics.LogEvent("after");
    ASSERT_EQ(analytics.events().size(), 1u);
    const auto& e = analytics.events()[0];
    EXPECT_EQ(e.name, "level_start");
    EXPECT_EQ(e.parameters, (std::vector<std::pair<std::string, std::string>>{{"level", "3"}}));
    // Time moves in whole frames, so the event may lie slightly off the half second.
    EXPECT_NEAR(e.time, 0.5, 0.02);
}

// Notifications are tested against a clock that the test sets by hand, so days pass by adding to a
// number. Times are whole seconds.
class NotificationsTest : public testsupport::AppTest {
protected:
    static constexpr long long kStart = 1'800'000'000;  // a fixed device time
    static constexpr long long kHour = 3600;

    // Sets the clock on every call, because a restarted app has a new service that does not know
    // it yet. Tests should reach the service through here.
    eng::Notifications& notifications() {
        auto& n = app->Get<eng::Notifications>();
        n.setClock([this] { return clock; });
        return n;
    }
    // What the game does each time its notification component is created.
    void scheduleReminders(const std::vector<std::pair<std::string, int>>& reminders) {
        auto& n = notifications();
        // Deleting the channel also drops what was pending on it; otherwise a shorter list would
        // leave reminders from the previous run behind.
        n.DeleteChannel("channel_id");
        n.RegisterChannel({"channel_id", "Default Channel", "Generic notifications", 4, false,
                           false, false, false, eng::LockScreenVisibility::Private});
        // Ids follow the place in the list, starting at 1. With the clock at kStart, a first
        // reminder of 24 hours gets id 1 and fires at kStart + 86400.
        for (size_t i = 0; i < reminders.size(); ++i)
            n.Schedule("channel_id", int(i) + 1, "Test", reminders[i].first,
                       n.HoursFromNow(reminders[i].second));
    }
    // Reduces each pending entry to its id and fire time, so a whole schedule can be compared in
    // one check.
    std::vector<std::pair<int, long long>> pending() {
        std::vector<std::pair<int, long long>> out;
        for (auto& p : notifications().Pending())
            out.emplace_back(p.id, p.fireTime);
        return out;
    }
    using Schedule = std::vector<std::pair<int, long long>>;
    long long clock = kStart;
};

TEST_F(NotificationsTest, ASecondRunReplacesTheFirstRunsReminders) {
    const std::vector<std::pair<std::string, int>> reminders = {
        {"Come back!", 24}, {"Gems are waiting", 48}, {"The girl misses you", 72}};
    scheduleReminders(reminders);
    clock += 5 * kHour;
    scheduleReminders(reminders);
    // Times count from the second run: the first reminder is due at kStart + 29 hours, not at the
    // kStart + 24 hours of the first run.
    const long long run2 = kStart + 5 * kHour;
    EXPECT_EQ(pending(),
              (Schedule{{1, run2 + 24 * kHour}, {2, run2 + 48 * kHour}, {3, run2 + 72 * kHour}}));
    auto channel = notifications().channel("channel_id");
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel->importance, 4);
    EXPECT_EQ(channel->lockScreenVisibility, eng::LockScreenVisibility::Private);

    scheduleReminders({});  // no reminders: the channel is still there, nothing is pending
    EXPECT_TRUE(notifications().channel("channel_id"));
    EXPECT_TRUE(pending().empty());
}

TEST_F(NotificationsTest, DueNotificationsAreDeliveredOnceAsLogLines) {
    scheduleReminders({{"Come back!", 24}, {"Gems are waiting", 48}});
    frame();
    EXPECT_TRUE(notifications().delivered().empty());
    // Exactly the fire time, to the second: a notification is due once the clock reaches it, not
    // only after it.
    clock = kStart + 24 * kHour;
    frame();
    EXPECT_TRUE(eng::Log::Contains("Notification 1 on \"channel_id\": Test: Come back!"));
    ASSERT_EQ(notifications().delivered().size(), 1u);
    EXPECT_EQ(pending(), (Schedule{{2, kStart + 48 * kHour}}));
    // The clock has not moved, so a delivery that was not taken off the schedule would be logged
    // again here.
    frame();
    EXPECT_EQ(eng::Log::Count("Notification 1 on \"channel_id\": Test: Come back!"), 1);

    clock = kStart + 100 * kHour;
    // Called directly rather than through a frame, it returns just what it delivered now.
    // Notification 1 went out earlier and is not in the list.
    auto due = notifications().DeliverDue();
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].id, 2);
    EXPECT_TRUE(pending().empty());
}

TEST_F(NotificationsTest, AnUnregisteredChannelSchedulesNothing) {
    EXPECT_FALSE(notifications().Schedule("nowhere", 1, "t", "x", kStart + kHour));
    EXPECT_TRUE(pending().empty());
    bool warned = false;
    for (auto& l : eng::Log::Lines())
        warned |= l.level == eng::LogLevel::Warning && l.text.find("nowhere") != std::string::npos;
    EXPECT_TRUE(warned);

    // The channel is registered now, so both are scheduled, and cancelling the first must leave
    // the second as it was.
    scheduleReminders({{"a", 1}, {"b", 2}});
    notifications().Cancel(1);
    EXPECT_EQ(pending(), (Schedule{{2, kStart + 2 * kHour}}));
    notifications().CancelAll();
    EXPECT_TRUE(pending().empty());
}

// The schedule lives in the store, so it outlives the run; an unreadable saved schedule is
// reported and replaced, not a crash.
TEST_F(NotificationsTest, TheScheduleOutlivesTheApp) {
    std::string pattern = (fs::temp_directory_path() / "lw-notify-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // Ends the app before its folder is opened again, so the new one knows only what was stored.
    // The clock is a member of the fixture and keeps its value across the restart.
    auto restart = [&] {
        app.reset();
        auto options = testsupport::DefaultOptions();
        options.store = eng::OpenStore(pattern);
        app = std::make_unique<eng::App>(std::move(options));
    };
    restart();
    scheduleReminders({{"Come back!", 24}});
    // Empties the schedule between two rounds, so the restart must bring back the later state and
    // not the first one saved.
    notifications().CancelAll();
    scheduleReminders({{"Come back!", 24}, {"Again", 30}});
    restart();
    EXPECT_EQ(pending(), (Schedule{{1, kStart + 24 * kHour}, {2, kStart + 30 * kHour}}));
    EXPECT_TRUE(notifications().channel("channel_id"));

    // JSON cut off in the middle of a list, so it cannot be parsed. The restart makes a new
    // service read it.
    app->store().setString(eng::Notifications::kStoreKey, "{\"channels\": [");
    restart();
    // This also fetches the service from the new app, before the log is searched for the warning.
    EXPECT_TRUE(pending().empty());
    bool warned = false;
    for (auto& l : eng::Log::Lines())
        warned |= l.level == eng::LogLevel::Warning &&
                  l.text.find(eng::Notifications::kStoreKey) != std::string::npos;
    EXPECT_TRUE(warned);
    // The broken text must not stand in the way of new reminders: the channel is registered afresh
    // and scheduling works as before.
    scheduleReminders({{"Fresh", 1}});
    EXPECT_EQ(pending(), (Schedule{{1, kStart + kHour}}));

    // The app is closed first, so its store no longer uses the folder when it is deleted.
    app.reset();
    std::error_code ec;
    fs::remove_all(pattern, ec);
}

}  // namespace
