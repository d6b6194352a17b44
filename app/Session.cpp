/*
 * Plays one game from start to end for a set of options: opens the store and the App, loads the
 * start scene, runs frames in a window or headless, and writes the report and summary. RunSession
 * finds the content folder and chooses window or headless; Session::run then does the setup, whose
 * order matters because the window may fail to open and later steps depend on that. Both loops
 * call step between frames, which performs due actions and fills the Record that finish turns into
 * output. Failures become exit statuses handed back through the callers.
 */
#include "app/Session.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/Watch.h"
#include "engine/audio/Audio.h"
#include "engine/core/App.h"
#include "engine/core/ContentData.h"
#include "engine/core/ContentFile.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/platform/AdService.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Notifications.h"
#include "engine/platform/SqliteStore.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/FrameMeter.h"
#include "engine/ui/NotificationBanner.h"
#include "engine/ui/OutcomeProbe.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/WindowPlay.h"

namespace latchworks {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The length of a headless frame in seconds. The window loop does not use it; there play.Tick()
// advances the game.
constexpr float kFrame = 1.0f / 60.0f;

// Set by SIGINT or SIGTERM; the run ends at the next frame, with its report.
volatile std::sig_atomic_t gStopSignal = 0;
// Only stores the number, as little else is allowed inside a signal handler. The loops look at it
// after each step, so a frame in progress is completed first.
extern "C" void OnStopSignal(int sig) {
    gStopSignal = sig;
}

// Text for the report: valid UTF-8 as it is; any other byte written as the text "\xNN" so that
// a flipped byte in a stored value never stops the report.
std::string ReportText(const std::string& s) {
    std::string out;
    size_t i = 0;
    // True for a byte of the form 10xxxxxx within the text; the bounds test makes it fine to ask
    // for an index past the end.
    auto cont = [&](size_t k) {
        return k < s.size() && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80;
    };
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The leading bits give the length: 0xC3 >> 5 is 6, so two bytes. A stray continuation
        // byte such as 0x80 matches no row and gets 0, which marks it as invalid.
        size_t len = c < 0x80           ? 1
                     : (c >> 5) == 0x6  ? 2
                     : (c >> 4) == 0xE  ? 3
                     : (c >> 3) == 0x1E ? 4
                                        : 0;
        bool ok = len > 0 && i + len <= s.size();
        for (size_t k = 1; ok && k < len; ++k)
            ok = cont(i + k);
        if (ok && len > 1) {
            // Overlong forms, surrogates and values beyond U+10FFFF are not UTF-8 either.
            unsigned char d = static_cast<unsigned char>(s[i + 1]);
            // The lead and second byte are enough to tell: ED A0 80 would be the surrogate U+D800,
            // and F4 90 80 80 would be U+110000, one past the end. Lead bytes F5 to F7 got a
            // length of 4 above and are stopped by the last test.
            ok = !(c == 0xC0 || c == 0xC1) && !(c == 0xE0 && d < 0xA0) &&
                 !(c == 0xED && d >= 0xA0) && !(c == 0xF0 && d < 0x90) &&
                 !(c == 0xF4 && d >= 0x90) && c <= 0xF4;
        }
        if (ok) {
            out.append(s, i, len);
            i += len;
        } else {
            // Only this one byte is escaped and the scan goes on with the next, so the bytes C3 28
            // become "\xC3(". The buffer needs room for four characters and the terminator.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
            ++i;
        }
    }
    return out;
}

// Every string and key of a report made safe to write.
json ReportSafe(const json& v) {
    // nlohmann::json throws from dump() on a string that is not UTF-8, so finish passes the whole
    // report through here first. The copy is built recursively; numbers, booleans and null come
    // back unchanged.
    if (v.is_string()) return ReportText(v.get<std::string>());
    if (v.is_array()) {
        json out = json::array();
        for (auto& x : v)
            out.push_back(ReportSafe(x));
        return out;
    }
    if (v.is_object()) {
        json out = json::object();
        for (auto it = v.begin(); it != v.end(); ++it)
            out[ReportText(it.key())] = ReportSafe(it.value());
        return out;
    }
    return v;
}
// Tolerance in seconds for comparing game time, which headless advances in steps of 1/60 s that
// have no exact binary form and may land just short of a round value. It is far below a frame of
// about 0.0167 s, so nothing runs a whole frame early.
constexpr double kTimeSlack = 1e-6;

// The error_code overload keeps a missing or unreadable path from throwing; it simply counts as no
// folder.
bool IsDir(const std::string& p) {
    std::error_code ec;
    return !p.empty() && fs::is_directory(p, ec);
}

std::string Seconds(double t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f s", t);
    return buf;
}

