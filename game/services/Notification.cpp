/*
 * Reads one reminder from scene data strictly, turning each problem into a FieldError that names
 * the key.
 */
#include "game/services/Notification.h"

namespace eng {

void FieldTraits<Notification>::load(Notification& out, const DataValue& v, RefResolver& r) {
    if (!v.isObject())
        throw FieldError("expected {\"Message\": text, \"Delay\": hours}, got " + v.dump());
    // Checked before any value is read, so a misspelt "delay" is an error, not a silent delay of
    // 0.
    for (const std::string& key : v.keys())
        if (key != "Message" && key != "Delay")
            throw FieldError("unknown field \"" + key + "\" (known: Message, Delay)");
    // Filled aside and moved at the end: a failed load leaves out unchanged, and an absent key
    // gets its default.
    Notification n;
    try {
        if (v.has("Message")) FieldTraits<std::string>::load(n.Message, v.get("Message"), r);
    } catch (const FieldError& e) {
        throw FieldError(std::string("Message: ") + e.what());
    }
    try {
        if (v.has("Delay")) FieldTraits<int>::load(n.Delay, v.get("Delay"), r);
    } catch (const FieldError& e) {
        throw FieldError(std::string("Delay: ") + e.what());
    }
    out = std::move(n);
}

}  // namespace eng
