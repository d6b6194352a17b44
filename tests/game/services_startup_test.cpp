// The start-up services of the start scene: reminders on their channel, the analytics start-up
// and objects kept across scene loads.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Notifications.h"
#include "game/services/NotificationManager.h"
#include "support/AppFixture.h"

namespace fs = std::filesystem;

namespace {

constexpr long long kStart = 1'800'000'000;  // a fixed device time
// Times are in seconds and the scene's delays in hours, so a delay of 24 becomes 86,400.
constexpr long long kHour = 3600;

// The list order matters: reminders are numbered from 1 by their position, and the tests check
// those numbers as notification ids.
const char* kRemindersScene = R"({"objects": [{"name": "Services", "components": [
    {"type": "NotificationManager", "_gameName": "Latchworks", "_notifications": [
        {"Message": "Come back!", "Delay": 24},
        {"Message": "Gems are waiting", "Delay": 48},
        {"Message": "The girl misses you", "Delay": 72}]}]}]})";

class StartupServicesTest : public testsupport::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The lambda reads the member on every call, so a test moves device time by assigning to
        // clock. It is installed before any scene is loaded, so reminders are scheduled from the
        // fixed time.
        notifications().setClock([this] { return clock; });
    }
    eng::Notifications& notifications() { return app->Get<eng::Notifications>(); }
    using Schedule = std::vector<std::tuple<int, std::string, long long>>;
    // Reduces each pending notification to id, text and fire time, so that a whole schedule can be
    // compared with one ==.
    Schedule pending() {
        Schedule out;
        for (auto& p : notifications().Pending())
            out.emplace_back(p.id, p.text, p.fireTime);
        return out;
    }
    long long clock = kStart;
};

TEST_F(StartupServicesTest, EachStartReplacesTheRemindersOfThePreviousOne) {
    app->scenes().LoadFromText(kRemindersScene);
    clock += 5 * kHour;
    app->scenes().LoadFromText(kRemindersScene);  // the next start of the game
    // The second start is 18,000 s after kStart, which puts its first reminder at 1,800,000,000 +
    // 18,000 + 86,400 = 1,800,104,400. Reminders left from the first start would appear as extra
    // entries five hours earlier.
    const long long run2 = kStart + 5 * kHour;
    EXPECT_EQ(pending(), (Schedule{{1, "Come back!", run2 + 24 * kHour},
                                   {2, "Gems are waiting", run2 + 48 * kHour},
                                   {3, "The girl misses you", run2 + 72 * kHour}}));
    for (auto& p : notifications().Pending()) {
        EXPECT_EQ(p.title, "Latchworks");
        EXPECT_EQ(p.channelId, "channel_id");
    }
    auto channel = notifications().channel("channel_id");
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel->name, "Default Channel");
    EXPECT_EQ(channel->description, "Generic notifications");
    EXPECT_EQ(channel->importance, 4);
    EXPECT_FALSE(channel->canBypassDnd || channel->canShowBadge || channel->enableLights ||
                 channel->enableVibration);
    EXPECT_EQ(channel->lockScreenVisibility, eng::LockScreenVisibility::Private);

    // Due ones are delivered once; a start with fewer reminders leaves none of the old ones.
    clock = run2 + 24 * kHour;
    // The clock stands exactly at the first reminder's fire time, so a notification counts as due
    // at that second and not only after it.
    frame();
    EXPECT_TRUE(eng::Log::Contains("Notification 1 on \"channel_id\": Latchworks: Come back!"));
    app->scenes().LoadFromText(
        R"({"objects": [{"name": "S", "components": [{"type": "NotificationManager"}]}]})");
    EXPECT_TRUE(notifications().channel("channel_id"));
    // Two reminders were still waiting. The start with an empty list cancels them, but leaves the
    // channel and the record of what was delivered.
    EXPECT_TRUE(pending().empty());
    EXPECT_EQ(notifications().delivered().size(), 1u);
}