// Any level other than Info and Warning is named "error".
const char* LevelName(eng::LogLevel l) {
    return l == eng::LogLevel::Info ? "info" : l == eng::LogLevel::Warning ? "warning" : "error";
}

// Everything that happened, for the summary and the report.
struct Record {
    struct Line {
        double time;
        eng::LogLevel level;
        std::string text;
    };
    struct Done {
        double time;
        std::string text;
        std::string result;
    };
    struct Shot {
        std::string file;
        double time;
        bool ok;
    };
    std::vector<Line> lines;
    std::vector<Done> actions;
    std::vector<Shot> shots;
    // Index of the first log line not copied yet. It only moves forward, so no line is recorded
    // twice.
    size_t logSeen = 0;
    std::string outcome = "none";
    // Negative until an outcome is first seen; the summary and the report test for that.
    double outcomeTime = -1;

    // The time is the moment of collecting: lines written during a frame are stamped with the time
    // after that frame, and lines an action causes with the time of the step that performed it.
    void collectLog(double t) {
        const auto& all = eng::Log::Lines();
        for (; logSeen < all.size(); ++logSeen)
            lines.push_back({t, all[logSeen].level, all[logSeen].text});
    }
};

// Meant for one run() only, since the counters and the record are not reset. It keeps a reference
// to the options, so these must outlive it.
class Session {
public:
    Session(const Options& o, std::string contentRoot, bool window)
        : o_(o), content_(std::move(contentRoot)), window_(window), taken_(o.screenshots.size()) {}

    int run() {
        std::vector<eng::LogLine> early;
        eng::Log::SetEcho(window_);
        std::string why;
        // Tested before openStore, so that an unusable --data-dir ends with status 2 before any
        // store is opened.
        if (!dataDirUsable(why))
            return fail(2, "--data-dir " + eng::Excerpt(o_.dataDir, 200) + ": " + why);
        std::signal(SIGINT, OnStopSignal);
        std::signal(SIGTERM, OnStopSignal);
        auto store = openStore();
        // Lines logged while the store was opened come before the App exists; they are held here
        // and written to the log again once it is built.
        early = eng::Log::Lines();

        eng::AppOptions ao;
        ao.contentRoot = content_;
        ao.seed = o_.seed;
        ao.store = std::move(store);
        ao.echoLog = window_;
        app_ = std::make_unique<eng::App>(std::move(ao));
        for (auto& l : early)
            eng::Log::Write(l.level, l.text);

        // --level comes first, so "--set LEVELSUNLOCK=7" given with it has the last word. Both are
        // stored before the scene loads, so its objects can find them from the start.
        if (o_.level) app_->store().setInt("LEVELSUNLOCK", *o_.level);
        for (auto& set : o_.sets)
            storeValue(set.key, set.value, set.asText);
        app_->Get<eng::AdService>();

        auto& renderer = app_->Get<eng::Renderer>();
        if (window_) {
            eng::RenderSettings rs;
            rs.window = true;
            rs.width = o_.sizeGiven ? o_.width : 0;  // 0 x 0: fit the usable screen
            rs.height = o_.sizeGiven ? o_.height : 0;
            if (!renderer.Open(rs)) {
                std::cerr << "latchworks: no window could be opened; running headless as "
                             "`latchworks run`\n";
                // From here on everything asks window_: sound, browser, network, picture size, the
                // choice of loop and the summary. Those steps therefore have to come after the
                // attempt to open the window.
                window_ = false;
                eng::Log::SetEcho(false);
            }
        }
        // Sound is heard in a window only; a headless run is silent (and the same every time).
        eng::AudioSystem::EnableDevice(window_);
        app_->Get<eng::AudioSystem>();
        app_->Get<eng::UrlOpener>().setLaunchesBrowser(window_);
        // Headless runs reach only loopback hosts unless a promotion catalogue is given.
        bool catalogueGiven = std::any_of(o_.sets.begin(), o_.sets.end(),
                                          [](auto& set) { return set.key == "PromoCatalogue"; });
        app_->Get<eng::HttpClient>().setRemoteAllowed(window_ || catalogueGiven);
        app_->Get<eng::HttpClient>().setPacedWithGameTime(!window_);
        // --no-save promises that nothing is written to disk, so no analytics log file is set then
        // either.
        if (!o_.noSave)
            app_->Get<eng::Analytics>().setLogFile(
                (fs::path(eng::ResolveDataFolder(o_.dataDir)) / "analytics.log").string());
        // Reminders that came due while the game was closed show now.
        app_->Get<eng::NotificationBanner>();
        app_->Get<eng::Notifications>().DeliverDue();
        if (!window_) {
            eng::RenderSettings rs;
            rs.window = false;
            rs.width = o_.width;
            rs.height = o_.height;
            // Open is tried only if a screenshot was asked for, so a headless run without one does
            // not fail where no picture can be made.
            if (!o_.screenshots.empty() && !renderer.Open(rs)) {
                return fail(1, "no picture could be made for screenshots");
            }
        }

        // A broken scene list is bad content, not a reason to start another scene.
        if (const std::string& e = app_->scenes().buildListError(); !e.empty()) return fail(2, e);
        scene_ = startScene();
        // startScene may return a name whose file is absent, from --scene or from its "Example"
        // fall-back, so the file is checked here.
        if (!app_->scenes().sceneExists(scene_))
            return fail(2, "no scene " + eng::Excerpt(scene_, 80) + " (" +
                               eng::Excerpt(app_->scenes().sceneFile(scene_), 200) + ")");
        try {
            app_->scenes().LoadNow(scene_);
        } catch (const eng::SceneError& e) {
            return fail(2, std::string("scene \"") + scene_ + "\": " + e.what());
        }
        // Watched and traced paths may name objects made or moved there later.
        nextTrace_.assign(o_.traces.size(), 0.0);
        traced_.assign(o_.traces.size(), json::array());

        openFrameTimes();
        int status = window_ ? loopWindow() : loopHeadless();
        // A failed action ends the run without finish(), so neither a report nor a summary is
        // written.
        if (status != 0) return status;
        status = finish();
        // The report has been dealt with by now. The signal's status replaces the one from finish:
        // SIGINT is 2 and gives 130, SIGTERM is 15 and gives 143.
        if (gStopSignal) {
            std::cerr << "latchworks: stopped by " << (gStopSignal == SIGINT ? "SIGINT" : "SIGTERM")
                      << " at " << Seconds(app_->time()) << "\n";
            return 128 + gStopSignal;
        }
        return status;
    }

private:
    std::unique_ptr<eng::KeyValueStore> openStore() {
        // Called before the App is made, because the store is moved into the options the App is
        // built from.
        if (o_.noSave) return eng::MakeMemoryStore();
        return eng::OpenStore(eng::ResolveDataFolder(o_.dataDir));
    }

