/*
 * Awake runs the whole schedule once: Notifcations rebuilds the channel, then passes each record
 * to SendNotification, which turns hours into a time and hands it to the service. The order
 * matters, since the reminders name the channel by its identifier. An empty list still leaves a
 * registered channel.
 */
#include "game/services/NotificationManager.h"

#include "engine/platform/Notifications.h"

ENG_COMPONENT(NotificationManager)

void NotificationManager::Reflect(eng::TypeBuilder<NotificationManager>& t) {
    t.field("_gameName", &NotificationManager::_gameName)
        .field("_notifications", &NotificationManager::_notifications)
        .method("Notifcations", &NotificationManager::Notifcations);
}

void NotificationManager::Awake() {
    Notifcations();
}

void NotificationManager::Notifcations() {
    auto& service = eng::App::current().Get<eng::Notifications>();
    // Deletion has to come before registration; the other way round the reminders would be sent to
    // a channel just removed.
    service.DeleteChannel(kChannelId);
    eng::NotificationChannel channel;
    channel.id = kChannelId;
    channel.name = "Default Channel";
    channel.description = "Generic notifications";
    channel.importance = 4;  // high
    channel.canBypassDnd = false;
    channel.canShowBadge = false;
    channel.enableLights = false;
    channel.enableVibration = false;
    channel.lockScreenVisibility = eng::LockScreenVisibility::Private;
    service.RegisterChannel(channel);
    for (size_t i = 0; i < _notifications.size(); ++i)
        SendNotification(kChannelId, static_cast<int>(i) + 1, _gameName, _notifications[i].Message,
                         _notifications[i].Delay);
}

void NotificationManager::SendNotification(const std::string& channel, int notificationID,
                                           const std::string& title, const std::string& text,
                                           int time) {
    // Zero passes and means now.
    if (time < 0) {
        eng::Log::Warning("NotificationManager: reminder " + std::to_string(notificationID) +
                          " has a negative delay (" + std::to_string(time) + " h); skipped");
        return;
    }
    auto& service = eng::App::current().Get<eng::Notifications>();
    service.Schedule(channel, notificationID, title, text, service.HoursFromNow(time));
}
