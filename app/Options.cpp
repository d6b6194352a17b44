/*
 * Turns the command line into an Options value by walking the arguments against one table, where
 * each row names an option and holds the function that reads its value. ParseOptions separates
 * name from value and hands the value to the row's reader, which checks it and either stores it or
 * fills in a one-line error. The help text comes from the same rows, so a row with a help entry is
 * both parsed and listed. Actions from several options go into one list, which is sorted by time
 * only after the last argument, because the run takes them from front to back.
 */
#include "app/Options.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "app/ScriptParts.h"
#include "engine/core/ContentData.h"

namespace latchworks {

// The character test lets through digits and dots, so only the number of dots is left to check at
// the end. "1.2.3" fails there because a second dot is found after position 1, while "5." and ".5"
// pass. More than 32 characters, an empty text and a lone dot are refused.
bool IsPlainDecimal(const std::string& s) {
    size_t dot = s.find('.');
    if (s.empty() || s.size() > 32 || s == "." ||
        s.find_first_not_of("0123456789.") != std::string::npos)
        return false;
    return dot == std::string::npos || s.find('.', dot + 1) == std::string::npos;
}

bool ParseInt(const std::string& s, long long& out) {
    // Digits with an optional minus only: no spaces, plus signs or hex prefixes.
    size_t digits = !s.empty() && s[0] == '-' ? 1 : 0;
    // At most 18 digits are taken, so the largest value, 999999999999999999, fits a long long and
    // strtoll cannot overflow. "-5" has its digits counted from index 1; "" and "-" have none and
    // fail. Text refused here leaves `out` as it was.
    if (s.size() == digits || s.size() - digits > 18 ||
        s.find_first_not_of("0123456789", digits) != std::string::npos)
        return false;
    errno = 0;
    char* end = nullptr;
    out = std::strtoll(s.c_str(), &end, 10);
    return errno == 0 && end == s.c_str() + s.size();
}

namespace {

// IsPlainDecimal runs first because strtod alone would also take leading spaces, signs, exponents,
// hex, "nan" and "inf". As no sign gets through, a value read here is 0 or more.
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

// One command-line option: how --help lists it and how its value is read into the options.
struct OptionSpec {
    // Compared whole in FindOption, dashes included, and quoted as it stands in the readers' error
    // messages.
    const char* name;
    // The value's name in --help; nullptr for a switch, which takes no value.
    const char* placeholder = nullptr;
    // The --help entry, one line a "\n"; nullptr: not listed (--help and --version are in the
    // usage lines, --show-frame-times is for screenshots of the overlay).
    const char* help = nullptr;
    // Stores `value` (empty for a switch) into `out`; false with a one-line `error`.
    bool (*read)(const OptionSpec& option, const std::string& value, Options& out,
                 std::string& error);
    // What the general readers below store: a switch, a mode, a text that must not be empty.
    bool Options::*flag = nullptr;
    // ReadMode copies this, so a row that uses ReadMode has to set it.
    Mode mode = Mode::Play;
    std::string Options::*text = nullptr;
    const char* needs = nullptr;  // the error for an empty text: "--scene needs a scene name"
    // A value such as "--x" is read as one, not as a forgotten value followed by the next option.
    bool valueMayLookLikeAnOption = false;
    // --help and --version: the rest of the command line is not read.
    bool endsTheCommandLine = false;
};

// The row's `flag` says which bool to set, so one reader serves several switches. A row using it
// must set `flag`, as a null member pointer may not be followed.
bool ReadFlag(const OptionSpec& option, const std::string&, Options& out, std::string&) {
    out.*option.flag = true;
    return true;
}

bool ReadMode(const OptionSpec& option, const std::string&, Options& out, std::string&) {
    out.mode = option.mode;
    return true;
}

// Needs both `text` and `needs` in the row: the first picks the string to fill, the second ends
// the error message. An empty value, as in "--scene=", is refused because an empty string in
// Options means that the option was not given.
bool ReadText(const OptionSpec& option, const std::string& v, Options& out, std::string& error) {
    if (v.empty()) {
        error = std::string(option.name) + " needs " + option.needs;
        return false;
    }
    out.*option.text = v;
    return true;
}

bool ReadLevel(const OptionSpec&, const std::string& v, Options& out, std::string& error) {
    long long n = 0;
    // ParseInt may return up to 18 digits; the upper bound of 1000000 is what makes the cast to
    // int below lossless.
    if (!ParseInt(v, n) || n < 1 || n > 1000000) {
        error = "--level needs a level number of 1 or more, got " + eng::Excerpt(v);
        return false;
    }
    out.level = static_cast<int>(n);
    return true;
}

bool ReadSet(const OptionSpec& option, const std::string& v, Options& out, std::string& error) {
    // Splits at the first '=', so "A=b=c" stores "b=c" under A, and "A=" stores an empty text. An
    // empty key is refused.
    size_t eq = v.find('=');
    if (eq == std::string::npos || eq == 0) {
        error = std::string(option.name) + " needs KEY=VALUE, got " + eng::Excerpt(v);
        return false;
    }
    // --set and --set-text share this reader; the row's name decides whether Session may turn the
    // value into an integer. Entries keep their order, so a later one for the same key is stored
    // last.
    out.sets.push_back(
        {v.substr(0, eq), v.substr(eq + 1), option.name == std::string("--set-text")});
    return true;
}

bool ReadSeed(const OptionSpec&, const std::string& v, Options& out, std::string& error) {
    long long n = 0;
    // Negative numbers are refused before the cast, which would turn -1 into a huge unsigned
    // value.
    if (!ParseInt(v, n) || n < 0) {
        error = "--seed needs a whole number of 0 or more, got " + eng::Excerpt(v);
        return false;
    }
    out.seed = static_cast<uint64_t>(n);
    return true;
}

// The parser's message gets the option's name in front, so that a mistake in --do can be told from
// one in a script.
bool ReadActions(const OptionSpec&, const std::string& v, Options& out, std::string& error) {
    std::string e;
    if (!ParseActionList(v, out.actions, e)) {
        error = "--do: " + e;
        return false;
    }
    return true;
}

bool ReadScript(const OptionSpec&, const std::string& v, Options& out, std::string& error) {
    std::string file, part, text, e;
    // The part name is cut off before reading, since "level.txt#win" is not the name of the file.
    // The part's lines are then picked and parsed as a plain script, and the actions go into the
    // same list that --do fills.
    SplitScriptPart(v, file, part);
    if (!ReadFile(file, text, e)) {
        error = "--script: cannot read " + eng::Excerpt(file) + ": " + e;
        return false;
    }
    if (!SelectScriptPart(text, part, text, e) || !ParseScript(text, out.actions, e)) {
        error = "--script " + eng::Excerpt(v) + ": " + e;
        return false;
    }
    return true;
}

bool ReadSeconds(const OptionSpec&, const std::string& v, Options& out, std::string& error) {
    double t = 0;
    // Zero is allowed and ends a headless run before its first frame; the upper limit is a day,
    // 86400 seconds.
    if (!ParseNumber(v, t) || t < 0 || t > 24 * 3600) {
        error = "--seconds needs a number of seconds, got " + eng::Excerpt(v);
        return false;
    }
    out.seconds = t;
    // Options::seconds is 10 by default, so the value alone cannot show whether it was asked for.
    // A window has a time limit only when this is set.
    out.secondsGiven = true;
    return true;
}

bool ReadUntil(const OptionSpec&, const std::string& v, Options& out, std::string& error) {
    // "won" and "lost" are the very words Session compares with the outcome probe. Until::Seconds
    // has no word here, as it is what applies when the option is absent.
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
    return true;
}

bool ReadScreenshot(const OptionSpec&, const std::string& v, Options& out, std::string& error) {
    Screenshot s;
    size_t at = v.rfind('@');
    double t = 0;
    // "@" and what looks like a time is a time, and must be a good one ("@nan", "@1e9" and "@-1"
    // are errors); "shot@2x.png" is a file name.
    std::string when = at == std::string::npos ? "" : v.substr(at + 1);
    bool timeLike =
        !when.empty() &&
        (when.find_first_not_of("0123456789.+-eExX") == std::string::npos || when == "nan" ||
         when == "NaN" || when == "inf" || when == "infinity" || when == "Infinity");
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
    // Catches an empty value as well as "@2.5", which has a time but no name.
    if (s.file.empty()) {
        error = "--screenshot needs a file name";
        return false;
    }
    out.screenshots.push_back(s);
    return true;
}

bool ReadSize(const OptionSpec&, const std::string& v, Options& out, std::string& error) {
    size_t x = v.find('x');
    long long w = 0, h = 0;
    // Cuts at the first 'x': "540x960" gives 540 and 960, while "1x2x3" leaves "2x3", which
    // ParseInt refuses. The limits of 16 to 8192 also rule out negative numbers and keep both
    // casts to int exact.
    if (x == std::string::npos || !ParseInt(v.substr(0, x), w) || !ParseInt(v.substr(x + 1), h) ||
        w < 16 || h < 16 || w > 8192 || h > 8192) {
        error = "--size needs WIDTHxHEIGHT in pixels, got " + eng::Excerpt(v);
        return false;
    }
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    out.sizeGiven = true;
    return true;
}

// The path is not looked up here, because no scene is loaded yet when options are read.
bool ReadWatch(const OptionSpec&, const std::string& v, Options& out, std::string& error) {
    if (v.empty()) {
        error = "--watch needs an object path";
        return false;
    }
    out.watches.push_back(v);
    return true;
}

bool ReadTrace(const OptionSpec&, const std::string& v, Options& out, std::string& error) {
    Trace t;
    t.path = v;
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
    return true;
}

// In the order --help lists them.
const OptionSpec kOptions[] = {
    {.name = "--help", .read = ReadMode, .mode = Mode::Help, .endsTheCommandLine = true},
    {.name = "-h", .read = ReadMode, .mode = Mode::Help, .endsTheCommandLine = true},
    {.name = "--version", .read = ReadMode, .mode = Mode::Version, .endsTheCommandLine = true},
    {.name = "--data-dir",
     .placeholder = "DIR",
     .help = "folder of the progress store (default: LATCHWORKS_DATA, else the\n"
             "user's data folder)",
     .read = ReadText,
     .text = &Options::dataDir,
     .needs = "a folder"},
    {.name = "--no-save",
     .help = "keep progress in memory only; nothing is read from or written to disk",
     .read = ReadFlag,
     .flag = &Options::noSave},
    {.name = "--content",
     .placeholder = "DIR",
     .help = "content folder (default: LATCHWORKS_CONTENT, else the source tree's)",
     .read = ReadText,
     .text = &Options::contentDir,
     .needs = "a folder"},
    {.name = "--scene",
     .placeholder = "NAME",
     .help = "start scene (default: the first scene of content/build.json whose\n"
             "file exists, else Example)",
     .read = ReadText,
     .text = &Options::scene,
     .needs = "a scene name"},
    {.name = "--level",
     .placeholder = "N",
     .help = "store LEVELSUNLOCK = N before the scene starts",
     .read = ReadLevel},
    {.name = "--set",
     .placeholder = "KEY=VALUE",
     .help = "store a key before the scene starts; an integer when VALUE is one, else\n"
             "text (repeatable)",
     .read = ReadSet,
     .valueMayLookLikeAnOption = true},
    {.name = "--set-text",
     .placeholder = "KEY=VALUE",
     .help = "store a key as text, even when VALUE looks like a number (repeatable)",
     .read = ReadSet,
     .valueMayLookLikeAnOption = true},
    {.name = "--seed",
     .placeholder = "N",
     .help = "seed of the random source (default 1)",
     .read = ReadSeed},
    {.name = "--do",
     .placeholder = "\"T VERB [PATH]; ...\"",
     .help = "player actions at game time T seconds:\n"
             "  tap PATH     press and release on the object or interface element\n"
             "               (a button's caption passes it to the button)\n"
             "  press PATH   press only\n"
             "  release      release what is pressed\n"
             "  click PATH   a button's click\n"
             "  reward       the ad service reports an earned reward\n"
             "  ads on|off   whether rewarded videos load\n"
             "  store KEY=VALUE\n"
             "               a store write (an integer when VALUE is one)\n"
             "  call PATH Component.Method [ARG]\n"
             "               a method a scene may wire to a button, on the\n"
             "               component of the object at PATH",
     .read = ReadActions,
     .valueMayLookLikeAnOption = true},
    {.name = "--script",
     .placeholder = "FILE[#PART]",
     .help = "more actions, one a line (# starts a comment); #PART picks the part\n"
             "after a line \"[PART]\" (a recorded solution's win or lose)",
     .read = ReadScript},
    {.name = "--seconds",
     .placeholder = "T",
     .help = "game seconds to run (default 10; in a window: until closed)",
     .read = ReadSeconds},
    {.name = "--until",
     .placeholder = "won|lost|outcome",
     .help = "stop as soon as the end-of-level page has opened with that outcome",
     .read = ReadUntil},
    {.name = "--screenshot",
     .placeholder = "FILE[@T]",
     .help = "save a PNG at game time T (default: at the end); repeatable",
     .read = ReadScreenshot},
    {.name = "--size",
     .placeholder = "WxH",
     .help = "window size, or picture size of the headless run (default: the\n"
             "window fits the screen; 540x960 headless)",
     .read = ReadSize},
    {.name = "--report",
     .placeholder = "FILE|-",
     .help = "write a JSON report (game time, outcome, log lines, stored keys,\n"
             "sounds played, watched and traced objects); - for standard output",
     .read = ReadText,
     .text = &Options::reportFile,
     .needs = "a file name or -"},
    {.name = "--frame-times",
     .placeholder = "FILE",
     .help = "write each frame's simulation, drawing and present times (ms, wall\n"
             "clock) to FILE as CSV, one line a frame after a header line",
     .read = ReadText,
     .text = &Options::frameTimesFile,
     .needs = "a file name"},
    {.name = "--show-frame-times", .read = ReadFlag, .flag = &Options::showFrameTimes},
    {.name = "--watch",
     .placeholder = "PATH",
     .help = "report this object at the end: active flags, position, rotation, scale,\n"
             "velocity, kinematic switch, animator state and last triggers, text,\n"
             "class-level flags; also its same-named siblings and NAME(Clone)\n"
             "copies; it may appear later (repeatable)",
     .read = ReadWatch},
    {.name = "--trace",
     .placeholder = "PATH[@STEP]",
     .help = "the same values every STEP game seconds (default: every frame) into\n"
             "the report's \"trace\" (repeatable)",
     .read = ReadTrace},
};

// Only whole names match, so "--sec" does not stand for "--seconds". The pointer leads into the
// static table and stays valid after the call.
const OptionSpec* FindOption(const std::string& name) {
    for (const OptionSpec& o : kOptions)
        if (name == o.name) return &o;
    return nullptr;
}

// The options part of --help: the name and value in a column of 24, the help beside it, or
// under it when the two do not fit.
std::string OptionsHelp() {
    // For example, "  --seed N" is 10 characters long and gets 14 spaces, while "  --until
    // won|lost|outcome" is 26, so its help starts on the next line, indented by 24.
    const size_t column = 24;
    std::string text;
    for (const OptionSpec& o : kOptions) {
        if (!o.help) continue;
        std::string head = std::string("  ") + o.name;
        if (o.placeholder) head += std::string(" ") + o.placeholder;
        text += head;
        if (head.size() < column)
            text += std::string(column - head.size(), ' ');
        else
            text += "\n" + std::string(column, ' ');
        // Copies the help line by line and indents each continuation to the column. The indent is
        // added as soon as a '\n' is passed, so a help text must not end with one, or stray spaces
        // would precede the next option.
        for (const char* line = o.help; *line;) {
            const char* end = std::strchr(line, '\n');
            text.append(line, end ? end : line + std::strlen(line));
            text += "\n";
            if (!end) break;
            line = end + 1;
            text += std::string(column, ' ');
        }
    }
    return text;
}

}  // namespace

// Only the options part is built from the table. The usage lines, the keys and the exit statuses
// are fixed text that has to be kept in step by hand with the code they describe.
std::string HelpText() {
    return R"(latchworks - a physics puzzle game

usage:
  latchworks [play] [options] play in a window; without a display, the same as `run`
  latchworks run [options]    play headless at a fixed 60 frames a second and report
  latchworks check [LEVEL...] prove levels by playing every order of their taps (check --help)
  latchworks --help | --version

options:
)" + OptionsHelp() +
           R"(
Options take their value as `--opt value` or `--opt=value`.
In a window: F11 or Alt+Enter toggles fullscreen, Escape closes the open page (on the bare
level it asks before quitting), M mutes and unmutes, P pauses, F3 shows the frame times.
PATH is an object path from a scene root, e.g. Canvas/Pages/LevelFail.
Exit status: 0 when the run completed, 2 for a bad option, an unknown path or a bad scene
file, 1 when a screenshot, the report or the frame times could not be written, 128 + the
signal when SIGINT or SIGTERM stopped the run (its report is still written).
)";
}