    // A folder named on the command line must be one the store can use; a fall-back to memory
    // would silently lose the run's progress.
    bool dataDirUsable(std::string& why) {
        if (o_.noSave || o_.dataDir.empty()) return true;
        std::error_code ec;
        // The error is not looked at: the folder may exist already, and the next test settles
        // whether there is one.
        fs::create_directories(o_.dataDir, ec);
        if (!fs::is_directory(o_.dataDir, ec)) {
            why = "not a folder and cannot be made one";
            return false;
        }
        // Making a file in a folder takes both write and search permission, hence W_OK together
        // with X_OK.
        if (::access(o_.dataDir.c_str(), W_OK | X_OK) != 0) {
            why = "the folder cannot be written";
            return false;
        }
        return true;
    }

    std::string startScene() {
        // A name from --scene is returned unchecked, so a mistyped one is reported by run()
        // instead of falling back to another scene.
        if (!o_.scene.empty()) return o_.scene;
        // The first scene of the build list whose file exists (the cross-promotion scene may
        // not be there yet; the gameplay scene follows it).
        for (const auto& name : app_->scenes().buildList())
            if (app_->scenes().sceneExists(name)) return name;
        return "Example";
    }

    void storeValue(const std::string& key, const std::string& value, bool asText) {
        // Only text that ParseInt takes whole becomes an integer: "12" is stored as 12 and "007"
        // as 7, while "12a" or a number of 19 digits stays text. With asText "007" is kept as
        // written.
        long long n = 0;
        if (!asText && ParseInt(value, n))
            app_->store().setInt(key, n);
        else
            app_->store().setString(key, value);
    }

    void sampleTraces(double t) {
        for (size_t i = 0; i < o_.traces.size(); ++i) {
            if (t + kTimeSlack < nextTrace_[i]) continue;
            json sample = DescribeWatchedPath(o_.traces[i].path);
            sample["time"] = std::round(t * 1e4) / 1e4;
            traced_[i].push_back(std::move(sample));
            // With a step of 0.5 the samples fall due at 0, 0.5 and 1.0; adding to the due time
            // rather than to t keeps a late frame from shifting the later ones. A step of 0 sets
            // the due time to t, so the trace is due again at the next call.
            nextTrace_[i] = o_.traces[i].step > 0 ? nextTrace_[i] + o_.traces[i].step : t;
            // If time has jumped past several samples they are skipped, not made up: due at 1.0
            // with t = 1.7 and a step of 0.5 gives 1.5, which is already past, so the next one is
            // at 2.2.
            if (nextTrace_[i] < t - kTimeSlack) nextTrace_[i] = t + o_.traces[i].step;
        }
    }

