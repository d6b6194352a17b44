#pragma once
// Calls wired in data (button clicks, pointer triggers) and in code.
//
// In a scene file a call is either a string or an object:
//   "#page/LevelCompletePage.Next"                        method without argument
//   {"target": "#page/Chestboxhandler", "method": "Chestboxpressedfunc", "arg": "#chest1"}
//   {"target": "#shop", "method": "SetActive", "arg": false}   (Object: SetActive only)
// The method is looked up by name in the target's reflection table when the file is read; an
// unknown method or an argument of the wrong kind is an error naming the field. "arg" may be a
// bool, an integer, a number, a string or an object reference "#id" (for methods taking an
// object); integers are accepted for number arguments.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

namespace eng {

struct UiCall {
    Ref<Component> target;     // the component whose method runs
    Ref<Object> targetObject;  // set instead of `target` for object methods (SetActive)
    std::string method;
    MethodArg arg;
    Ref<Object> objectArg;  // an object argument, when the arg was "#id"
    bool hasObjectArg = false;
    std::string where;  // "path/Type" of the target as read, for messages once it is gone

    // Runs the call; false (and a log line) when its target is gone.
    bool Invoke() const;
    // "#path/Type.Method(arg)" for reports and log lines.
    std::string describe() const;
};

template <>
struct FieldTraits<UiCall> {
    static void load(UiCall& out, const DataValue& v, RefResolver& r);
    static void copy(UiCall& dst, const UiCall& src, const RefRemap& m);
};

// Listeners added in code and calls read from data, run in that order: data first.
class UiEvent {
public:
    using Listener = std::function<void()>;
    int AddListener(Listener fn);
    void RemoveListener(int id);
    void RemoveAllListeners();  // code listeners only; data calls stay
    int listenerCount() const { return static_cast<int>(listeners_.size()); }

    // Data calls (the scene file's list). Public so that the owning component's Reflect can
    // expose it as a field.
    std::vector<UiCall> calls;

    // Runs every data call, then every code listener. Safe when a listener adds or removes
    // listeners, or destroys the object that owns the event.
    void Invoke() const;

private:
    std::vector<std::pair<int, Listener>> listeners_;
    int nextId_ = 1;
};

template <>
struct FieldTraits<UiEvent> {
    // A list of calls (or a single call).
    static void load(UiEvent& out, const DataValue& v, RefResolver& r);
    static void copy(UiEvent& dst, const UiEvent& src, const RefRemap& m);
};

}  // namespace eng
