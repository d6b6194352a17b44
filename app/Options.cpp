/*
 * Turns the command line into one Options value and holds the help text that describes it.
 * ParseOptions walks the arguments left to right, takes an option's value through one local
 * helper, checks it with the strict number parsers at the top and stores it in out. Actions from
 * --do and --script gather in one list, which is sorted and compared with the run length after the
 * loop, since --seconds may come later than the actions it limits. The first bad argument stops
 * the parse with false and a message in error.
 */
#include "app/Options.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "app/ScriptParts.h"
#include "engine/core/ContentData.h"

namespace latchworks {

// Accepts digits with at most one dot, so "2.5", "5." and ".5" pass while ".", "", "1.2.3", "-1"
// and "1e5" fail. The length cap of 32 applies before any conversion. With no sign admitted, a
// string that passes stands for a value of zero or more.
bool IsPlainDecimal(const std::string& s) {
    size_t dot = s.find('.');
    if (s.empty() || s.size() > 32 || s == "." ||
        s.find_first_not_of("0123456789.") != std::string::npos)
        return false;
    return dot == std::string::npos || s.find('.', dot + 1) == std::string::npos;
}

// Leaves out unchanged when the shape is wrong, so a caller should read it only after a true
// result. Leading zeros are accepted and read in base 10: "007" gives 7.
bool ParseInt(const std::string& s, long long& out) {
    // Digits with an optional minus only: no spaces, plus signs or hex prefixes.
    size_t digits = !s.empty() && s[0] == '-' ? 1 : 0;
    // The first test refuses both "" and a lone "-". Since digits is at most s.size(), the
    // subtraction cannot wrap around. Eighteen digits stay below the long long maximum of about
    // 9.2e18, so values are kept in range by length alone.
    if (s.size() == digits || s.size() - digits > 18 ||
        s.find_first_not_of("0123456789", digits) != std::string::npos)
        return false;
    // strtoll reports overflow through errno and does not clear it on success, so an old error
    // must be wiped first.
    errno = 0;
    char* end = nullptr;
    out = std::strtoll(s.c_str(), &end, 10);
    return errno == 0 && end == s.c_str() + s.size();
}

namespace {

// The shape check comes first because strtod by itself also takes leading spaces, signs,
// exponents, hex, "inf" and "nan". The end pointer must reach the last character: under a locale
// with a decimal comma, strtod stops at the dot of "2.5" and the number is refused instead of
// being cut to 2.
bool ParseNumber(const std::string& s, double& out) {
    if (!IsPlainDecimal(s)) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size() && std::isfinite(out);
}

// Scripts are small: a regular file of at most 1 MiB (a pipe or a device would hang the run).
bool ReadFile(const std::string& path, std::string& out, std::string& error) {
    return eng::ReadContentFile(path, out, error, size_t{1} << 20);
}

}  // namespace

// The raw string needs no escapes, but a closing parenthesis directly followed by a double quote
// would end it early. Defaults and accepted forms are typed here by hand, so a change to an option
// in ParseOptions needs the same change in this text.
std::string HelpText() {
    return R"(latchworks - a physics puzzle game

usage:
  latchworks [play] [options] play in a window; without a display, the same as `run`
  latchworks run [options]    play headless at a fixed 60 frames a second and report
  latchworks check [LEVEL...] prove levels by playing every order of their taps (check --help)
  latchworks --help | --version

options:
  --data-dir DIR        folder of the progress store (default: LATCHWORKS_DATA, else the
                        user's data folder)
  --no-save             keep progress in memory only; nothing is read from or written to disk
  --content DIR         content folder (default: LATCHWORKS_CONTENT, else the source tree's)
  --scene NAME          start scene (default: the first scene of content/build.json whose
                        file exists, else Example)
  --level N             store LEVELSUNLOCK = N before the scene starts
  --set KEY=VALUE       store a key before the scene starts; an integer when VALUE is one, else
                        text (repeatable)
  --set-text KEY=VALUE  store a key as text, even when VALUE looks like a number (repeatable)
  --seed N              seed of the random source (default 1)
  --do "T VERB [PATH]; ..."
                        player actions at game time T seconds:
                          tap PATH     press and release on the object or interface element
                                       (a button's caption passes it to the button)
                          press PATH   press only
                          release      release what is pressed
                          click PATH   a button's click
                          reward       the ad service reports an earned reward
                          ads on|off   whether rewarded videos load
                          store KEY=VALUE
                                       a store write (an integer when VALUE is one)
                          call PATH Component.Method [ARG]
                                       a method a scene may wire to a button, on the
                                       component of the object at PATH
  --script FILE[#PART]  more actions, one a line (# starts a comment); #PART picks the part
                        after a line "[PART]" (a recorded solution's win or lose)
  --seconds T           game seconds to run (default 10; in a window: until closed)
  --until won|lost|outcome
                        stop as soon as the end-of-level page has opened with that outcome
  --screenshot FILE[@T] save a PNG at game time T (default: at the end); repeatable
  --size WxH            window size, or picture size of the headless run (default: the
                        window fits the screen; 540x960 headless)
  --report FILE|-       write a JSON report (game time, outcome, log lines, stored keys,
                        sounds played, watched and traced objects); - for standard output
  --frame-times FILE    write each frame's simulation, drawing and present times (ms, wall
                        clock) to FILE as CSV, one line a frame after a header line
  --watch PATH          report this object at the end: active flags, position, rotation, scale,
                        velocity, kinematic switch, animator state and last triggers, text,
                        class-level flags; also its same-named siblings and NAME(Clone)
                        copies; it may appear later (repeatable)
  --trace PATH[@STEP]   the same values every STEP game seconds (default: every frame) into
                        the report's "trace" (repeatable)

Options take their value as `--opt value` or `--opt=value`.
In a window: F11 or Alt+Enter toggles fullscreen, Escape closes the open page (on the bare
level it asks before quitting), M mutes and unmutes, P pauses, F3 shows the frame times.
PATH is an object path from a scene root, e.g. Canvas/Pages/LevelFail.
Exit status: 0 when the run completed, 2 for a bad option, an unknown path or a bad scene
file, 1 when a screenshot, the report or the frame times could not be written, 128 + the
signal when SIGINT or SIGTERM stopped the run (its report is still written).
)";
}

// Starts from a fresh Options, so nothing from an earlier call survives. On false, out may be
// partly filled and should not be used. Help and version return at once, leaving later arguments
// unread and skipping the final action check. When a single-valued option is repeated, the last
// one wins.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
    out = Options{};
    size_t i = 0;
    // The mode word counts only as the first argument; further on, "run" is reported as an unknown
    // option. "play" is just skipped, which leaves the default mode of Options in place.
    if (!args.empty() && args[0] == "run") {
        out.mode = Mode::Run;
        i = 1;
    } else if (!args.empty() && args[0] == "play") {
        i = 1;
    }
    // Holds a value until it is consumed. If it is still set after an option was handled, that
    // option takes no value, and the end of the loop reports it.
    std::optional<std::string> inlineValue;  // the VALUE of "--opt=VALUE"
    // Prefers the inline value, else takes the next argument and moves i onto it, so the loop's
    // own ++i steps past both. For "--seed 3" at index 0, i becomes 1 here and 2 for the next
    // round. An inline value may be empty or start with dashes, so "--report=--x" is accepted and
    // callers test for emptiness themselves.
    auto value = [&](const std::string& name, std::string& v) {
        if (inlineValue) {
            v = std::move(*inlineValue);
            // Moving the string out leaves the optional engaged, so it has to be reset or the end
            // of the loop would report the value as unwanted.
            inlineValue.reset();
            return true;
        }
        if (i + 1 >= args.size()) {
            error = name + " needs a value";
            return false;
        }
        // A single dash passes the test below, which lets "--report -" mean standard output, and
        // "-5" goes on to the number checks. The three exempted options take free text that may
        // begin with two dashes.
        v = args[++i];
        // "--report --seed 3" forgot the file name; it must not become a file called "--seed".
        if (v.size() > 1 && v[0] == '-' && v[1] == '-' && name != "--do" && name != "--set" &&
            name != "--set-text") {
            error = name + " needs a value, got the option " + eng::Excerpt(v);
            return false;
        }
        return true;
    };
    for (; i < args.size(); ++i) {
        std::string a = args[i];
        inlineValue.reset();
        // Splits at the first equals sign: "--set=A=B" becomes the option "--set" with the value
        // "A=B". The value is copied before the resize cuts it off. An argument without leading
        // dashes stays whole.
        if (size_t eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = a.substr(eq + 1);
            a.resize(eq);
        }
        std::string v;
        // Tested up front because both options return before the check at the end of the loop.
        if (inlineValue && (a == "--help" || a == "--version")) {
            error = a + " takes no value";
            return false;
        }
        if (a == "--help" || a == "-h") {
            out.mode = Mode::Help;
            return true;
        } else if (a == "--version") {
            out.mode = Mode::Version;
            return true;
        } else if (a == "--data-dir") {
            if (!value(a, v)) return false;
            if (v.empty()) {
                error = "--data-dir needs a folder";
                return false;
            }
            out.dataDir = v;
        } else if (a == "--no-save") {
            out.noSave = true;
        } else if (a == "--content") {
            if (!value(a, out.contentDir)) return false;
            if (out.contentDir.empty()) {
                error = "--content needs a folder";
                return false;
            }
        } else if (a == "--scene") {
            if (!value(a, out.scene)) return false;
            if (out.scene.empty()) {
                error = "--scene needs a scene name";
                return false;
            }
        } else if (a == "--level") {
            long long n = 0;
            if (!value(a, v)) return false;
            // The upper bound also keeps the value within int for the cast below.
            if (!ParseInt(v, n) || n < 1 || n > 1000000) {
                error = "--level needs a level number of 1 or more, got " + eng::Excerpt(v);
                return false;
            }
            out.level = static_cast<int>(n);
        } else if (a == "--set" || a == "--set-text") {
            if (!value(a, v)) return false;
            // The first equals sign ends the key, so "A=B=C" stores "B=C" under A. "A=" gives an
            // empty value, while "=B" is refused for lacking a key.
            size_t eq = v.find('=');
            if (eq == std::string::npos || eq == 0) {
                error = a + " needs KEY=VALUE, got " + eng::Excerpt(v);
                return false;
            }
            // The last member is true for --set-text, marking the value as text even if it looks
            // like a number.
            out.sets.push_back({v.substr(0, eq), v.substr(eq + 1), a == "--set-text"});
        } else if (a == "--seed") {
            long long n = 0;
            if (!value(a, v)) return false;
            if (!ParseInt(v, n) || n < 0) {
                error = "--seed needs a whole number of 0 or more, got " + eng::Excerpt(v);
                return false;
            }
            out.seed = static_cast<uint64_t>(n);
        } else if (a == "--do") {
            if (!value(a, v)) return false;
            std::string e;
            if (!ParseActionList(v, out.actions, e)) {
                error = "--do: " + e;
                return false;
            }
        } else if (a == "--script") {
            if (!value(a, v)) return false;
            std::string file, part, text, e;
            SplitScriptPart(v, file, part);
            if (!ReadFile(file, text, e)) {
                error = "--script: cannot read " + eng::Excerpt(file) + ": " + e;
                return false;
            }
            // text goes in as the whole script and comes back as the chosen part; ParseScript runs
            // only if that selection succeeded.
            if (!SelectScriptPart(text, part, text, e) || !ParseScript(text, out.actions, e)) {
                error = "--script " + eng::Excerpt(v) + ": " + e;
                return false;
            }
        } else if (a == "--seconds") {
            double t = 0;
            if (!value(a, v)) return false;
            if (!ParseNumber(v, t) || t < 0 || t > 24 * 3600) {
                error = "--seconds needs a number of seconds, got " + eng::Excerpt(v);
                return false;
            }
            out.seconds = t;
            // Recorded separately from the number because it makes the action check after the loop
            // apply to a windowed run too.
            out.secondsGiven = true;
        } else if (a == "--until") {
            if (!value(a, v)) return false;
            if (v == "won")
                out.until = Until::Won;
            else if (v == "lost")
                out.until = Until::Lost;
            else if (v == "outcome")
                out.until = Until::Outcome;
            else {
                error = "--until takes won, lost or outcome, got " + eng::Excerpt(v);
                return false;
            }
        } else if (a == "--screenshot") {
            if (!value(a, v)) return false;
            Screenshot s;
            size_t at = v.rfind('@');
            double t = 0;
            // "@" and what looks like a time is a time, and must be a good one ("@nan", "@1e9"
            // and "@-1" are errors); "shot@2x.png" is a file name.
            std::string when = at == std::string::npos ? "" : v.substr(at + 1);
            // The test is loose on purpose, so that malformed times reach the error below.
            // "2x.png" contains a "p" and is no time, but "shot@2x" without an extension is
            // time-like and gets refused. A trailing "@" leaves when empty and stays part of the
            // file name.
            bool timeLike = !when.empty() &&
                            (when.find_first_not_of("0123456789.+-eExX") == std::string::npos ||
                             when == "nan" || when == "NaN" || when == "inf" ||
                             when == "infinity" || when == "Infinity");
            if (timeLike && (!ParseNumber(when, t) || t > 24 * 3600)) {
                error = "--screenshot: bad time in " + eng::Excerpt(v) +
                        " (seconds of game time, such as shot.png@2.5)";
                return false;
            }
            if (timeLike) {
                if (t < 0) {
                    error = "--screenshot: the time must not be negative, got " + eng::Excerpt(v);
                    return false;
                }
                s.file = v.substr(0, at);
                s.time = t;
            } else {
                s.file = v;
            }
            // Catches both an empty value and one such as "@2.5", which has a time but no name
            // before it.
            if (s.file.empty()) {
                error = "--screenshot needs a file name";
                return false;
            }
            out.screenshots.push_back(s);
        } else if (a == "--size") {
            if (!value(a, v)) return false;
            // Splits at the first "x"; in "540x960x2" the second half is "960x2", which ParseInt
            // refuses.
            size_t x = v.find('x');
            long long w = 0, h = 0;
            if (x == std::string::npos || !ParseInt(v.substr(0, x), w) ||
                !ParseInt(v.substr(x + 1), h) || w < 16 || h < 16 || w > 8192 || h > 8192) {
                error = "--size needs WIDTHxHEIGHT in pixels, got " + eng::Excerpt(v);
                return false;
            }
            out.width = static_cast<int>(w);
            out.height = static_cast<int>(h);
            out.sizeGiven = true;
        } else if (a == "--report") {
            if (!value(a, out.reportFile)) return false;
            if (out.reportFile.empty()) {
                error = "--report needs a file name or -";
                return false;
            }
        } else if (a == "--frame-times") {
            if (!value(a, out.frameTimesFile)) return false;
            if (out.frameTimesFile.empty()) {
                error = "--frame-times needs a file name";
                return false;
            }
        } else if (a == "--show-frame-times") {
            out.showFrameTimes = true;  // not in --help: for screenshots of the overlay
        } else if (a == "--watch") {
            if (!value(a, v)) return false;
            if (v.empty()) {
                error = "--watch needs an object path";
                return false;
            }
            out.watches.push_back(v);
        } else if (a == "--trace") {
            if (!value(a, v)) return false;
            Trace t;
            t.path = v;
            // Unlike --screenshot, whatever follows the last "@" must be a number here, so "A@b"
            // is an error. A step of 0 is accepted, and without "@" the default step of Trace
            // stays.
            size_t at = v.rfind('@');
            if (at != std::string::npos) {
                t.path = v.substr(0, at);
                if (!ParseNumber(v.substr(at + 1), t.step) || t.step < 0) {
                    error = "--trace needs PATH or PATH@SECONDS, got \"" + v + "\"";
                    return false;
                }
            }
            if (t.path.empty()) {
                error = "--trace needs an object path";
                return false;
            }
            out.traces.push_back(t);
        } else {
            error = "unknown option \"" + a + "\" (see --help)";
            return false;
        }
        // Reached with a value still waiting for flags such as "--no-save=1".
        if (inlineValue) {
            error = a + " takes no value";
            return false;
        }
    }
    // Options may give actions in any time order, and the check below relies on the last element
    // being the latest. The sort is stable so that actions with equal times keep the order in
    // which they were given.
    std::stable_sort(out.actions.begin(), out.actions.end(),
                     [](const Action& x, const Action& y) { return x.time < y.time; });
    // A headless run ends at --seconds; an action timed later would silently never happen.
    if ((out.mode == Mode::Run || out.secondsGiven) && !out.actions.empty() &&
        out.actions.back().time > out.seconds + 1e-9) {
        // An action timed exactly at the end is allowed, with 1e-9 s of slack for rounding: 10
        // passes in a 10 s run, 10.5 does not. %g prints the limit without padding zeros, as "10"
        // or "2.5".
        char buf[96];
        std::snprintf(buf, sizeof buf, " is timed after the end of the run at %g s", out.seconds);
        error = "action " + eng::Excerpt(out.actions.back().text, 60) + buf + " (see --seconds)";
        return false;
    }
    return true;
}

}  // namespace latchworks
