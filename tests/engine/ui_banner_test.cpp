// Delivered notifications show as banners over the game for a few seconds.
#include "engine/platform/Notifications.h"
#include "engine/ui/NotificationBanner.h"
#include "support/AppFixture.h"

namespace {

using NotificationBannerTest = testsupport::AppTest;

TEST_F(NotificationBannerTest, EachDeliveredNotificationShowsForFiveSecondsOnOneCleanLine) {
    auto& banner = app->Get<eng::NotificationBanner>();
    auto& notifications = app->Get<eng::Notifications>();
    long long now = 1'800'000'000;
    // The clock reads `now` by reference, so changing the variable moves notification time without
    // waiting.
    notifications.setClock([&] { return now; });
    eng::NotificationChannel channel;
    channel.id = "channel_id";
    notifications.RegisterChannel(channel);
    // Due ten seconds ahead, so the first frame shows nothing. The line break and the escape byte
    // each become a space in the banner.
    notifications.Schedule("channel_id", 1, "Latchworks", "Come\nback!\x1b[2J", now + 10);
    frame();
    EXPECT_TRUE(banner.shown().empty());
    now += 10;
    frame();
    ASSERT_EQ(banner.shown().size(), 1u);
    EXPECT_EQ(banner.shown()[0].title, "Latchworks");
    EXPECT_EQ(banner.shown()[0].text, "Come back! [2J");
    // Checks both sides of the five seconds: still shown after 4.8, gone after 5.2.
    advance(4.8f);
    EXPECT_EQ(banner.shown().size(), 1u);
    advance(0.4f);
    EXPECT_TRUE(banner.shown().empty());
}

}  // namespace
