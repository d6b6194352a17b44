#pragma once
// Schedules the game's local reminders when its object is created: the channel "channel_id" is
// made afresh and every reminder is scheduled under identifiers 1..N, so each start replaces
// the reminders of the previous one and every reminder fires `Delay` hours after the latest
// start.
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "game/services/Notification.h"

class NotificationManager : public eng::Component {
public:
    static constexpr const char* kChannelId = "channel_id";

    std::string _gameName = "Test";            // title of every notification
    std::vector<Notification> _notifications;  // the reminders, in order

    void Awake() override;
    // Re-creates the channel and schedules every reminder.
    void Notifcations();
    // Schedules one notification `time` hours from now on `channel` under `notificationID`. A
    // negative delay would fire in the past: it is skipped with a warning.
    void SendNotification(const std::string& channel, int notificationID, const std::string& title,
                          const std::string& text, int time);

    static void Reflect(eng::TypeBuilder<NotificationManager>& t);
};
