#pragma once
// Local notifications: channels and a schedule of numbered notifications, kept in the app's
// key-value store so that they outlive the run. A due notification is delivered as a log line
// (this device shows no system notifications).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/App.h"

namespace eng {

enum class LockScreenVisibility { Secret = -1, Private = 0, Public = 1 };

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    int importance = 3;  // 0 none .. 4 high
    bool canBypassDnd = false;
    bool canShowBadge = true;
    bool enableLights = false;
    bool enableVibration = false;
    LockScreenVisibility lockScreenVisibility = LockScreenVisibility::Public;
};

struct ScheduledNotification {
    int id = 0;
    std::string channelId;
    std::string title;
    std::string text;
    long long fireTime = 0;  // seconds since 1970-01-01 UTC
};

class Notifications : public System {
public:
    // The store key holding channels and schedule.
    static constexpr const char* kStoreKey = "eng.notifications";

    explicit Notifications(App& app);

    // Registers or replaces a channel.
    void RegisterChannel(const NotificationChannel& channel);
    // Removes a channel and the pending notifications on it.
    void DeleteChannel(const std::string& id);
    std::optional<NotificationChannel> channel(const std::string& id) const;

    // Schedules a notification under an explicit id, replacing a pending one with that id.
    // Returns false, with a warning, when the channel is not registered.
    bool Schedule(const std::string& channelId, int id, const std::string& title,
                  const std::string& text, long long fireTime);
    // Fire time `hours` from now() (what "remind me in N hours" means).
    long long HoursFromNow(double hours) const;
    void Cancel(int id);
    void CancelAll();
    // Sorted by fire time, then id.
    std::vector<ScheduledNotification> Pending() const;

    // Delivers every pending notification whose time has come, one log line each, and drops it
    // from the schedule. Returns them in firing order. Also runs every frame.
    std::vector<ScheduledNotification> DeliverDue();
    const std::vector<ScheduledNotification>& delivered() const { return delivered_; }

    // The device clock, seconds since 1970-01-01 UTC; tests replace it.
    long long now() const;
    void setClock(std::function<long long()> clock) { clock_ = std::move(clock); }

    void Frame(float dt) override;

private:
    void Load();
    void Save();

    App& app_;
    std::vector<NotificationChannel> channels_;
    std::vector<ScheduledNotification> pending_;
    std::vector<ScheduledNotification> delivered_;
    std::function<long long()> clock_;
};

}  // namespace eng