TEST_F(StartupServicesTest, ANegativeDelayIsSkippedAndTheOthersKeepTheirNumbers) {
    app->scenes().LoadFromText(R"({"objects": [{"name": "S", "components": [
        {"type": "NotificationManager", "_notifications": [
            {"Message": "past", "Delay": -2}, {"Message": "now", "Delay": 0},
            {"Message": "later", "Delay": 1}]}]}]})");
    // The skipped reminder still uses up number 1. A delay of 0 fires at the current time, yet it
    // is still pending here because no frame has run to deliver it.
    EXPECT_EQ(pending(), (Schedule{{2, "now", kStart}, {3, "later", kStart + kHour}}));
    EXPECT_TRUE(
        eng::Log::Contains("NotificationManager: reminder 1 has a negative delay (-2 h); skipped"));
    EXPECT_EQ(notifications().Pending()[0].title, "Test");  // the default game name
}

TEST_F(StartupServicesTest, ABadReminderInTheSceneNamesItsField) {
    // The scene name passed to the loader has to come back in the error along with the outer and
    // inner field. Reaching FAIL means that the bad value was accepted.
    try {
        app->scenes().LoadFromText(R"({"objects": [{"name": "S", "components": [
            {"type": "NotificationManager", "_notifications": [{"Message": "a", "Delay": "soon"}]}]}]})",
                                   "reminders.json");
        FAIL() << "loaded";
    } catch (const eng::SceneError& e) {
        std::string what = e.what();
        EXPECT_NE(what.find("reminders.json"), std::string::npos) << what;
        EXPECT_NE(what.find("_notifications"), std::string::npos) << what;
        EXPECT_NE(what.find("Delay"), std::string::npos) << what;
    }
}

TEST_F(StartupServicesTest, AnalyticsCollectsOnceTheDependencyCheckAnswersWhateverItsAnswer) {
    for (auto status : {eng::DependencyStatus::Available, eng::DependencyStatus::Unavailable}) {
        // Each status needs a fresh app, since the number of checks and the collection state would
        // otherwise carry over from the previous pass.
        TearDown();
        SetUp();
        auto& analytics = app->Get<eng::Analytics>();
        // Set before the scene loads, because the component there starts the check whose answer
        // this decides.
        analytics.setDependencyStatus(status);
        fs::path file = fs::path(testing::TempDir()) / "latchworks-analytics.log";
        // Removes what an earlier run left behind, so that the first line read below was written
        // by this pass.
        fs::remove(file);
        analytics.setLogFile(file.string());
        app->scenes().LoadFromText(
            R"({"objects": [{"name": "A", "components": [{"type": "AnalyticsInit"}]}]})");
        // The first frame has asked for the check but collection is still off; the answer takes
        // effect in the second. The order of these assertions pins that one-frame gap.
        frame();
        EXPECT_EQ(analytics.dependencyChecks(), 1);
        EXPECT_FALSE(analytics.collectionEnabled());
        frame();
        EXPECT_TRUE(analytics.collectionEnabled());
        EXPECT_TRUE(analytics.events().empty());  // the game logs no events of its own
        std::ifstream in(file);
        std::string line;
        std::getline(in, line);
        EXPECT_NE(line.find("\"event\":\"collection_on\""), std::string::npos) << line;
        fs::remove(file);
    }
}

TEST_F(StartupServicesTest, AKeptObjectArrivingAgainWithItsSceneDoesNotDuplicate) {
    const char* scene = R"({"objects": [
        {"name": "Services", "components": [{"type": "PersistentObject"}],
         "children": [{"name": "Child"}]},
        {"name": "Level"}]})";
    app->scenes().LoadFromText(scene);
    // Each load is followed by a frame, so that the removal of a duplicate can take effect before
    // anything is counted.
    frame();
    app->scenes().LoadFromText(scene);
    frame();
    app->scenes().LoadFromText(scene);
    frame();
    auto& kept = app->scenes().persistentScene();
    int services = 0;
    // Destroyed roots are not counted, as they may still be listed although they are on their way
    // out.
    for (auto* root : kept.roots())
        if (root->name() == "Services" && !root->destroyed()) ++services;
    EXPECT_EQ(services, 1);
    EXPECT_TRUE(eng::FindObject("Services/Child"));
    EXPECT_TRUE(eng::FindObject("Level"));
    // The one root left is Level; the copy of Services that came with the last load is no longer
    // in the scene.
    EXPECT_EQ(app->scene().roots().size(), 1u);  // the newcomers are gone
}

}  // namespace
