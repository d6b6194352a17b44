#pragma once
// One reminder of the notification manager (a plain record in scene data):
//   {"Message": "The girl is waiting!", "Delay": 24}
#include <string>

#include "engine/core/Object.h"

struct Notification {
    std::string Message;  // the notification's body
    int Delay = 0;        // hours from the moment the reminders are scheduled
};

namespace eng {
template <>
struct FieldTraits<Notification> {
    static void load(Notification& out, const DataValue& v, RefResolver& r);
    static void copy(Notification& dst, const Notification& src, const RefRemap&) { dst = src; }
};
}  // namespace eng