    // A method of a component, as a scene's button would call it; the argument is read the way
    // the method takes it. False with `why` when the call cannot be made.
    bool callMethod(const Action& a, std::string& why) {
        eng::Object* obj = eng::FindObject(a.arg);
        if (!obj) {
            why = "no object \"" + a.arg + "\"";
            return false;
        }
        // Expects "Component.Method" and splits it at the first dot.
        size_t dot = a.member.find('.');
        std::string type = a.member.substr(0, dot), method = a.member.substr(dot + 1);
        // An object is not one of its own components, so the lookup below is no use for it;
        // SetActive is handled here as the one call an object takes.
        if (type == "Object" || type == "GameObject") {
            if (method != "SetActive" || (a.value != "true" && a.value != "false")) {
                why = "an object call knows only SetActive true|false";
                return false;
            }
            obj->SetActive(a.value == "true");
            return true;
        }
        eng::Component* c = obj->FindComponentByType(type);
        if (!c) {
            why = "\"" + a.arg + "\" has no " + type;
            return false;
        }
        const eng::MethodInfo* m = c->type() ? c->type()->findMethod(method) : nullptr;
        if (!m) {
            why = type + " has no callable method \"" + method + "\"";
            return false;
        }
        eng::MethodArg arg;
        arg.kind = m->argKind;
        const std::string& v = a.value;
        // Sets `why` and returns false, so that each case below can leave with a single return.
        auto wrong = [&](const char* kind) {
            why = type + "." + method + " takes " + kind + ", got \"" + v + "\"";
            return false;
        };
        long long n = 0;
        char* end = nullptr;
        switch (m->argKind) {
            case eng::MethodArg::Kind::None:
                if (!v.empty()) return wrong("no argument");
                break;
            case eng::MethodArg::Kind::Bool:
                if (v != "true" && v != "false") return wrong("true or false");
                arg.b = v == "true";
                break;
            case eng::MethodArg::Kind::Int:
                // ParseInt takes up to 18 digits but the method takes an int, so 3000000000 is
                // refused instead of being cut down by the cast.
                if (!ParseInt(v, n) || n < INT32_MIN || n > INT32_MAX) return wrong("an integer");
                arg.i = static_cast<int>(n);
                break;
            case eng::MethodArg::Kind::Float:
                // Wider than ParseNumber: strtof also takes signs and exponents, so "-1e3" is a
                // number here. The finite test refuses "nan" and values too large for a float, and
                // the end test refuses "1.5s".
                arg.f = std::strtof(v.c_str(), &end);
                if (v.empty() || end != v.c_str() + v.size() || !std::isfinite(arg.f))
                    return wrong("a number");
                break;
            case eng::MethodArg::Kind::String:
                // One pair of outer quotes is dropped, so "" in quotes stands for an empty text. A
                // lone quote character is kept as it is, because the size must be at least 2.
                arg.s = v.size() >= 2 && v.front() == '"' && v.back() == '"'
                            ? v.substr(1, v.size() - 2)
                            : v;
                break;
            case eng::MethodArg::Kind::Object:
                arg.object = eng::FindObject(v);
                if (!arg.object) return wrong("an object path");
                break;
        }
        m->call(*c, arg);
        return true;
    }

    int fail(int status, const std::string& message) {
        // Hands the status back, so that a caller can print and return in one statement.
        std::cerr << "latchworks: " << message << "\n";
        return status;
    }

    // Runs the actions and screenshots due at the current game time. Returns an exit status
    // other than 0 to stop.
    int step() {
        // Time is read once, so all that is recorded in this step carries the same stamp.
        double t = app_->time();
        rec_.collectLog(t);
        // Performs every action that is due, possibly several, with no frame between them. next_
        // only moves forward, which relies on the list being sorted by time. An action at 0.5 runs
        // in the first step whose t is at least 0.499999.
        while (next_ < o_.actions.size() && o_.actions[next_].time <= t + kTimeSlack) {
            const Action& a = o_.actions[next_++];
            std::string result;
            if (int s = perform(a, result)) return s;
            rec_.actions.push_back({t, a.text, result});
            rec_.collectLog(t);
        }
        // Samples and screenshots come after the actions, so they show the effect of what was just
        // done.
        sampleTraces(t);
        for (size_t i = 0; i < o_.screenshots.size(); ++i) {
            const Screenshot& s = o_.screenshots[i];
            // Pictures without a time are left for finish(). The others are marked as taken before
            // the attempt, so one that fails to save is tried once and not again at each step.
            if (taken_[i] || !s.time || *s.time > t + kTimeSlack) continue;
            taken_[i] = true;
            shoot(s.file, t);
        }
        std::string outcome = eng::OutcomeProbe::Get();
        // The time is that of the first outcome seen and then stays, whereas rec_.outcome follows
        // the probe and holds its latest answer.
        if (outcome != "none" && rec_.outcomeTime < 0) rec_.outcomeTime = t;
        rec_.outcome = outcome;
        return 0;
    }

