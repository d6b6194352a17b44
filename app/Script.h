#pragma once
// Scripted player actions: "T VERB [ARG]" at game time T seconds.
//   tap PATH      press and release on the object or interface element at PATH
//   press PATH    press only
//   release       release what is pressed
//   click PATH    a button's click
//   reward        the ad service reports an earned reward now
//   ads on|off    whether rewarded videos load
//   store KEY=VALUE                    a store write (an integer when VALUE is one, else text)
//   call PATH Component.Method [ARG]   a method of a component, as a button would call it
#include <string>
#include <vector>

namespace latchworks {

enum class Verb { Tap, Press, Release, Click, Reward, Ads, Store, Call };

struct Action {
    double time = 0;
    Verb verb = Verb::Tap;
    std::string arg;     // object path, "on"/"off" for ads, the key for store
    std::string member;  // call: "Component.Method"
    std::string value;   // store: the value; call: the argument as written (may be empty)
    std::string text;  // as written, for reports
};

// One action; false with `error` describing what is wrong.
bool ParseAction(const std::string& text, Action& out, std::string& error);
// Actions separated by ';' (--do).
bool ParseActionList(const std::string& text, std::vector<Action>& out, std::string& error);
// One action a line; blank lines and lines starting with '#' are skipped (--script).
bool ParseScript(const std::string& text, std::vector<Action>& out, std::string& error);

}  // namespace latchworks
