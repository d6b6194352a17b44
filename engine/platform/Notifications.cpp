/*
 * Channels and waiting notifications live in memory and are written to the app's store as one JSON
 * text when they change, from where the constructor loads them. A notification can be scheduled
 * only on a registered channel. Frame watches for one whose time has come and leaves the rest to
 * DeliverDue, which removes the due ones, saves, logs them and adds them to delivered_. Times are
 * in seconds, from clock_ when it is set and from the system clock otherwise.
 */
#include "engine/platform/Notifications.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>

namespace eng {

namespace {

using nlohmann::json;

// The keys must match those ChannelFrom reads; a renamed key would silently load as its fallback
// there.
json ToJson(const NotificationChannel& c) {
    return {{"id", c.id},
            {"name", c.name},
            {"description", c.description},
            {"importance", c.importance},
            {"canBypassDnd", c.canBypassDnd},
            {"canShowBadge", c.canShowBadge},
            {"enableLights", c.enableLights},
            {"enableVibration", c.enableVibration},
            {"lockScreenVisibility", static_cast<int>(c.lockScreenVisibility)}};
}

// Only the id is required, and other missing keys take the fallbacks given here. A value of the
// wrong type throws, which Load catches.
NotificationChannel ChannelFrom(const json& j) {
    NotificationChannel c;
    c.id = j.at("id").get<std::string>();
    c.name = j.value("name", "");
    c.description = j.value("description", "");
    c.importance = j.value("importance", 3);
    c.canBypassDnd = j.value("canBypassDnd", false);
    c.canShowBadge = j.value("canShowBadge", true);
    c.enableLights = j.value("enableLights", false);
    c.enableVibration = j.value("enableVibration", false);
    c.lockScreenVisibility = static_cast<LockScreenVisibility>(j.value("lockScreenVisibility", 1));
    return c;
}

json ToJson(const ScheduledNotification& n) {
    return {{"id", n.id},
            {"channel", n.channelId},
            {"title", n.title},
            {"text", n.text},
            {"fireTime", n.fireTime}};
}

ScheduledNotification NotificationFrom(const json& j) {
    // The id, channel and fire time must be present: at() throws without them, and one such entry
    // makes Load discard the whole saved schedule.
    return {j.at("id").get<int>(), j.at("channel").get<std::string>(), j.value("title", ""),
            j.value("text", ""), j.at("fireTime").get<long long>()};
}

// Equal times are ordered by id, so the result does not depend on the order of scheduling: at time
// 100, id 7 comes before id 9.
bool FiresBefore(const ScheduledNotification& a, const ScheduledNotification& b) {
    return a.fireTime != b.fireTime ? a.fireTime < b.fireTime : a.id < b.id;
}

}  // namespace

Notifications::Notifications(App& app) : app_(app) {
    Load();
}

void Notifications::Load() {
    auto text = app_.store().getString(kStoreKey);
    if (!text) return;
    try {
        json j = json::parse(*text);
        // Everything is read into locals and moved over at the end, so a text that fails halfway
        // leaves channels_ and pending_ as they were.
        std::vector<NotificationChannel> channels;
        std::vector<ScheduledNotification> pending;
        for (auto& c : j.at("channels"))
            channels.push_back(ChannelFrom(c));
        for (auto& n : j.at("pending"))
            pending.push_back(NotificationFrom(n));
        channels_ = std::move(channels);
        pending_ = std::move(pending);
    } catch (const json::exception& e) {
        // Left in the store untouched until the schedule next changes.
        Log::Warning(std::string("Notifications: the saved schedule under \"") + kStoreKey +
                     "\" cannot be read (" + e.what() + "); starting with none");
    }
}

void Notifications::Save() {
    json channels = json::array();
    for (auto& c : channels_)
        channels.push_back(ToJson(c));
    json pending = json::array();
    for (auto& n : pending_)
        pending.push_back(ToJson(n));
    app_.store().setString(kStoreKey, json{{"channels", channels}, {"pending", pending}}.dump());
}

void Notifications::RegisterChannel(const NotificationChannel& channel) {
    auto it = std::find_if(channels_.begin(), channels_.end(),
                           [&](const NotificationChannel& c) { return c.id == channel.id; });
    // A known id has its whole entry replaced in place; notifications already waiting on it stay
    // scheduled.
    if (it != channels_.end())
        *it = channel;
    else
        channels_.push_back(channel);
    Save();
}

void Notifications::DeleteChannel(const std::string& id) {
    std::erase_if(channels_, [&](const NotificationChannel& c) { return c.id == id; });
    // The channel's waiting notifications go with it, which keeps the rule that each has a
    // registered channel when it is scheduled.
    std::erase_if(pending_, [&](const ScheduledNotification& n) { return n.channelId == id; });
    Save();
}

std::optional<NotificationChannel> Notifications::channel(const std::string& id) const {
    for (auto& c : channels_)
        if (c.id == id) return c;
    return std::nullopt;
}

bool Notifications::Schedule(const std::string& channelId, int id, const std::string& title,
                             const std::string& text, long long fireTime) {
    if (!channel(channelId)) {
        Log::Warning("Notifications: channel \"" + channelId +
                     "\" is not registered; notification " + std::to_string(id) + " not scheduled");
        return false;
    }
    // Ids are shared by all channels: scheduling id 5 again replaces the waiting one, even if that
    // was on another channel.
    std::erase_if(pending_, [id](const ScheduledNotification& n) { return n.id == id; });
    pending_.push_back({id, channelId, title, text, fireTime});
    Save();
    return true;
}

long long Notifications::HoursFromNow(double hours) const {
    // Rounded to the nearest second, so 1.5 hours adds 5400. A negative value gives a time already
    // past, due at the next delivery.
    return now() + std::llround(hours * 3600.0);
}

void Notifications::Cancel(int id) {
    // The store is written only when something was removed; an unknown id changes nothing.
    if (std::erase_if(pending_, [id](const ScheduledNotification& n) { return n.id == id; }))
        Save();
}

void Notifications::CancelAll() {
    if (pending_.empty()) return;
    pending_.clear();
    Save();
}

std::vector<ScheduledNotification> Notifications::Pending() const {
    // A copy is sorted, so pending_ keeps its own order.
    auto list = pending_;
    std::sort(list.begin(), list.end(), FiresBefore);
    return list;
}

std::vector<ScheduledNotification> Notifications::DeliverDue() {
    // Read once, so the copying and the erasing below agree on what is due. A second reading could
    // erase a notification that came due in between without delivering it.
    long long t = now();
    std::vector<ScheduledNotification> due;
    for (auto& n : pending_)
        if (n.fireTime <= t) due.push_back(n);
    if (due.empty()) return due;
    std::erase_if(pending_, [t](const ScheduledNotification& n) { return n.fireTime <= t; });
    Save();
    // Several that came due together, for instance while the game was closed, are delivered
    // earliest first.
    std::sort(due.begin(), due.end(), FiresBefore);
    for (auto& n : due) {
        Log::Info("Notification " + std::to_string(n.id) + " on \"" + n.channelId +
                  "\": " + n.title + ": " + n.text);
        delivered_.push_back(n);
    }
    return due;
}

long long Notifications::now() const {
    if (clock_) return clock_();
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void Notifications::Frame(float) {
    if (pending_.empty()) return;
    long long t = now();
    for (auto& n : pending_) {
        if (n.fireTime <= t) {
            // DeliverDue handles all due notifications and erases from pending_, which invalidates
            // this loop's iterators, so the method has to return right after it.
            DeliverDue();
            return;
        }
    }
}

}  // namespace eng