    // Looks at the outcome that step() stored last, so it has to be called after step(). The time
    // limit that goes with Until::Seconds is tested in the loops.
    bool untilReached() const {
        switch (o_.until) {
            case Until::Seconds:
                return false;
            case Until::Won:
                return rec_.outcome == "won";
            case Until::Lost:
                return rec_.outcome == "lost";
            case Until::Outcome:
                return rec_.outcome != "none";
        }
        return false;
    }

    int perform(const Action& a, std::string& result) {
        auto where = "at " + Seconds(app_->time()) + ": " + eng::Excerpt(a.text, 60) + ": ";
        eng::Object* obj = nullptr;
        // These verbs need their object up front, and a path that finds none ends the run with
        // status 2. A call looks its object up in callMethod instead.
        if (a.verb == Verb::Tap || a.verb == Verb::Press || a.verb == Verb::Click) {
            obj = eng::FindObject(a.arg);
            if (!obj) return fail(2, where + "no object " + eng::Excerpt(a.arg, 120));
            // A press on a button's caption reaches the button, as under the pointer.
            if (a.verb != Verb::Click) obj = eng::UiSystem::PressTarget(obj);
        }
        result = "done";
        switch (a.verb) {
            case Verb::Tap:
                // An inactive target is noted in the result but still pressed, and the run goes
                // on. The release follows in the same step, so no frame passes in between; a press
                // that should last needs "press" and a later "release".
                if (!obj->activeInHierarchy()) result = "not active";
                app_->PressObject(obj);
                app_->ReleasePointer();
                break;
            case Verb::Press:
                if (!obj->activeInHierarchy()) result = "not active";
                app_->PressObject(obj);
                break;
            case Verb::Release:
                app_->ReleasePointer();
                break;
            case Verb::Click: {
                // Goes straight to the Button without the caption-to-button step of a press, so
                // the path must name the object that carries it.
                auto* b = obj->GetComponent<eng::Button>();
                if (!b) return fail(2, where + eng::Excerpt(a.arg, 120) + " has no Button");
                // A refused click is no error; the run goes on and the result says why. An
                // inactive object is reported as such before its button is called not
                // interactable.
                if (!b->Click())
                    result = obj->activeInHierarchy() ? "not interactable" : "not active";
                break;
            }
            case Verb::Reward:
                app_->Get<eng::AdService>().GrantRewardNow();
                break;
            case Verb::Ads:
                // Any word other than "on" switches the ads off.
                app_->Get<eng::AdService>().setAdsAvailable(a.arg == "on");
                break;
            case Verb::Store:
                // A scripted write has no way to ask for text, so a whole number is stored as an
                // integer here.
                storeValue(a.arg, a.value, false);
                break;
            case Verb::Call: {
                std::string why;
                if (!callMethod(a, why)) return fail(2, where + why);
                break;
            }
        }
        return 0;
    }

    void shoot(const std::string& file, double t) {
        // Draws anew first, so the picture holds the state after this step's actions. A failed
        // save is only recorded; finish() turns it into status 1.
        auto& r = app_->Get<eng::Renderer>();
        r.Render();
        bool ok = r.SaveScreenshot(file);
        rec_.shots.push_back({file, t, ok});
    }

    // A file that cannot be opened is reported at the end, as the report is; the run goes on.
    void openFrameTimes() {
        if (o_.frameTimesFile.empty()) return;
        // If opening fails, the stream stays in its failed state, watchFrames sets no callback,
        // and finish() finds the error when it closes the stream.
        frameTimes_.open(o_.frameTimesFile, std::ios::binary | std::ios::trunc);
        frameTimes_ << "frame,simulation_ms,drawing_ms,present_ms\n";
    }

    void watchFrames(eng::FrameMeter& meter) {
        meter.setOverlay(o_.showFrameTimes);
        if (!frameTimes_.is_open()) return;
        // Capturing `this` holds because the meter belongs to a loop method and is gone before the
        // Session.
        meter.onFrame = [this](const eng::FrameTiming& t) {
            char line[96];
            std::snprintf(line, sizeof line, "%lld,%.4f,%.4f,%.4f\n", t.frame, t.simulationMs,
                          t.drawingMs, t.presentMs);
            frameTimes_ << line;
        };
    }

