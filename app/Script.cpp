/*
 * Turns the text of player actions into Action records and refuses text of the wrong shape.
 * ParseAction reads one action; the list and script readers cut their text into pieces, pass each
 * through it and append the result, stopping at the first bad one. Actions accepted before that
 * one stay in the output. Nothing here sorts by time, though the session that performs the actions
 * relies on that order.
 */
#include "app/Script.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "app/Options.h"
#include "engine/core/ContentData.h"

namespace latchworks {

namespace {

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

bool ParseSeconds(const std::string& s, double& out) {
    std::string number = !s.empty() && s.back() == 's' ? s.substr(0, s.size() - 1) : s;
    // This test comes before strtod, which would also take exponents, hex and "inf", or stop
    // quietly at trailing text. One final 's' is already gone, so "1.5s" and "1.5" both give 1.5.
    if (!IsPlainDecimal(number)) return false;
    out = std::strtod(number.c_str(), nullptr);
    // A very long row of digits passes the test above but overflows to infinity, which is refused
    // here.
    return std::isfinite(out) && out >= 0;
}

}  // namespace

bool ParseAction(const std::string& raw, Action& out, std::string& error) {
    std::string text = Trim(raw);
    std::istringstream in(text);
    std::string time, verb;
    in >> time >> verb;
    std::string rest;
    // The rest of the line is taken whole, so an object path after tap, press or click may contain
    // spaces.
    std::getline(in, rest);
    rest = Trim(rest);
    out = Action{};
    out.text = text;
    if (!ParseSeconds(time, out.time)) {
        error = "action " + eng::Excerpt(text, 60) +
                ": expected a time in seconds first (\"1.5 tap Canvas/Button\")";
        return false;
    }
    auto needPath = [&](Verb v) {
        out.verb = v;
        out.arg = rest;
        if (rest.empty()) {
            error = "action " + eng::Excerpt(text, 60) + ": " + verb + " needs an object path";
            return false;
        }
        return true;
    };
    auto noArg = [&](Verb v) {
        out.verb = v;
        if (!rest.empty()) {
            error = "action " + eng::Excerpt(text, 60) + ": " + verb + " takes nothing after it";
            return false;
        }
        return true;
    };
    if (verb == "tap") return needPath(Verb::Tap);
    if (verb == "press") return needPath(Verb::Press);
    if (verb == "click") return needPath(Verb::Click);
    if (verb == "release") return noArg(Verb::Release);
    if (verb == "reward") return noArg(Verb::Reward);
    if (verb == "ads") {
        out.verb = Verb::Ads;
        out.arg = rest;
        if (rest != "on" && rest != "off") {
            error = "action " + eng::Excerpt(text, 60) + ": ads takes on or off";
            return false;
        }
        return true;
    }
    if (verb == "store") {
        out.verb = Verb::Store;
        // The first '=' splits, so "a=b=c" stores "b=c" under "a". An empty value is accepted, an
        // empty key is not.
        size_t eq = rest.find('=');
        if (eq == std::string::npos || eq == 0) {
            error = "action " + eng::Excerpt(text, 60) + ": store needs KEY=VALUE";
            return false;
        }
        out.arg = Trim(rest.substr(0, eq));
        out.value = Trim(rest.substr(eq + 1));
        return true;
    }
    if (verb == "call") {
        out.verb = Verb::Call;
        std::istringstream words(rest);
        // The path ends at the first space here, unlike for tap; what follows Component.Method is
        // the argument, spaces included.
        words >> out.arg >> out.member;
        std::getline(words, out.value);
        out.value = Trim(out.value);
        size_t dot = out.member.find('.');
        if (out.arg.empty() || dot == std::string::npos || dot == 0 ||
            dot + 1 == out.member.size()) {
            error = "action " + eng::Excerpt(text, 60) + ": call needs PATH Component.Method [ARG]";
            return false;
        }
        return true;
    }
    error = "action " + eng::Excerpt(text, 60) + ": unknown verb " + eng::Excerpt(verb) +
            " (known: tap, press, release, click, reward, ads, store, call)";
    return false;
}

bool ParseActionList(const std::string& text, std::vector<Action>& out, std::string& error) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t semi = text.find(';', start);
        std::string part =
            Trim(text.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
        // An empty piece is skipped, so a trailing ';' or a double ";;" is harmless.
        if (!part.empty()) {
            Action a;
            if (!ParseAction(part, a, error)) return false;
            out.push_back(a);
        }
        if (semi == std::string::npos) break;
        start = semi + 1;
    }
    return true;
}

bool ParseScript(const std::string& text, std::vector<Action>& out, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Skipped lines count too, so the number in an error is the one an editor shows.
        ++number;
        std::string t = Trim(line);
        if (t.empty() || t[0] == '#') continue;
        Action a;
        if (!ParseAction(t, a, error)) {
            error = "line " + std::to_string(number) + ": " + error;
            return false;
        }
        out.push_back(a);
    }
    return true;
}

}  // namespace latchworks