// Stops at the first error, so on false `out` holds just the options read up to there.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
    out = Options{};
    size_t i = 0;
    // The command word counts only as the first argument; "run" further on, where an option is
    // expected, is refused as unknown. Without a word the mode stays Play.
    if (!args.empty() && args[0] == "run") {
        out.mode = Mode::Run;
        i = 1;
    } else if (!args.empty() && args[0] == "play") {
        i = 1;
    }
    for (; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;  // the VALUE of "--opt=VALUE"
        // Splits at the first '=' only, so "--set=A=b" becomes "--set" and "A=b". The "--" test
        // keeps this to long options; "-h=1" stays whole and is then unknown.
        if (size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name.resize(eq);
        }
        const OptionSpec* option = FindOption(name);
        if (!option) {
            error = "unknown option \"" + name + "\" (see --help)";
            return false;
        }
        std::string value;
        // A row without a placeholder is a switch. Its reader gets an empty value, and
        // "--no-save=1" is refused rather than read as on.
        if (!option->placeholder) {
            if (inlineValue) {
                error = name + " takes no value";
                return false;
            }
        } else if (inlineValue) {
            // A value joined with '=' skips the check for a forgotten value below, so
            // "--report=--x" does name a file "--x".
            value = std::move(*inlineValue);
        } else if (i + 1 >= args.size()) {
            error = name + " needs a value";
            return false;
        } else {
            // Takes the next argument and moves past it, so the loop does not read it as an
            // option. A single "-" passes the check below, as --report uses it for standard
            // output.
            value = args[++i];
            // "--report --seed 3" forgot the file name; it must not become a file called
            // "--seed".
            if (!option->valueMayLookLikeAnOption && value.size() > 1 && value[0] == '-' &&
                value[1] == '-') {
                error = name + " needs a value, got the option " + eng::Excerpt(value);
                return false;
            }
        }
        // A repeated option goes through its reader again: for single settings the last value
        // stays, while lists such as sets, watches and traces grow.
        if (!option->read(*option, value, out, error)) return false;
        // Leaves before the sort and the check of action times, so --help works whatever times
        // earlier actions have. A bad option in front of it still ends in an error.
        if (option->endsTheCommandLine) return true;
    }
    // Session::step walks the list with one index and stops at the first action not yet due, so it
    // needs this order. A stable sort keeps actions of the same time in the order they had.
    std::stable_sort(out.actions.begin(), out.actions.end(),
                     [](const Action& x, const Action& y) { return x.time < y.time; });
    // A headless run ends at --seconds; an action timed later would silently never happen.
    if ((out.mode == Mode::Run || out.secondsGiven) && !out.actions.empty() &&
        out.actions.back().time > out.seconds + 1e-9) {
        // After the sort the last action is the latest, so testing it alone covers the list. With
        // the default of 10 seconds, `run --do "12 reward"` ends here; the 1e-9 only forgives
        // rounding.
        char buf[96];
        std::snprintf(buf, sizeof buf, " is timed after the end of the run at %g s", out.seconds);
        error = "action " + eng::Excerpt(out.actions.back().text, 60) + buf + " (see --seconds)";
        return false;
    }
    return true;
}

}  // namespace latchworks