    int loopHeadless() {
        eng::FrameMeter meter(*app_);
        watchFrames(meter);
        while (true) {
            // step() comes first, so actions at time 0 meet the freshly loaded scene. The end is
            // tested after it, so with --seconds 10 an action timed at 10 is still performed.
            if (int s = step()) return s;
            if (untilReached() || app_->time() >= o_.seconds - kTimeSlack || gStopSignal) break;
            meter.beginFrame();
            // The fixed length makes the amount of game time in a frame independent of the speed
            // of the machine.
            app_->RunFrame(kFrame);
            meter.endFrame();
        }
        return 0;
    }

    int loopWindow() {
        eng::WindowPlay play(*app_);
        watchFrames(play.frameMeter());
        play.onMute = [this] { toggleMute(); };
        // Applies a mute kept in the store by an earlier run before the first frame.
        applyMute();
        while (true) {
            if (int s = step()) return s;
            if (untilReached() || gStopSignal) break;
            // The default of 10 seconds must not close a window, so the limit counts only when
            // --seconds was given.
            if (o_.secondsGiven && app_->time() >= o_.seconds - kTimeSlack) break;
            if (!play.Tick()) break;
        }
        return 0;
    }

    // M mutes music and effects together, kept in the same keys as the settings page's
    // switches ("On" means muted), so the page and the next start agree.
    bool muted() {
        // A missing key counts as not muted, and both switches must be "On". With only the music
        // muted, M therefore mutes the effects too, and the next press turns both back on.
        auto& kv = app_->store();
        return kv.getString("Musicstatus").value_or("") == "On" &&
               kv.getString("Soundstatus").value_or("") == "On";
    }
    void toggleMute() {
        const char* value = muted() ? "Off" : "On";
        app_->store().setString("Musicstatus", value);
        app_->store().setString("Soundstatus", value);
        applyMute();
    }
    // What is sounding now follows at once; later sounds follow the switches themselves.
    void applyMute() { app_->Get<eng::AudioSystem>().setMasterVolume(muted() ? 0.0f : 1.0f); }

    int finish() {
        double t = app_->time();
        int status = 0;
        // Pending pictures come first, so that their results and log lines are in the record
        // before it is checked and reported.
        for (size_t i = 0; i < o_.screenshots.size(); ++i) {
            const Screenshot& s = o_.screenshots[i];
            if (taken_[i]) continue;
            if (!s.time) {
                shoot(s.file, t);
            } else {
                std::cerr << "latchworks: screenshot " << s.file << " at " << Seconds(*s.time)
                          << " not taken: the run ended at " << Seconds(t) << "\n";
                // A picture timed after the end, for instance because --until stopped the run
                // early, is not replaced by one of the last frame; it counts as a failure.
                status = 1;
            }
        }
        rec_.collectLog(t);
        for (auto& s : rec_.shots)
            if (!s.ok) {
                std::cerr << "latchworks: screenshot " << s.file << " could not be written\n";
                status = 1;
            }
        if (!o_.frameTimesFile.empty()) {
            // close() flushes, so the state afterwards covers failures to open, to write and to
            // flush alike.
            frameTimes_.close();
            if (!frameTimes_) {
                std::cerr << "latchworks: cannot write the frame times to " << o_.frameTimesFile
                          << "\n";
                status = 1;
            }
        }
        json report = makeReport();
        bool reportToStdout = o_.reportFile == "-";
        // With the report on standard output the summary moves to standard error, so that a
        // program reading the output gets JSON alone.
        std::ostream& summaryOut = reportToStdout ? std::cerr : std::cout;
        // A window's log lines have gone to standard error as they came; its summary is
        // printed only when a report was asked for. Headless runs always print it.
        if (!window_ || !o_.reportFile.empty()) printSummary(summaryOut);
        if (!o_.reportFile.empty()) {
            std::string text = ReportSafe(report).dump(2) + "\n";
            if (reportToStdout) {
                std::cout << text << std::flush;
                if (!std::cout) {
                    std::cerr << "latchworks: cannot write the report to standard output\n";
                    status = 1;
                }
            } else {
                std::ofstream out(o_.reportFile, std::ios::binary | std::ios::trunc);
                out << text;
                // Closed before the test because a full disk may show only when the buffer is
                // written out.
                out.close();
                if (!out) {
                    std::cerr << "latchworks: cannot write the report to "
                              << eng::Excerpt(o_.reportFile, 200) << "\n";
                    status = 1;
                }
            }
        }
        // The summary itself could not be written (standard output closed or full).
        if (!(std::cout << std::flush)) status = 1;
        return status;
    }

    json makeReport() {
        json j;
        j["scene"] = scene_;
        j["content"] = content_;
        j["seed"] = o_.seed;
        // Rounded to four decimals, as are the other times in the report: 1.23456 is written as
        // 1.2346, which keeps rounding noise out.
        j["time"] = std::round(app_->time() * 1e4) / 1e4;
        j["frames"] = app_->frameCount();
        j["outcome"] = rec_.outcome;
        j["outcomeTime"] =
            rec_.outcomeTime < 0 ? json(nullptr) : json(std::round(rec_.outcomeTime * 1e4) / 1e4);
        // The same lines go in twice: "log" holds the bare texts, "logLines" adds time and level.
        json log = json::array(), lines = json::array();
        for (auto& l : rec_.lines) {
            log.push_back(l.text);
            lines.push_back({{"time", std::round(l.time * 1e4) / 1e4},
                             {"level", LevelName(l.level)},
                             {"text", l.text}});
        }
        j["log"] = log;
        j["logLines"] = lines;
        json store = json::object();
        auto& kv = app_->store();
        for (auto& [k, v] : kv.dump()) {
            // Asked for again as an integer, so that a whole number appears as a JSON number;
            // where getInt gives nothing, the value is written as dump() returned it.
            if (auto n = kv.getInt(k))
                store[k] = *n;
            else
                store[k] = v;
        }
        j["store"] = store;
        eng::StoreHealth health = kv.health();
        // "saved" is true only when there is a file and no value waits to be written; without a
        // file it is false and "file" is null.
        j["storage"] = {{"file", health.file.empty() ? json(nullptr) : json(health.file)},
                        {"saved", !health.file.empty() && health.unsaved.empty()},
                        {"unsaved", health.unsaved},
                        {"problem", health.problem.empty() ? json(nullptr) : json(health.problem)}};
        json watch = json::object();
        for (auto& w : o_.watches)
            watch[w] = DescribeWatchedPath(w);
        j["watch"] = watch;
        json trace = json::object();
        for (size_t i = 0; i < o_.traces.size(); ++i) {
            // Two traces of one path share a single array: the samples of the second follow those
            // of the first, so times in it can step back. A new key starts as null and is made an
            // array, even when there are no samples.
            json& samples = trace[o_.traces[i].path];
            if (samples.is_null()) samples = json::array();
            for (auto& s : traced_[i])
                samples.push_back(s);
        }
        j["trace"] = trace;
        json sounds = json::array();
        for (const eng::PlayRecord& p : app_->Get<eng::AudioSystem>().plays())
            sounds.push_back(
                {{"clip", p.clip},
                 {"time", std::round(p.startTime * 1e4) / 1e4},
                 {"stopTime",
                  p.stopTime < 0 ? json(nullptr) : json(std::round(p.stopTime * 1e4) / 1e4)},
                 {"source", p.source},
                 {"loop", p.loop},
                 {"oneShot", p.oneShot},
                 {"muted", p.muted},
                 {"fadeOut", std::round(p.fadeOut * 1e4) / 1e4},
                 {"volume", std::round(p.volume * 1e4) / 1e4}});
        j["sounds"] = sounds;
        json actions = json::array();
        for (auto& a : rec_.actions)
            actions.push_back(
                {{"time", std::round(a.time * 1e4) / 1e4}, {"do", a.text}, {"result", a.result}});
        j["actions"] = actions;
        json shots = json::array();
        for (auto& s : rec_.shots)
            shots.push_back(
                {{"file", s.file}, {"time", std::round(s.time * 1e4) / 1e4}, {"written", s.ok}});
        j["screenshots"] = shots;
        return j;
    }

    void printSummary(std::ostream& out) {
        out << "latchworks " << (window_ ? "play" : "run") << ": scene \"" << scene_ << "\", seed "
            << o_.seed << ", " << app_->frameCount() << " frames, " << Seconds(app_->time())
            << " of game time\n";
        size_t li = 0, ai = 0;
        // Merges two lists that are each in time order. At equal times the action goes first, so
        // an action at 2.00 s is printed above the lines it caused, which carry the same time.
        while (li < rec_.lines.size() || ai < rec_.actions.size()) {
            bool takeAction =
                ai < rec_.actions.size() &&
                (li >= rec_.lines.size() || rec_.actions[ai].time <= rec_.lines[li].time);
            if (takeAction) {
                auto& a = rec_.actions[ai++];
                out << "  " << Seconds(a.time) << "  > " << a.text
                    << (a.result == "done" ? "" : " (" + a.result + ")") << "\n";
            } else {
                auto& l = rec_.lines[li++];
                out << "  " << Seconds(l.time) << "  "
                    << (l.level == eng::LogLevel::Info ? ""
                                                       : std::string(LevelName(l.level)) + ": ")
                    << l.text << "\n";
            }
        }
        out << "outcome: " << rec_.outcome;
        if (rec_.outcomeTime >= 0) out << " at " << Seconds(rec_.outcomeTime);
        out << "\n";
        for (auto& s : rec_.shots)
            if (s.ok) out << "screenshot: " << s.file << " at " << Seconds(s.time) << "\n";
        eng::StoreHealth health = app_->store().health();
        if (!health.unsaved.empty())
            out << "store: " << health.unsaved.size() << " changed values not yet saved ("
                << health.problem << ")\n";
    }

    const Options& o_;
    std::string content_;
    // What was asked for at first; run() sets it to false if no window opens.
    bool window_;
    std::unique_ptr<eng::App> app_;
    std::string scene_;
    // Index of the first action not yet performed.
    size_t next_ = 0;
    std::vector<bool> taken_;        // one a screenshot, in command-line order
    std::vector<double> nextTrace_;  // game time of each trace's next sample
    std::vector<json> traced_;       // each trace's samples so far
    std::ofstream frameTimes_;       // --frame-times
    Record rec_;
};

}  // namespace

std::string FindContentRoot(const std::string& cliValue, const std::string& programPath,
                            std::string& error) {
    // An explicit choice that is wrong is an error and not a reason to look elsewhere, so a
    // mistyped folder does not quietly start other content. An empty result tells the caller that
    // `error` is set.
    if (!cliValue.empty()) {
        if (IsDir(cliValue)) return cliValue;
        error = "--content: " + eng::Excerpt(cliValue, 200) + " is not a folder";
        return {};
    }
    // A variable set to an empty text counts as unset.
    if (const char* env = std::getenv("LATCHWORKS_CONTENT"); env && *env) {
        if (IsDir(env)) return env;
        error = std::string("LATCHWORKS_CONTENT: \"") + env + "\" is not a folder";
        return {};
    }
#ifdef __ANDROID__
    // Inside the package's assets, which SDL's file streams read by relative path.
    return "content";
#endif
    // From the program's own folder, never the current one: the installed data folder, then
    // "content" beside or above the program (a build tree), then the source tree it was built
    // from.
    std::error_code ec;
    fs::path programDir = eng::ProgramFolder();
    // Falls back to the path the program was started by. weakly_canonical also takes a path of
    // which the last parts do not exist.
    if (programDir.empty())
        programDir = fs::weakly_canonical(fs::path(programPath), ec).parent_path();
    if (!programDir.empty()) {
#ifdef LATCHWORKS_CONTENT_FROM_BIN
        fs::path installed = (programDir / LATCHWORKS_CONTENT_FROM_BIN).lexically_normal();
        if (IsDir(installed.string())) return installed.string();
#endif
        // Goes up one folder at a time and takes the nearest match: from /a/b/bin it tries
        // /a/b/bin/content, /a/b/content, /a/content and /content.
        for (fs::path dir = programDir.lexically_normal(); !dir.empty(); dir = dir.parent_path()) {
            if (IsDir((dir / "content").string())) return (dir / "content").string();
            // The root is its own parent, so without this test the loop would not end there.
            if (dir == dir.parent_path()) break;
        }
    }
#ifdef LATCHWORKS_SOURCE_DIR
    if (std::string src = std::string(LATCHWORKS_SOURCE_DIR) + "/content"; IsDir(src)) return src;
#endif
    error = "no content folder found (pass --content DIR or set LATCHWORKS_CONTENT)";
    return {};
}

int RunSession(const Options& options, const std::string& programPath) {
    std::string error;
    std::string content = FindContentRoot(options.contentDir, programPath, error);
    if (content.empty()) {
        std::cerr << "latchworks: " << error << "\n";
        return 2;
    }
    bool window = false;
#ifdef __ANDROID__
    window = options.mode == Mode::Play;  // the activity's surface is the display
#else
    if (options.mode == Mode::Play) {
        const char* x = std::getenv("DISPLAY");
        const char* w = std::getenv("WAYLAND_DISPLAY");
        // A display is taken as present when either variable is set and not empty. That is only a
        // first guess: Session::run still turns headless if the window cannot be opened.
        window = (x && *x) || (w && *w);
        if (!window) std::cerr << "latchworks: no display; running headless as `latchworks run`\n";
    }
#endif
    Session s(options, content, window);
    return s.run();
}

}  // namespace latchworks
